#include "TServiceStore.h"

#include "crypto/TCodec.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_Event.h"
#include "data/TDO_UploadedFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <sys/stat.h>

#include <utility>

TServiceStore::TServiceStore(const QString &ADataFolder) : FDataFolder(QDir::cleanPath(ADataFolder)) {}

QString TServiceStore::StartCode() { return TzovCryptoTool::NetworkStartCode(); }

QString TServiceStore::EventsFolder() const { return FDataFolder + QStringLiteral("/events/"); }
QString TServiceStore::CouponsFolder() const { return FDataFolder + QStringLiteral("/coupons/"); }
QString TServiceStore::TransactionsFolder() const {
    return CouponsFolder() + QStringLiteral("transactions/");
}
QString TServiceStore::PaymentConfigPath() const {
    return FDataFolder + QStringLiteral("/payment_config.xml");
}

bool TServiceStore::Prepare(QString &AError) {
    for (const QString &Folder : {EventsFolder(), CouponsFolder(), TransactionsFolder()}) {
        if (!QDir().mkpath(Folder)) {
            AError = QCoreApplication::translate("TServiceStore", "Cannot create the folder %1.").arg(Folder);
            return false;
        }
    }
    return true;
}

TServiceStore::TEventGuard::TEventGuard(TEventGuard &&AOther) noexcept
    : FStore(std::exchange(AOther.FStore, nullptr)), FID(std::move(AOther.FID)) {}

TServiceStore::TEventGuard &TServiceStore::TEventGuard::operator=(TEventGuard &&AOther) noexcept {
    if (this != &AOther) {
        Release();
        FStore = std::exchange(AOther.FStore, nullptr);
        FID = std::move(AOther.FID);
    }
    return *this;
}

void TServiceStore::TEventGuard::Release() {
    if (FStore)
        std::exchange(FStore, nullptr)->Unlock(FID);
}

TServiceStore::TEventGuard TServiceStore::LockEvent(const QString &AEventID) {
    TEventLock *Lock = nullptr;
    {
        std::lock_guard<std::mutex> Guard(FRegistryLock);
        auto &Slot = FEventLocks[AEventID];
        if (!Slot)
            Slot = std::make_unique<TEventLock>();
        ++Slot->Users;
        Lock = Slot.get();
    }
    // The entry cannot go while Users counts this request.
    Lock->Mutex.lock();
    TEventGuard Result;
    Result.FStore = this;
    Result.FID = AEventID;
    return Result;
}

void TServiceStore::Unlock(const QString &AEventID) {
    std::lock_guard<std::mutex> Guard(FRegistryLock);
    auto It = FEventLocks.find(AEventID);
    if (It == FEventLocks.end())
        return;
    It->second->Mutex.unlock();
    if (--It->second->Users == 0)
        FEventLocks.erase(It);
}

size_t TServiceStore::EventLockCount() {
    std::lock_guard<std::mutex> Guard(FRegistryLock);
    return FEventLocks.size();
}

