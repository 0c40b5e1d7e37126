#include "TServiceEndpoints.h"

#include "TServiceFaults.h"
#include "TServiceHttp.h"
#include "TServiceIdempotency.h"
#include "TServiceOptions.h"
#include "TServiceProcessor.h"
#include "TServiceStore.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TDO_UploadedFile.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"
#include "data/TzovPayment_Stripe_Data_BaseResponse.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <cstring>

// Where an upload request's answer file stands in its decrypted bytes: the Base64 text of its "filedata"
// element, from Start up to the "<" of "</filedata>".
struct TFileDataSpan {
    qsizetype Start = -1;
    qsizetype End = -1;
    bool IsSet() const { return Start >= 0; }
    QByteArrayView Text(const QByteArray &APlain) const {
        return IsSet() ? QByteArrayView(APlain.constData() + Start, End - Start) : QByteArrayView();
    }
};

namespace {

// The translation context of this file's texts.
struct TServiceEndpointsText {
    Q_DECLARE_TR_FUNCTIONS(TServiceEndpoints)
};

// A refusal quotes at most this much of what the client sent, so a huge value never makes a huge header.
QString Quoted(const QString &AValue) {
    constexpr qsizetype Max = 40;
    return AValue.size() <= Max ? AValue : AValue.left(Max) + QStringLiteral("...");
}

// Records are stored as XML, which cannot hold most control characters.
bool HasControlCharacter(const QString &AValue) {
    for (const QChar C : AValue)
        if (C.unicode() < 0x20 || C.unicode() == 0x7f)
            return true;
    return false;
}

// Event codes are six characters; anything much longer names no event and is refused before it costs memory.
constexpr qsizetype MaxEventCodeLength = 32;
constexpr qsizetype MaxStudentIDLength = TDO_Event_StudentEntry::MaxIDLength;
constexpr qsizetype MaxProtectedInfoLength = 32;

// A student ID as sent: a 400 reason when it cannot be used, else empty.
QString StudentIDProblem(const QString &AValue) {
    if (HasControlCharacter(AValue))
        return TServiceEndpointsText::tr("The student ID contains a control character");
    if (AValue.size() > MaxStudentIDLength)
        return TServiceEndpointsText::tr("The student ID is longer than %1 characters")
            .arg(MaxStudentIDLength);
    return QString();
}

QString ProtectedInfoProblem(const QString &AValue) {
    if (HasControlCharacter(AValue))
        return TServiceEndpointsText::tr("The protected information contains a control character");
    if (AValue.size() > MaxProtectedInfoLength)
        return TServiceEndpointsText::tr("The protected information is longer than %1 characters")
            .arg(MaxProtectedInfoLength);
    return QString();
}

QString UTCText(TDateTime AValue) {
    return AValue.ToQDateTimeUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
}

void RefuseUnreadable(TServiceResponse &ARes, const char *AWhat) {
    TServiceHttp::Refuse(
        ARes, 400,
        TServiceEndpointsText::tr("Request body is not a readable %1").arg(QString::fromLatin1(AWhat)));
}

// The decrypted bytes of a request body, which is let go of; a 400 with the reason when it is empty or not a
// container.
bool DecryptBody(TServiceRequest &AReq, QByteArray &APlain, const char *AWhat, TServiceResponse &ARes) {
    if (AReq.Body.isEmpty()) {
        TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("Request body is empty"));
        return false;
    }
    // Decrypted where it lies, and perhaps already, for the request's Idempotency-Key.
    if (!TServiceHttp::DecryptBody(AReq, TServiceStore::StartCode())) {
        RefuseUnreadable(ARes, AWhat);
        return false;
    }
    APlain = std::move(AReq.Body);
    AReq.Body = QByteArray();
    return true;
}

// Reads a record from decrypted body bytes, which are parsed where they lie and changed by it; a 400 when it
// cannot.
bool ReadPlainBody(QByteArray &APlain, TDOX_BaseQuenmark &ARecord, const char *AWhat,
                   TServiceResponse &ARes) {
    QBuffer Buffer(&APlain);
    Buffer.open(QIODevice::ReadWrite);
    if (!ARecord.LoadFrom_Stream(&Buffer, QString())) {
        RefuseUnreadable(ARes, AWhat);
        return false;
    }
    return true;
}

// Reads the encrypted record of a request body; a 400 with the reason when it cannot.
bool ReadBody(TServiceRequest &AReq, TDOX_BaseQuenmark &ARecord, const char *AWhat, TServiceResponse &ARes) {
    QByteArray Plain;
    return DecryptBody(AReq, Plain, AWhat, ARes) && ReadPlainBody(Plain, ARecord, AWhat, ARes);
}

// Reads an upload request without taking its answer file through the XML parser, which would copy and scan
// it: the record is read from the bytes around the file's text with a stand-in where the text stood. The
// stand-in coming back as the record's file proves that the text stands exactly where the record's file is
// read from (with one "<filedata" in the request, nothing else can be read there). The text itself is
// decoded later, once, where it lies. An unset span when the request is not of that plain form: the whole
// parse decides then.
TFileDataSpan ReadAroundFileData(const QByteArray &APlain, TDO_UploadedFile_Request &ARequest) {
    const qsizetype Open = APlain.indexOf("<filedata");
    const qsizetype TagEnd = Open < 0 ? -1 : APlain.indexOf('>', Open);
    if (TagEnd < 0 || APlain[TagEnd - 1] == '/')
        return {};
    // The text holds no markup in the plain form: the first "<" after it is the closing tag's.
    const auto *Less = static_cast<const char *>(
        std::memchr(APlain.constData() + TagEnd, '<', size_t(APlain.size() - TagEnd)));
    qsizetype Close = Less ? Less - APlain.constData() : -1;
    if (Close >= 0 && !QByteArrayView(APlain).sliced(Close).startsWith("</filedata>"))
        Close = APlain.indexOf("</filedata>", TagEnd);
    if (Close < 0 || APlain.indexOf("<filedata", Close) >= 0)
        return {};
    static const QByteArray StandIn = QByteArrayLiteral("VGF2aXg=");
    QByteArray Around;
    Around.reserve(TagEnd + 1 + StandIn.size() + APlain.size() - Close);
    Around.append(APlain.constData(), TagEnd + 1).append(StandIn);
    Around.append(APlain.constData() + Close, APlain.size() - Close);
    QBuffer Buffer(&Around);
    Buffer.open(QIODevice::ReadOnly);
    TDO_UploadedFile_Request Read;
    if (!Read.LoadFrom_Stream(&Buffer, QString()) || Read.FileData() != QByteArray::fromBase64(StandIn))
        return {};
    Read.SetFileData(QByteArray());
    ARequest = Read;
    return {TagEnd + 1, Close};
}

// The number of bytes a Base64 text decodes to, line breaks and blanks aside; exact for a valid text (one
// that is not is refused when it is decoded). AAtMost: when the text's own length says it cannot be more,
// that bound is given instead of counting.
qint64 Base64Size(QByteArrayView AText, qint64 AAtMost) {
    if (AText.size() / 4 * 3 <= AAtMost)
        return AText.size() / 4 * 3;
    qint64 Chars = 0;
    for (const char C : AText)
        Chars += uchar(C) > 0x20;
    qsizetype Last = AText.size();
    int Padding = 0;
    while (Last > 0 && Padding < 2 && (uchar(AText[Last - 1]) <= 0x20 || AText[Last - 1] == '=')) {
        Padding += AText[--Last] == '=';
    }
    return qMax<qint64>(0, Chars / 4 * 3 - Padding);
}

void SendRecord(TServiceResponse &ARes, const TDOX_BaseQuenmark &ARecord) {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    if (!ARecord.SaveTo_Stream(&Buffer, TServiceStore::StartCode())) {
        TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The reply could not be written"));
        return;
    }
    TServiceHttp::SendBytes(ARes, Buffer.data());
}

// Sends AUpload (its file data left empty) with the request's own Base64 text of the file, which stands in
// APlain at ASpan: the request's bytes around the text are replaced by the reply's where they lie, so the
// text is neither encoded again nor copied into a new array. A 500, as SendRecord gives, when the record
// cannot be written.
void SendRecordWithFileText(TServiceResponse &ARes, const TDO_UploadedFile &AUpload, QByteArray &APlain,
                            TFileDataSpan ASpan) {
    const auto CannotWrite = [&ARes] {
        TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The reply could not be written"));
    };
    QBuffer Record;
    Record.open(QIODevice::WriteOnly);
    if (!AUpload.FileData().isEmpty() || !ASpan.IsSet() || !AUpload.SaveTo_Stream(&Record, QString()))
        return CannotWrite();
    // The record writes an empty file element as <filedata name="…" />; attribute values never hold a raw
    // ">", so the first "/>" after its start closes it.
    const QByteArray &Doc = Record.data();
    const qsizetype Open = Doc.indexOf("<filedata");
    const qsizetype Close = Open < 0 ? -1 : Doc.indexOf("/>", Open);
    if (Close < 0)
        return CannotWrite();
    // The reply laid out in the request's memory, which was read with room to spare: the container's header
    // room, the record up to the file element's text, the text, the rest of the record. A reply's record is
    // usually shorter before the text than its request's: the file element's start tag is then filled with
    // blanks (XML allows them before its ">") so that the text stays where it lies instead of moving.
    QByteArray Before(Doc.constData(), Close);
    Before.append(qMax<qsizetype>(0, ASpan.Start - TzovCryptoStreamTool::HeaderRoom - Before.size() - 1),
                  ' ');
    Before.append('>');
    const QByteArray After =
        QByteArray("</filedata>").append(Doc.constData() + Close + 2, Doc.size() - Close - 2);
    const qsizetype TextSize = ASpan.End - ASpan.Start;
    const qsizetype TextAt = TzovCryptoStreamTool::HeaderRoom + Before.size();
    const qsizetype Size = TextAt + TextSize + After.size();
    APlain.resize(qMax(Size, APlain.size()));
    char *Bytes = APlain.data();
    if (TextAt != ASpan.Start)
        std::memmove(Bytes + TextAt, Bytes + ASpan.Start, size_t(TextSize));
    std::memcpy(Bytes + TzovCryptoStreamTool::HeaderRoom, Before.constData(), size_t(Before.size()));
    std::memcpy(Bytes + TextAt + TextSize, After.constData(), size_t(After.size()));
    APlain.truncate(Size);
    if (!TzovCryptoStreamTool::SealInPlace(APlain, TServiceStore::StartCode()))
        return CannotWrite();
    TServiceHttp::SendBytes(ARes, APlain);
    APlain = QByteArray();
}

// ".PDF", "pdf " and ".pdf" all mean ".pdf".
QString NormalizedExtension(const QString &AValue) {
    QString Ext = AValue.trimmed().toLower();
    if (!Ext.isEmpty() && !Ext.startsWith(QLatin1Char('.')))
        Ext.prepend(QLatin1Char('.'));
    return Ext == QLatin1String(".") ? QString() : Ext;
}

// File names come from the network: keep the last path part only, never an empty or dot-only name.
QString SafeBaseName(const QString &AName) {
    QString Name = AName;
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Name = Name.mid(Name.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    QString Clean;
    for (const QChar C : Name)
        Clean += (C.unicode() < 0x20 || QStringLiteral(":*?\"<>|").contains(C)) ? QLatin1Char('_') : C;
    if (Clean.isEmpty() || Clean == QLatin1String(".") || Clean == QLatin1String(".."))
        return QString();
    return Clean;
}

// An event's version as an entity tag: fetches send it, an update may send it back in If-Match.
QString VersionTag(qint64 AVersion) { return QStringLiteral("\"v%1\"").arg(AVersion); }
void SetVersionTag(TServiceResponse &ARes, qint64 AVersion) {
    if (ARes.Status == 200)
        ARes.SetHeader("ETag", VersionTag(AVersion).toStdString());
}

// What a create or an update made, for a repeat of its request.
QString EventReference(const QString &AID) { return QStringLiteral("event\t") + AID; }

} // namespace