bool TServiceStore::Stamp(const QString &APath, TFileStamp &AStamp) {
    struct stat Info {};
    if (::stat(QFile::encodeName(APath).constData(), &Info) != 0)
        return false;
    AStamp.Device = qint64(Info.st_dev);
    AStamp.Inode = qint64(Info.st_ino);
    AStamp.Size = qint64(Info.st_size);
    AStamp.ModifiedNs = qint64(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
    return true;
}

bool TServiceStore::LoadEvent(const QString &AID, TDO_Event &AEvent) {
    TDO_Event Key;
    Key.SetID(AID);
    const QString Relative = Key.RecommendedStorageFilename();
    if (Relative.isEmpty())
        return false;
    const QString Path = EventsFolder() + Relative;
    TFileStamp Before;
    if (!Stamp(Path, Before))
        return false;
    {
        std::lock_guard<std::mutex> Guard(FCacheLock);
        const auto It = FEventCache.find(Key.ID());
        if (It != FEventCache.end() && It->second.Stamp == Before) {
            AEvent.Duplicate(*It->second.Event);
            return true;
        }
    }
    if (!AEvent.LoadFrom_File(Path, StartCode()))
        return false;
    // A file whose record names another event is not this event.
    if (TDO_Event::NormalizeID(AEvent.ID()) != Key.ID())
        return false;
    // Kept only when the file did not change while it was read.
    TFileStamp After;
    if (Stamp(Path, After) && After == Before)
        RememberEvent(Key.ID(), After, AEvent);
    return true;
}

void TServiceStore::RememberEvent(const QString &AID, const TFileStamp &AStamp, const TDO_Event &AEvent) {
    auto Copy = std::make_shared<const TDO_Event>(AEvent);
    std::lock_guard<std::mutex> Guard(FCacheLock);
    if (FEventCache.size() >= MaxCachedEvents)
        FEventCache.clear();
    FEventCache[AID] = TCachedEvent{AStamp, std::move(Copy)};
}

bool TServiceStore::SaveEvent(const TDO_Event &AEvent) {
    const QString Relative = AEvent.RecommendedStorageFilename();
    if (Relative.isEmpty())
        return false;
    const QString Path = EventsFolder() + Relative;
    QDir().mkpath(QFileInfo(Path).absolutePath());
    const QString ID = TDO_Event::NormalizeID(AEvent.ID());
    {
        std::lock_guard<std::mutex> Guard(FCacheLock);
        FEventCache.erase(ID);
    }
    if (!AEvent.SaveTo_File(Path, StartCode()))
        return false;
    // Saves of one event run under its lock, so the file stamped here is the one just written.
    TFileStamp Written;
    if (Stamp(Path, Written))
        RememberEvent(ID, Written, AEvent);
    return true;
}

QString TServiceStore::ReserveEventCode() {
    // Letters and digits that cannot be mistaken for one another when read aloud or typed.
    static const char Letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char Digits[] = "23456789";
    auto *Random = QRandomGenerator::system();
    for (int Attempt = 0; Attempt < 1000; ++Attempt) {
        QString Code;
        for (int i = 0; i < 3; ++i)
            Code += QLatin1Char(Letters[Random->bounded(int(sizeof(Letters) - 1))]);
        for (int i = 0; i < 3; ++i)
            Code += QLatin1Char(Digits[Random->bounded(int(sizeof(Digits) - 1))]);
        // mkdir fails when the folder exists, so two requests never get the same code.
        if (QDir(EventsFolder()).mkdir(Code))
            return Code;
    }
    return QString();
}

void TServiceStore::ReleaseEventCode(const QString &AID) {
    if (TDO_Event::IsSafeStorageName(AID) && !AID.isEmpty())
        QDir(EventsFolder() + AID).removeRecursively();
}

namespace {

// Today's upload names end so; the older names always end in "_<digits>.xml", so the two never meet.
const QString UploadSuffix = QStringLiteral(".v2.xml");
// File systems hold names of up to 255 bytes.
constexpr qsizetype MaxFileNameBytes = 250;

bool NeedsEscape(QChar AChar) {
    return AChar.unicode() < 0x20 || AChar.unicode() == 0x7f ||
           QStringLiteral("%_/\\:*?\"<>|").contains(AChar);
}

QString EscapePart(const QString &APart) {
    QString Result;
    Result.reserve(APart.size());
    for (const QChar C : APart) {
        if (NeedsEscape(C))
            Result += QStringLiteral("%%1").arg(C.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            Result += C;
    }
    return Result;
}

bool UnescapePart(const QString &APart, QString &AOut) {
    AOut.clear();
    for (qsizetype i = 0; i < APart.size(); ++i) {
        if (APart.at(i) != QLatin1Char('%')) {
            AOut += APart.at(i);
            continue;
        }
        bool Ok = false;
        const ushort Code = APart.mid(i + 1, 2).toUShort(&Ok, 16);
        if (!Ok || i + 2 >= APart.size())
            return false;
        AOut += QChar(Code);
        i += 2;
    }
    return true;
}

// The student and copy number a stored name of today's form gives; false for any other name.
bool ParseUploadFileName(const QString &AName, QString &AStudentID, int &ACopyNumber) {
    if (!AName.endsWith(UploadSuffix))
        return false;
    const QStringList Parts = AName.chopped(UploadSuffix.size()).split(QLatin1Char('_'));
    bool Ok = false;
    if (Parts.size() != 3 || !UnescapePart(Parts.at(0), AStudentID))
        return false;
    ACopyNumber = Parts.at(2).toInt(&Ok);
    return Ok;
}

} // namespace

QString TServiceStore::UploadFileName(const QString &AStudentID, const QString &AProtectedInfo,
                                      int ACopyNumber) {
    if (AStudentID.isEmpty() || AProtectedInfo.isEmpty() || ACopyNumber < 1)
        return QString();
    const QString Name = EscapePart(AStudentID) + QLatin1Char('_') + EscapePart(AProtectedInfo) +
                         QLatin1Char('_') + QString::number(ACopyNumber) + UploadSuffix;
    return Name.toUtf8().size() > MaxFileNameBytes ? QString() : Name;
}

QString TServiceStore::UploadPath(const TDO_Event &AEvent, const TDO_UploadedFile &AUpload) const {
    const QString Folder = AEvent.RecommendedStorageUploadFolder();
    const QString Name = UploadFileName(AUpload.StudentID(), AUpload.ProtectedInfo(), AUpload.CopyNumber());
    if (Folder.isEmpty() || !TDO_Event::IsSafeStorageName(Name))
        return QString();
    return EventsFolder() + Folder + Name;
}

bool TServiceStore::LoadUpload(const TDO_Event &AEvent, const TDO_UploadedFile &AKey,
                               TDO_UploadedFile &AStored) const {
    const QString Path = UploadPath(AEvent, AKey);
    if (!Path.isEmpty() && QFileInfo::exists(Path))
        return AStored.LoadFrom_File(Path, StartCode());
    // The older name ran the parts together with "_", so the file may hold another student's upload.
    const QString Folder = AEvent.RecommendedStorageUploadFolder();
    const QString Legacy = AKey.RecommendedStorageFilename();
    if (Folder.isEmpty() || !TDO_Event::IsSafeStorageName(Legacy) ||
        !QFileInfo::exists(EventsFolder() + Folder + Legacy))
        return false;
    return AStored.LoadFrom_File(EventsFolder() + Folder + Legacy, StartCode()) &&
           AStored.StudentID() == AKey.StudentID() && AStored.ProtectedInfo() == AKey.ProtectedInfo() &&
           AStored.CopyNumber() == AKey.CopyNumber();
}

bool TServiceStore::ReadUploadBytes(const TDO_Event &AEvent, const TDO_UploadedFile &AKey,
                                    QByteArray &ABytes) const {
    const QString Path = UploadPath(AEvent, AKey);
    QFile File(Path);
    if (Path.isEmpty() || !File.open(QIODevice::ReadOnly))
        return false;
    QByteArray Bytes = File.readAll();
    // Anything but a whole container (a damaged or foreign file) goes the way of a full read.
    if (File.error() != QFileDevice::NoError || !Bytes.startsWith(TCodec::Magic) ||
        (Bytes.size() - TCodec::HeaderSize) % TCodec::BlockSize != 0)
        return false;
    ABytes = std::move(Bytes);
    return true;
}

void TServiceStore::CountUploads(const TDO_Event &AEvent, const QString &AStudentID, int &ACount,
                                 int &AHighestCopy) const {
    ACount = 0;
    AHighestCopy = 0;
    const QString Folder = AEvent.RecommendedStorageUploadFolder();
    if (Folder.isEmpty())
        return;
    const QDir Dir(EventsFolder() + Folder);
    for (const QString &Name : Dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden)) {
        QString Student;
        int Copy = 0;
        if (!ParseUploadFileName(Name, Student, Copy)) {
            // A file from an older version: only its record says whose it is.
            TDO_UploadedFile Stored;
            if (!Stored.LoadFrom_File(Dir.filePath(Name), StartCode()))
                continue;
            Student = Stored.StudentID();
            Copy = Stored.CopyNumber();
        }
        if (Student.compare(AStudentID, Qt::CaseInsensitive) != 0)
            continue;
        ++ACount;
        AHighestCopy = qMax(AHighestCopy, Copy);
    }
}

bool TServiceStore::SaveUpload(const TDO_Event &AEvent, const TDO_UploadedFile &AUpload,
                               QByteArray *AWritten) const {
    const QString Path = UploadPath(AEvent, AUpload);
    if (Path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    if (!AUpload.SaveTo_Stream(&Buffer, StartCode()))
        return false;
    const QByteArray &Bytes = Buffer.data();
    // Through a temporary file that replaces the name only once complete and on disk.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
        return false;
    if (AWritten)
        *AWritten = Bytes;
    return true;
}