bool TServiceEndpoints::ReplayResult(const QString &AReference, TServiceResponse &ARes) {
    const QStringList Parts = AReference.split(QLatin1Char('\t'));
    if (Parts.size() == 2 && Parts[0] == QLatin1String("event")) {
        TDO_Event Event;
        qint64 Version = 0;
        if (!FStore.LoadEvent(Parts[1], Event, true, &Version))
            return false;
        ARes.LogEventCode = Event.ID();
        SendRecord(ARes, Event);
        SetVersionTag(ARes, Version);
        return true;
    }
    if (Parts.size() == 5 && Parts[0] == QLatin1String("upload")) {
        TDO_UploadedFile Stored;
        if (!FStore.LoadUpload(Parts[1], Parts[2], Parts[3], Parts[4].toInt(), Stored))
            return false;
        ARes.LogEventCode = Stored.EventID();
        SendRecord(ARes, Stored);
        return true;
    }
    if (Parts.size() == 2 && Parts[0] == QLatin1String("transaction")) {
        TDO_Coupon_Transaction Stored;
        bool Found = false;
        QString Error;
        FStore.Transact(
            false,
            [&](TServiceSqlSession &S) {
                Found = FStore.LoadTransaction(S, Parts[1], Stored, false);
                return true;
            },
            Error);
        if (Found)
            SendRecord(ARes, Stored);
        return Found;
    }
    return false;
}

TServiceEndpoints::TServiceEndpoints(const TServiceOptions &AOptions, TServiceStore &AStore,
                                     TServiceProcessor &AProcessor)
    : FOptions(AOptions), FStore(AStore), FProcessor(AProcessor) {}

bool TServiceEndpoints::ClientVersionAccepted(const QString &AVersion, TServiceResponse &ARes) const {
    if (TzovUtil_ApplicationVersion::Compare(AVersion, FOptions.MinClientVersion) >= 0)
        return true;
    TServiceHttp::Refuse(
        ARes, 426,
        TServiceEndpointsText::tr("Client version %1 is no longer accepted; %2 or later is required")
            .arg(AVersion.isEmpty() ? TServiceEndpointsText::tr("(none)") : Quoted(AVersion),
                 FOptions.MinClientVersion));
    return false;
}

bool TServiceEndpoints::OpenEvent(const QString &ACode, const QString *AInstructorPassword, TDO_Event &AEvent,
                                  bool AWithQuestion, TServiceResponse &ARes, qint64 *AVersion) {
    // The length is checked on the text as sent, before normalising allocates anything for it.
    const QString ID = ACode.size() > MaxEventCodeLength ? QString() : TDO_Event::NormalizeID(ACode);
    if (ID.isEmpty() || ID.size() > MaxEventCodeLength) {
        TServiceHttp::Refuse(ARes, 404,
                             TServiceEndpointsText::tr("No event with the code %1").arg(Quoted(ACode)));
        return false;
    }
    ARes.LogEventCode = ID;
    if (!FStore.LoadEvent(ID, AEvent, AWithQuestion, AVersion)) {
        TServiceHttp::Refuse(ARes, 404, TServiceEndpointsText::tr("No event with the code %1").arg(ID));
        return false;
    }
    return !AInstructorPassword || InstructorPasswordOK(*AInstructorPassword, AEvent, ARes);
}

bool TServiceEndpoints::StudentAdmitted(const TDO_Event &AEvent, const QString &AStudentID,
                                        const QString &APassword, TDO_Event_StudentEntry *&AStudent,
                                        TServiceResponse &ARes) {
    AStudent = nullptr;
    if (!AEvent.HasStudents())
        return true;
    AStudent = AEvent.Students().FindEntry(AStudentID);
    // An unlisted ID is answered as a wrong password is, so the list cannot be probed.
    if (AStudent && AStudent->Password().isEmpty())
        return true;
    if (APassword.isEmpty()) {
        TServiceHttp::Refuse(ARes, 401, TServiceEndpointsText::tr("A student password is required"));
        return false;
    }
    if (!AStudent || !AStudent->IsPasswordOK(APassword)) {
        AStudent = nullptr;
        TServiceHttp::Refuse(ARes, 401, TServiceEndpointsText::tr("The student password is wrong"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Events

void TServiceEndpoints::Event(TServiceRequest &AReq, TServiceResponse &ARes) {
    TDO_Event_Request Request;
    if (!ReadBody(AReq, Request, "event request", ARes) ||
        !ClientVersionAccepted(Request.ClientVersion(), ARes))
        return;
    switch (Request.Action()) {
    case TDO_Event_Request::raCreateFromCovid19:
        return CreateEvent(Request, ARes);
    case TDO_Event_Request::raUpdateFromCovid19:
        return UpdateEvent(Request, QString::fromStdString(AReq.Header("If-Match")).trimmed(),
                           QString::fromStdString(AReq.Header("X-Confirm-Remove-Started")), ARes);
    case TDO_Event_Request::raFetch:
        return FetchEvent(Request, ARes);
    case TDO_Event_Request::raFetchWithUploadedList:
        return FetchEventWithUploads(Request, ARes);
    case TDO_Event_Request::raFetchForStudent_ExcludeResources:
        return FetchForStudent(Request, false, ARes);
    case TDO_Event_Request::raFetchForStudent_IncludeResources:
        return FetchForStudent(Request, true, ARes);
    case TDO_Event_Request::raNone:
        break;
    }
    TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("Unknown or missing action"));
}

bool TServiceEndpoints::CheckEventContent(TDO_Event &AEvent, TServiceResponse &ARes) const {
    auto Refuse = [&](const QString &AReason) {
        TServiceHttp::Refuse(ARes, 400, AReason);
        return false;
    };
    // Values read from XML bypass the setters, which would drop control characters silently; a password or a
    // name the client did not mean is refused instead.
    if (HasControlCharacter(AEvent.Name()))
        return Refuse(TServiceEndpointsText::tr("The event name contains a control character"));
    if (HasControlCharacter(AEvent.Password()) || HasControlCharacter(AEvent.AccommPIN()))
        return Refuse(TServiceEndpointsText::tr(
            "The event password or accommodation PIN contains a control character"));
    for (const auto &Student : AEvent.Students().Entries()) {
        const QString Problem = StudentIDProblem(Student->ID());
        if (!Problem.isEmpty())
            return Refuse(Problem);
        if (HasControlCharacter(Student->Password()))
            return Refuse(TServiceEndpointsText::tr("The password of student %1 contains a control character")
                              .arg(Quoted(Student->ID())));
    }
    AEvent.SetName(AEvent.Name());
    if (AEvent.Name().isEmpty())
        return Refuse(TServiceEndpointsText::tr("An event name is required"));

    TDO_Event_Covid19 &Settings = AEvent.Covid19();
    Settings.SetResourceFilename(SafeBaseName(Settings.ResourceFilename()));
    if (Settings.ResourceFilename().isEmpty() || Settings.ResourceFileData().isEmpty())
        return Refuse(TServiceEndpointsText::tr("A question document is required"));
    if (!Settings.AvailabilityStartUTC().IsSet() || !Settings.AvailabilityStopUTC().IsSet() ||
        Settings.AvailabilityStopUTC() < Settings.AvailabilityStartUTC())
        return Refuse(TServiceEndpointsText::tr(
            "The question needs an open and a close time, the close not before the open"));
    QStringList Extensions;
    for (const QString &Ext : Settings.UploadFileExtenstions()) {
        const QString Clean = NormalizedExtension(Ext);
        if (!Clean.isEmpty() && !Extensions.contains(Clean))
            Extensions << Clean;
    }
    if (Extensions.isEmpty())
        return Refuse(TServiceEndpointsText::tr("At least one answer-file extension is required"));
    Settings.SetUploadFileExtenstions(Extensions);
    if (Settings.UploadKilobyteLimit() <= 0 || Settings.UploadCountLimit() <= 0)
        return Refuse(
            TServiceEndpointsText::tr("The answer-file size and count limits must be greater than 0"));
    const qint64 MaxKilobytes = qMin(qint64(TDO_Event_Covid19::MaxUploadKilobyteLimit),
                                     FOptions.MaxBodyBytes / 2 / TDO_Event_Covid19::BytesPerUploadKilobyte);
    if (Settings.UploadKilobyteLimit() > MaxKilobytes)
        return Refuse(TServiceEndpointsText::tr(
                          "The answer-file size limit is larger than this service accepts (%1 KB)")
                          .arg(MaxKilobytes));
    QSet<QString> Seen;
    for (const auto &Student : AEvent.Students().Entries()) {
        // Values read from XML bypass the setters; the stored IDs must be in their clean form.
        Student->SetID(Student->ID());
        Student->SetPassword(Student->Password());
        if (Student->ID().isEmpty())
            return Refuse(TServiceEndpointsText::tr("Every student needs an ID"));
        const QString Key = Student->ID().toCaseFolded();
        if (Seen.contains(Key))
            return Refuse(TServiceEndpointsText::tr("The student ID %1 appears more than once")
                              .arg(Quoted(Student->ID())));
        Seen.insert(Key);
    }
    return true;
}

bool TServiceEndpoints::EventStorable(const TDO_Event &AEvent, TServiceResponse &ARes) {
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    TDO_Event Back;
    bool Ok = AEvent.SaveTo_Stream(&Buffer, TServiceStore::StartCode());
    Buffer.close();
    if (Ok) {
        Buffer.open(QIODevice::ReadOnly);
        Ok = Back.LoadFrom_Stream(&Buffer, TServiceStore::StartCode()) && Back.ID() == AEvent.ID() &&
             Back.Name() == AEvent.Name() && Back.Students().Count() == AEvent.Students().Count();
    }
    if (!Ok)
        TServiceHttp::Refuse(ARes, 400,
                             TServiceEndpointsText::tr("The event holds text that cannot be stored"));
    return Ok;
}

void TServiceEndpoints::CreateEvent(TDO_Event_Request &ARequest, TServiceResponse &ARes) {
    TDO_Event Event(ARequest);
    if (!CheckEventContent(Event, ARes))
        return;
    Event.SetPassword(Event.Password());
    if (Event.Password().isEmpty())
        return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("An event password is required"));
    Event.SetID(TServiceStore::NewEventCode());
    Event.SetCreatedUTC(TClock::NowUTC());
    if (Event.AccommPIN().isEmpty())
        Event.SetAccommPIN(TDO_Event::GenerateAccommodationPIN());
    // Check-outs are the service's own record; a new event has none.
    for (const auto &Student : Event.Students().Entries())
        Student->SetCheckedOutUTC(TDateTime());
    Event.Covid19().SetSubmissionDeadlineUTC(Event.CalculateSubmissionDeadline(nullptr));
    // Nothing is paid for an event that could not be kept: it is checked in memory first.
    if (!EventStorable(Event, ARes))
        return;
    // A coupon's use is spent inside the event's transaction. A card is charged outside any transaction: the
    // event waits as pending while it is, and its charge commits with it or is refunded.
    const bool ByCoupon = ARequest.CardToken().isEmpty() && ARequest.CouponTransaction().IsValid();
    if (!ByCoupon)
        return CreateEventByCard(ARequest, Event, ARes);
    int Status = 0;
    QString Reason, Error;
    const TServiceStore::TOutcome Outcome = FStore.CreateEvent(
        Event,
        [&](TServiceSqlSession &S) {
            if (!TServiceIdempotency::RecordResult(S, EventReference(Event.ID())))
                return false;
            TDO_Coupon_Transaction Stored;
            if (!RedeemCouponTransaction(S, ARequest.CouponTransaction(), TProductID::pidCreateEvent,
                                         Event.ID(), QString(), Stored, Status, Reason))
                return false;
            Event.SetPaymentChargeFromCoupon(Stored.CouponCode().Code(), Stored.Token());
            return !TServiceFaults::Hit("create-after-coupon");
        },
        Error);
    if (Outcome == TServiceStore::TOutcome::Committed) {
        ARes.LogEventCode = Event.ID();
        return SendRecord(ARes, Event);
    }
    if (Status != 0)
        return TServiceHttp::Refuse(ARes, Status, Reason);
    qWarning("event create failed: %s", qPrintable(Error));
    TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The event could not be stored"));
}

void TServiceEndpoints::CreateEventByCard(const TDO_Event_Request &ARequest, TDO_Event &AEvent,
                                          TServiceResponse &ARes) {
    if (!CardPaymentPossible(ARequest, ARes))
        return;
    // An earlier attempt of this same action ended with its process (the key let this one run only because
    // that one was abandoned): settled first, and when its card was charged, its event is the answer.
    const QString Key = TServiceIdempotency::RequestKey();
    if (!Key.isEmpty())
        for (const TServiceStore::TPendingEvent &Earlier : FStore.PendingEvents(0, Key))
            if (SettlePendingEvent(Earlier) && ReplayResult(EventReference(Earlier.Code), ARes))
                return;
    QString Error;
    if (FStore.CreateEvent(AEvent, nullptr, Error, ARequest.CardToken(), Key) !=
        TServiceStore::TOutcome::Committed) {
        qWarning("pending event not stored: %s", qPrintable(Error));
        return TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The event could not be stored"));
    }
    ARes.LogEventCode = AEvent.ID();
    if (TServiceFaults::Hit("card-before-charge")) {
        FStore.DeletePendingEvent(AEvent.ID());
        return TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The event could not be stored"));
    }
    QString ChargeID;
    if (!SettleCardPayment(ARequest, AEvent, ChargeID, ARes)) {
        FStore.DeletePendingEvent(AEvent.ID());
        return;
    }
    const TzovPayment_Data_ChargeSuccessful Charge = AEvent.PaymentCharge();
    const TServiceStore::TOutcome Outcome = FStore.CompletePendingEvent(
        AEvent.ID(), [&](TDO_Event &AStored) { AStored.PaymentCharge() = Charge; },
        [&](TServiceSqlSession &S) {
            return TServiceIdempotency::RecordResult(S, EventReference(AEvent.ID())) &&
                   !TServiceFaults::Hit("card-after-charge");
        },
        Error);
    if (Outcome == TServiceStore::TOutcome::Committed) {
        TServiceFaults::Hit("card-after-commit");
        return SendRecord(ARes, AEvent);
    }
    qWarning("event create failed after its charge: %s", qPrintable(Error));
    // The charge is given back before the event goes: a crash between the two leaves a pending event whose
    // refunded charge the next start-up deletes it for.
    const TServiceProcessor::TReply Refund = FProcessor.Refund({{QStringLiteral("charge"), ChargeID}});
    if (Refund.Status != 200) {
        qWarning("refund of %s failed: %s", qPrintable(ChargeID), Refund.JSON.constData());
        // Kept pending: the sweep (or a repeat of this create) completes it, as its charge stands.
        return TServiceHttp::Refuse(
            ARes, 500,
            TServiceEndpointsText::tr(
                "The event could not be stored yet and its card payment was not refunded; "
                "the service completes the event later"));
    }
    FStore.DeletePendingEvent(AEvent.ID());
    TServiceHttp::Refuse(
        ARes, 500, TServiceEndpointsText::tr("The event could not be stored; the card payment was refunded"));
}

void TServiceEndpoints::SettlePendingEvents() {
    for (const TServiceStore::TPendingEvent &Pending : FStore.PendingEvents(PendingEventAgeMs))
        SettlePendingEvent(Pending);
}

bool TServiceEndpoints::SettlePendingEvent(const TServiceStore::TPendingEvent &APending) {
    if (!APending.Charged) {
        // Never charged, or its charge was given back: the event never was.
        FStore.DeletePendingEvent(APending.Code);
        return false;
    }
    // The instructor paid: the event exists, and a repeat of its create is answered with it.
    auto Charge =
        TzovPayment_Stripe_Data_CreateChargeResponse::CreateFromJSON(QString::fromUtf8(APending.ChargeReply));
    QString Error;
    const TServiceStore::TOutcome Outcome = FStore.CompletePendingEvent(
        APending.Code,
        [&](TDO_Event &AStored) {
            if (Charge)
                AStored.PaymentCharge() = TzovPayment_Data_ChargeSuccessful(
                    TClock::NowUTC(), QStringLiteral("Stripe ID: ") + Charge->ID(), Charge->Amount(),
                    Charge->ReceiptUrl());
        },
        [&](TServiceSqlSession &S) {
            return TServiceIdempotency::RecordResult(S, APending.RequestKey, EventReference(APending.Code));
        },
        Error);
    if (Outcome != TServiceStore::TOutcome::Committed)
        qWarning("pending event %s not completed: %s", qPrintable(APending.Code), qPrintable(Error));
    return Outcome == TServiceStore::TOutcome::Committed;
}

bool TServiceEndpoints::CardPaymentPossible(const TDO_Event_Request &ARequest, TServiceResponse &ARes) {
    if (ARequest.CardToken().isEmpty()) {
        TServiceHttp::Refuse(ARes, 402,
                             TServiceEndpointsText::tr("Payment required: a card token with a receipt e-mail "
                                                       "address, or a coupon transaction"));
        return false;
    }
    if (ARequest.ReceiptEmail().isEmpty()) {
        TServiceHttp::Refuse(ARes, 402,
                             TServiceEndpointsText::tr("A card payment needs a receipt e-mail address"));
        return false;
    }
    return true;
}

bool TServiceEndpoints::SettleCardPayment(const TDO_Event_Request &ARequest, TDO_Event &AEvent,
                                          QString &AChargeID, TServiceResponse &ARes) {
    TDO_Config_Payment Fees;
    Fees.LoadFrom_File(FStore.PaymentConfigPath());
    const QMap<QString, QString> Form{
        {QStringLiteral("source"), ARequest.CardToken()},
        {QStringLiteral("amount"), QString::number(Fees.CreateEvent_FeeInCents())},
        {QStringLiteral("currency"), QStringLiteral("usd")},
        {QStringLiteral("description"), Fees.CreateEvent_Description()},
        {QStringLiteral("receipt_email"), ARequest.ReceiptEmail()}};
    const TServiceProcessor::TReply Reply = FProcessor.CreateCharge(Form);
    auto Charge = TzovPayment_Stripe_Data_CreateChargeResponse::CreateFromJSON(QString::fromUtf8(Reply.JSON));
    if (Reply.Status != 200 || !Charge || Charge->Error() || Charge->ID().isEmpty() || !Charge->Paid()) {
        const QString Message = Charge && Charge->Error() && !Charge->Error()->AMessage().isEmpty()
                                    ? Charge->Error()->AMessage()
                                    : TServiceEndpointsText::tr("the charge was not made");
        TServiceHttp::Refuse(ARes, 402, TServiceEndpointsText::tr("Card payment failed: %1").arg(Message));
        return false;
    }
    AChargeID = Charge->ID();
    AEvent.PaymentCharge() =
        TzovPayment_Data_ChargeSuccessful(TClock::NowUTC(), QStringLiteral("Stripe ID: ") + Charge->ID(),
                                          Charge->Amount(), Charge->ReceiptUrl());
    return true;
}

bool TServiceEndpoints::InstructorPasswordOK(const QString &APassword, const TDO_Event &AEvent,
                                             TServiceResponse &ARes) {
    if (APassword.isEmpty()) {
        TServiceHttp::Refuse(ARes, 401, TServiceEndpointsText::tr("The event password is required"));
        return false;
    }
    if (APassword != AEvent.Password()) {
        TServiceHttp::Refuse(ARes, 401, TServiceEndpointsText::tr("The event password is wrong"));
        return false;
    }
    return true;
}

void TServiceEndpoints::UpdateEvent(TDO_Event_Request &ARequest, const QString &AIfMatch,
                                    const QString &AConfirmRemoved, TServiceResponse &ARes) {
    TDO_Event Stored;
    const QString Password = ARequest.AuthPassword();
    if (!OpenEvent(ARequest.ID(), &Password, Stored, false, ARes))
        return;
    TDO_Event Event(ARequest);
    if (!CheckEventContent(Event, ARes))
        return;
    Event.SetPassword(Event.Password());
    if (Event.Password().isEmpty())
        return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("An event password is required"));
    Event.SetID(Stored.ID());
    Event.SetCreatedUTC(Stored.CreatedUTC());
    Event.PaymentCharge() = Stored.PaymentCharge();
    if (Event.AccommPIN().isEmpty())
        Event.SetAccommPIN(Stored.AccommPIN());
    Event.Covid19().SetSubmissionDeadlineUTC(Event.CalculateSubmissionDeadline(nullptr));
    QString QuestionSha, Error;
    if (!EventStorable(Event, ARes))
        return;
    if (!FStore.PutFile(Event.Covid19().ResourceFileData(), QuestionSha, Error))
        return TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The event could not be stored"));
    // Student IDs compare as the store keys them: without regard to case. Each is percent-encoded, so an ID
    // with a comma can be named.
    QSet<QString> Confirmed;
    for (const QString &Part : AConfirmRemoved.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString ID = QUrl::fromPercentEncoding(Part.trimmed().toLatin1()).trimmed();
        if (!ID.isEmpty())
            Confirmed.insert(ID.toCaseFolded());
    }
    bool Gone = false, Stale = false;
    QString UnconfirmedStudent;
    qint64 Version = 0;
    const TServiceStore::TOutcome Outcome = FStore.Transact(
        true,
        [&](TServiceSqlSession &S) {
            // The check-outs as stored when the change commits stand, whatever the edited copy says.
            TDO_Event Current;
            if (!FStore.LoadEvent(S, Event.ID(), Current, false, true, &Version)) {
                Gone = S.LastError() == TSqlError::seNone;
                return false;
            }
            // A change made from a copy fetched before another change would undo it: refused, never merged.
            if (!AIfMatch.isEmpty() && AIfMatch != VersionTag(Version)) {
                Stale = true;
                return false;
            }
            // A student who started or uploaded leaves the list only when the request names them: a copy
            // fetched before they started would otherwise drop them unnoticed.
            // Only students on the stored list count: one removed earlier keeps their uploads, not a veto.
            QStringList Uploaded;
            if (!FStore.StudentsWithUploads(S, Event.ID(), Uploaded))
                return false;
            QSet<QString> UploadedKeys;
            for (const QString &ID : std::as_const(Uploaded))
                UploadedKeys.insert(ID.toCaseFolded());
            for (const auto &Student : Current.Students().Entries()) {
                const QString Key = Student->ID().toCaseFolded();
                if ((Student->IsStarted() || UploadedKeys.contains(Key)) &&
                    !Event.Students().FindEntry(Student->ID()) && !Confirmed.contains(Key)) {
                    UnconfirmedStudent = Student->ID();
                    return false;
                }
            }
            ++Version;
            for (const auto &Student : Event.Students().Entries()) {
                const TDO_Event_StudentEntry *Old = Current.Students().FindEntry(Student->ID());
                Student->SetCheckedOutUTC(Old ? Old->CheckedOutUTC() : TDateTime());
            }
            return TServiceIdempotency::RecordResult(S, EventReference(Event.ID())) &&
                   FStore.ReplaceEvent(S, Event, QuestionSha);
        },
        Error);
    if (Outcome == TServiceStore::TOutcome::Committed) {
        SendRecord(ARes, Event);
        return SetVersionTag(ARes, Version);
    }
    if (Stale)
        return TServiceHttp::Refuse(
            ARes, 412, TServiceEndpointsText::tr("This event was changed elsewhere since you opened it."));
    if (!UnconfirmedStudent.isEmpty())
        return TServiceHttp::Refuse(
            ARes, 409,
            TServiceEndpointsText::tr("Student %1 has started or uploaded; removing them needs confirmation")
                .arg(UnconfirmedStudent));
    if (Gone)
        return TServiceHttp::Refuse(ARes, 404,
                                    TServiceEndpointsText::tr("No event with the code %1").arg(Event.ID()));
    qWarning("event update failed: %s", qPrintable(Error));
    TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The event could not be stored"));
}

void TServiceEndpoints::FetchEvent(TDO_Event_Request &ARequest, TServiceResponse &ARes) {
    TDO_Event Event;
    const QString Password = ARequest.Password();
    qint64 Version = 0;
    if (!OpenEvent(ARequest.ID(), &Password, Event, true, ARes, &Version))
        return;
    SendRecord(ARes, Event);
    SetVersionTag(ARes, Version);
}

void TServiceEndpoints::FetchEventWithUploads(TDO_Event_Request &ARequest, TServiceResponse &ARes) {
    TDO_Event Event;
    const QString Password = ARequest.Password();
    qint64 Version = 0;
    if (!OpenEvent(ARequest.ID(), &Password, Event, true, ARes, &Version))
        return;
    SetVersionTag(ARes, Version);
    TDO_Event_WithUploadedList Listed;
    Listed.Duplicate(Event);
    // Rows only: the answer files themselves are not read for the list.
    if (!FStore.ListUploads(Listed.ID(), Listed.Uploads()))
        return TServiceHttp::Refuse(ARes, 500, TServiceEndpointsText::tr("The uploads could not be listed"));
    // No folder: only the split of the students by who has uploaded.
    Listed.BuildUploadsFromDisk(QString(), QString());
    Listed.Uploads_Sort();
    SendRecord(ARes, Listed);
}

void TServiceEndpoints::StudentView(const TDO_Event &AEvent, const TDO_Event_StudentEntry *AStudent,
                                    bool AWithResources, TDO_Event &AView) {
    AView.Initialize();
    AView.SetCreatedUTC(AEvent.CreatedUTC());
    AView.SetID(AEvent.ID());
    AView.SetName(AEvent.Name());
    AView.Covid19() = AEvent.Covid19();
    if (!AWithResources)
        AView.Covid19().SetResourceFileData(QByteArray());
    AView.Covid19().SetAvailabilityStartUTC(AEvent.CalculateAvailabilityStart(AStudent));
    AView.Covid19().SetAvailabilityStopUTC(AEvent.CalculateAvailabilityStop(AStudent));
    // With a duration limit the due time exists only once the student has the question; until then the
    // client shows the limit itself.
    const bool NotStartedYet = AEvent.LateCalculationMode() == TDO_Event::lcmLONGERthanDurationLimit &&
                               AStudent && !AStudent->IsStarted();
    AView.Covid19().SetSubmissionDeadlineUTC(NotStartedYet ? TDateTime()
                                                           : AEvent.CalculateSubmissionDeadline(AStudent));
    if (AStudent) {
        auto Own = AStudent->Clone();
        Own->SetPassword(QString());
        AView.Students().AddEntry(std::move(Own));
    }
}

void TServiceEndpoints::FetchForStudent(TDO_Event_Request &ARequest, bool AWithResources,
                                        TServiceResponse &ARes) {
    TDO_Event Stored;
    if (!OpenEvent(ARequest.ID(), nullptr, Stored, AWithResources, ARes))
        return;
    TDO_Event_StudentEntry *Student = nullptr;
    if (Stored.HasStudents()) {
        const QString Problem = StudentIDProblem(ARequest.StudentID());
        if (!Problem.isEmpty())
            return TServiceHttp::Refuse(ARes, 400, Problem);
        const QString StudentID = TDO_Event_StudentEntry::CleanID(ARequest.StudentID());
        if (StudentID.isEmpty())
            return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("A student ID is required"));
        if (!StudentAdmitted(Stored, StudentID, ARequest.StudentPassword(), Student, ARes))
            return;
    }
    if (AWithResources) {
        const TDateTime Now = TClock::NowUTC();
        const TDateTime Start = Stored.CalculateAvailabilityStart(Student);
        const TDateTime Stop = Stored.CalculateAvailabilityStop(Student);
        if (Start.IsSet() && Now < Start)
            return TServiceHttp::Refuse(
                ARes, 403,
                TServiceEndpointsText::tr("The question is not available before %1").arg(UTCText(Start)));
        if (Stop.IsSet() && Now > Stop)
            return TServiceHttp::Refuse(
                ARes, 403, TServiceEndpointsText::tr("The question closed at %1").arg(UTCText(Stop)));
        if (Student && !Student->IsStarted()) {
            // Only a stamp not yet there is set: of two first fetches at once, the first to commit stands.
            TDateTime Stamp;
            if (!FStore.CheckOutStudent(Stored.ID(), Student->ID(), Now, Stamp))
                return TServiceHttp::Refuse(ARes, 500,
                                            TServiceEndpointsText::tr("The check-out could not be stored"));
            Student->SetCheckedOutUTC(Stamp);
        }
    }
    TDO_Event View;
    StudentView(Stored, Student, AWithResources, View);
    SendRecord(ARes, View);
}

// ---------------------------------------------------------------------------------------------------------------
// Uploads and downloads

void TServiceEndpoints::Upload(TServiceRequest &AReq, TServiceResponse &ARes) {
    // Decrypted once; the answer file's text is read where it lies in these bytes, and the reply is built in
    // them.
    QByteArray Plain;
    if (!DecryptBody(AReq, Plain, "upload request", ARes))
        return;
    TDO_UploadedFile_Request Request;
    const TFileDataSpan Span = ReadAroundFileData(Plain, Request);
    if ((!Span.IsSet() && !ReadPlainBody(Plain, Request, "upload request", ARes)) ||
        !ClientVersionAccepted(Request.ClientVersion(), ARes))
        return;
    switch (Request.Action()) {
    case TDO_UploadedFile_Request::ufaSubmit:
        return SubmitUpload(Request, Plain, Span, ARes);
    case TDO_UploadedFile_Request::ufaDownload:
        return DownloadUpload(Request, ARes);
    default:
        break;
    }
    TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("Unknown or missing action"));
}

void TServiceEndpoints::DownloadUpload(TDO_UploadedFile_Request &ARequest, TServiceResponse &ARes) {
    TDO_Event Event;
    const QString Password = TrimText(ARequest.Password());
    if (!OpenEvent(ARequest.EventID(), &Password, Event, false, ARes))
        return;
    TDO_UploadedFile Stored;
    if (!FStore.LoadUpload(Event.ID(), ARequest.StudentID(), ARequest.ProtectedInfo(), ARequest.CopyNumber(),
                           Stored)) {
        TDO_UploadedFile Key;
        Key.SetStudentID(ARequest.StudentID());
        Key.SetProtectedInfo(ARequest.ProtectedInfo());
        Key.SetCopyNumber(ARequest.CopyNumber());
        return TServiceHttp::Refuse(
            ARes, 404,
            TServiceEndpointsText::tr("No uploaded file %1").arg(Quoted(Key.FormattedUniqueIdentifier())));
    }
    SendRecord(ARes, Stored);
}

void TServiceEndpoints::SubmitUpload(TDO_UploadedFile_Request &ARequest, QByteArray &APlain,
                                     TFileDataSpan ASpan, TServiceResponse &ARes) {
    // The answer's size is known from its text before it is decoded, and an answer over its event's limit is
    // refused before anything else is looked at.
    const auto OverLimit = [&](const TDO_Event &AEvent) {
        const qint64 Limit = AEvent.Covid19().UploadByteLimit();
        if ((ASpan.IsSet() ? Base64Size(ASpan.Text(APlain), Limit) : ARequest.FileData().size()) <= Limit)
            return false;
        TServiceHttp::Refuse(
            ARes, 413,
            TServiceEndpointsText::tr("The answer file is larger than this event's limit of %1 KB")
                .arg(AEvent.Covid19().UploadKilobyteLimit()));
        return true;
    };
    TDO_Event Event;
    const bool Known =
        ARequest.EventID().size() <= MaxEventCodeLength &&
        FStore.LoadEventForStudent(TDO_Event::NormalizeID(ARequest.EventID()),
                                   TDO_Event_StudentEntry::CleanID(ARequest.StudentID()), Event);
    if (Known) {
        ARes.LogEventCode = Event.ID();
        if (OverLimit(Event))
            return;
    }
    for (const QString &Problem :
         {StudentIDProblem(ARequest.StudentID()), ProtectedInfoProblem(ARequest.ProtectedInfo())})
        if (!Problem.isEmpty())
            return TServiceHttp::Refuse(ARes, 400, Problem);
    if (!Known && !OpenEvent(ARequest.EventID(), nullptr, Event, false, ARes))
        return;
    QString StudentID = TDO_Event_StudentEntry::CleanID(ARequest.StudentID());
    if (StudentID.isEmpty())
        return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("A student ID is required"));
    TDO_Event_StudentEntry *Student = nullptr;
    if (!StudentAdmitted(Event, StudentID, TrimText(ARequest.Password()), Student, ARes))
        return;
    if (Student)
        StudentID = Student->ID();
    const QString ProtectedInfo = TrimText(ARequest.ProtectedInfo());
    if (ProtectedInfo.isEmpty())
        return TServiceHttp::Refuse(ARes, 400,
                                    TServiceEndpointsText::tr("The protected information is required"));
    const QString Filename = SafeBaseName(ARequest.Filename());
    if (Filename.isEmpty())
        return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("The answer file needs a name"));
    if (ASpan.IsSet() ? ASpan.Text(APlain).trimmed().isEmpty() : ARequest.FileData().isEmpty())
        return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("The answer file is empty"));
    const TDateTime Now = TClock::NowUTC();
    const TDateTime Start = Event.CalculateAvailabilityStart(Student);
    if (Start.IsSet() && Now < Start)
        return TServiceHttp::Refuse(
            ARes, 403, TServiceEndpointsText::tr("Answers are accepted from %1").arg(UTCText(Start)));

    const TDO_Event_Covid19 &Settings = Event.Covid19();
    if (!Settings.UploadFileExtenstions().isEmpty()) {
        const int Dot = Filename.lastIndexOf(QLatin1Char('.'));
        const QString Ext = Dot < 0 ? QString() : NormalizedExtension(Filename.mid(Dot));
        bool Accepted = false;
        for (const QString &Allowed : Settings.UploadFileExtenstions())
            Accepted = Accepted || (!Ext.isEmpty() && NormalizedExtension(Allowed) == Ext);
        if (!Accepted)
            return TServiceHttp::Refuse(
                ARes, 415,
                TServiceEndpointsText::tr("Answer files must end in one of: %1")
                    .arg(Settings.UploadFileExtenstions().join(QStringLiteral(", "))));
    }
    if (OverLimit(Event))
        return;

    // The count limit and the copy numbers belong to the student ID alone, as the record's copy number says:
    // typing other protected information does not earn more uploads.
    auto Upload = std::make_unique<TDO_UploadedFile>();
    Upload->SetEventID(Event.ID());
    Upload->SetStudentID(StudentID);
    Upload->SetProtectedInfo(ProtectedInfo);
    Upload->SetCreatedUTC(Now);
    Upload->SetFilename(Filename);
    Upload->SetCheckedOutUTC(Student ? Student->CheckedOutUTC() : TDateTime());
    Upload->SetSubmitDueUTC(Event.CalculateSubmissionDeadline(Student));
    const QString LimitText = QCoreApplication::translate(
        "TServiceEndpoints", "This event accepts at most %n answer file(s) per student", nullptr,
        Settings.UploadCountLimit());
    // A student at the limit is refused before the file is written.
    if (FStore.UploadCount(Event.ID(), StudentID) >= Settings.UploadCountLimit())
        return TServiceHttp::Refuse(ARes, 409, LimitText);
    // The file is on disk before the row that names it commits; a row refused in a race leaves it for the
    // sweep. Read from the request's text, it is decoded, hashed and written in one pass.
    QString Sha, Error;
    qint64 FileBytes = 0;
    auto Put = ASpan.IsSet() ? FStore.PutBase64File(ASpan.Text(APlain), Sha, FileBytes, Error)
                             : TServiceStore::TPutResult::NotBase64;
    if (Put == TServiceStore::TPutResult::NotBase64) {
        // A text that is not plain Base64 (a character reference, a CDATA section) is still valid XML: the
        // whole parse reads it, and the reply encodes the file.
        if (ASpan.IsSet()) {
            ASpan = TFileDataSpan();
            TDO_UploadedFile_Request Whole;
            if (!ReadPlainBody(APlain, Whole, "upload request", ARes))
                return;
            ARequest.SetFileData(Whole.FileData());
            if (ARequest.FileData().isEmpty())
                return TServiceHttp::Refuse(ARes, 400, TServiceEndpointsText::tr("The answer file is empty"));
            if (OverLimit(Event))
                return;
        }
        FileBytes = ARequest.FileData().size();
        Put = FStore.PutFile(ARequest.FileData(), Sha, Error) ? TServiceStore::TPutResult::Stored
                                                              : TServiceStore::TPutResult::Failed;
    }
    if (Put != TServiceStore::TPutResult::Stored) {
        qWarning("answer file not stored: %s", qPrintable(Error));
        return TServiceHttp::Refuse(ARes, 500,
                                    TServiceEndpointsText::tr("The answer file could not be stored"));
    }
    const auto Name = [&](TServiceSqlSession &S) {
        return TServiceIdempotency::RecordResult(S, QStringList{QStringLiteral("upload"), Upload->EventID(),
                                                                Upload->StudentID(), Upload->ProtectedInfo(),
                                                                QString::number(Upload->CopyNumber())}
                                                        .join(QLatin1Char('\t')));
    };
    switch (FStore.AddUpload(*Upload, Sha, FileBytes, Settings.UploadCountLimit(), Name, Error)) {
    case TServiceStore::TUploadResult::Stored:
        TServiceFaults::Hit("upload-after-commit");
        break;
    case TServiceStore::TUploadResult::LimitReached:
        return TServiceHttp::Refuse(ARes, 409, LimitText);
    case TServiceStore::TUploadResult::Failed:
        qWarning("upload row not stored: %s", qPrintable(Error));
        return TServiceHttp::Refuse(ARes, 500,
                                    TServiceEndpointsText::tr("The answer file could not be stored"));
    }
    // The reply is the stored record, with its file, so the client can compare it with what it sent. The
    // file's Base64 is the request's own text, moved into place: the file was decoded once, to be stored, and
    // is not encoded again.
    if (ASpan.IsSet())
        return SendRecordWithFileText(ARes, *Upload, APlain, ASpan);
    Upload->SetFileData(ARequest.FileData());
    ARequest.SetFileData(QByteArray());
    SendRecord(ARes, *Upload);
}
