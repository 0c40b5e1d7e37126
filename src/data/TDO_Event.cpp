/*
 * Models an exam event and the parts it owns: a list of student entries, the resource file with
 * its availability and upload settings, and the payment charge that paid for the event. Each part
 * reads and writes its own XML node, and TDO_Event nests them as child nodes under its own.
 * Student entries are owned by unique pointers and are reordered in place by the sorts, and
 * loading a list always leaves it sorted by ID. The event combines its own dates with per-student
 * overrides to compute each student's availability window and submission deadline. It derives
 * storage paths only from an ID that forms a single path segment.
 */
#include "TDO_Event.h"

#include "data/TzovPayment_Data_ChargeSuccessful.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Removes only the plain space character; tabs and other blanks stay. For example, "AB 12 3"
// becomes "AB123".
QString RemoveBlanks(QString AValue) {
    AValue.remove(QChar(u' '));
    return AValue;
}

// Sort key of one entry: computed once per sort, so comparisons do no conversions.
// Kept trivially copyable so the sort moves small plain records; folded texts live in a side vector.
struct TStudentSortItem {
    // Holds the accommodation minutes or a UTC time in milliseconds, used as the primary or the
    // tie-break key depending on the sort.
    qint64 Key = 0;
    // The ID as an integer, used only when every ID in the list parsed as one.
    qint64 IDNumber = 0;
    // Points into the folded-text vector built in SortBy, and stays null when all IDs are numeric.
    const QString *IDText = nullptr;
    // A borrowed pointer; ownership stays with the list's unique pointers until SortBy hands it
    // back to them.
    TDO_Event_StudentEntry *Entry = nullptr;
};

// Returns -1, 0 or 1, the form that both sort comparators combine.
int CompareInt(qint64 A, qint64 B) { return A < B ? -1 : (A > B ? 1 : 0); }

} // namespace

// Upper-cases only the ASCII letters a to z and copies every other character, e.g. "é", unchanged,
// so the result does not depend on the locale.
QString FoldAsciiUpper(const QString &AValue) {
    QString result = AValue;
    QChar *p = result.data();
    for (qsizetype i = 0, n = result.size(); i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= u'a' && c <= u'z')
            p[i] = QChar(char16_t(c - (u'a' - u'A')));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// TDO_Event_StudentEntry

TDO_Event_StudentEntry::TDO_Event_StudentEntry() : TDOX_BaseQuenmark(QStringLiteral("event_student_entry")) {
    TDO_Event_StudentEntry::Initialize();
}

// Zero dates mean the student has not checked out and has no availability override, so the event's
// dates apply.
void TDO_Event_StudentEntry::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FID.clear();
    FPassword.clear();
    FAccomodation_Time_InMinutes = 0;
    FCheckedOutUTC = {};
    FAvailabilityStartUTC = {};
    FAvailabilityStopUTC = {};
}

void TDO_Event_StudentEntry::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Event_StudentEntry *>(&AObj)) {
        FID = o->FID;
        FPassword = o->FPassword;
        FAccomodation_Time_InMinutes = o->FAccomodation_Time_InMinutes;
        FCheckedOutUTC = o->FCheckedOutUTC;
        FAvailabilityStartUTC = o->FAvailabilityStartUTC;
        FAvailabilityStopUTC = o->FAvailabilityStopUTC;
    }
    RestoreNodeName();
}

void TDO_Event_StudentEntry::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "exam_id", FID);
    Attribute_Write_AsString(ANode, "password", FPassword);
    Attribute_Write_AsInteger(ANode, "accomodation_time_in_minutes", FAccomodation_Time_InMinutes);
    Attribute_Write_AsDateTime(ANode, "checked_out_utc", FCheckedOutUTC);
    Attribute_Write_AsDateTime(ANode, "availability_start_utc", FAvailabilityStartUTC);
    Attribute_Write_AsDateTime(ANode, "availability_stop_utc", FAvailabilityStopUTC);
}

void TDO_Event_StudentEntry::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    FID = Attribute_Read_AsString(ANode, "exam_id", FID);
    FPassword = Attribute_Read_AsString(ANode, "password", FPassword);
    FAccomodation_Time_InMinutes =
        Attribute_Read_AsInteger(ANode, "accomodation_time_in_minutes", FAccomodation_Time_InMinutes);
    FCheckedOutUTC = Attribute_Read_AsDateTime(ANode, "checked_out_utc", FCheckedOutUTC);
    FAvailabilityStartUTC = Attribute_Read_AsDateTime(ANode, "availability_start_utc", FAvailabilityStartUTC);
    FAvailabilityStopUTC = Attribute_Read_AsDateTime(ANode, "availability_stop_utc", FAvailabilityStopUTC);
}

// Passwords match regardless of case, so "abc1" accepts "ABC1". An entry with an empty password
// accepts only an empty one.
bool TDO_Event_StudentEntry::IsPasswordOK(const QString &APassword) const {
    return APassword.compare(FPassword, Qt::CaseInsensitive) == 0;
}

// After TrimLineText, removes every remaining space, e.g. "12 34" becomes "1234".
QString TDO_Event_StudentEntry::CleanID(const QString &AValue) { return RemoveBlanks(TrimLineText(AValue)); }

// ---------------------------------------------------------------------------------------------------------------
// TDO_Event_StudentList

TDO_Event_StudentList::TDO_Event_StudentList() : TDOX_BaseQuenmark(QStringLiteral("event_students")) {
    TDO_Event_StudentList::Initialize();
}

void TDO_Event_StudentList::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FEntries.clear();
}

// Appends a clone of each source entry; entries already in ADest stay in front of them.
void TDO_Event_StudentList::CopyEntries(const TDO_Event_StudentEntries &ASource,
                                        TDO_Event_StudentEntries &ADest) {
    ADest.reserve(ADest.size() + ASource.size());
    for (const auto &e : ASource)
        ADest.push_back(e->Clone());
}

void TDO_Event_StudentList::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Event_StudentList *>(&AObj))
        CopyEntries(o->FEntries, FEntries);
    RestoreNodeName();
}

void TDO_Event_StudentList::WriteEntries(TXmlNode AParent, const TDO_Event_StudentEntries &AEntries) {
    for (const auto &e : AEntries)
        ChildNode_AddAndWrite(AParent, e.get());
}

// Counts the matching nodes first so the vector grows at most once. Child nodes with other names
// are ignored.
void TDO_Event_StudentList::ReadEntries(TXmlNode AParent, TDO_Event_StudentEntries &AEntries) {
    if (!AParent)
        return;
    static const char *const KEntry = "event_student_entry";
    size_t count = 0;
    for (TXmlNode n = AParent.child(KEntry); n; n = n.next_sibling(KEntry))
        ++count;
    AEntries.reserve(AEntries.size() + count);
    for (TXmlNode n = AParent.child(KEntry); n; n = n.next_sibling(KEntry)) {
        auto entry = std::make_unique<TDO_Event_StudentEntry>();
        entry->ReadFromNode(n);
        AEntries.push_back(std::move(entry));
    }
}

void TDO_Event_StudentList::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    WriteEntries(ANode.append_child("entries"), FEntries);
}

void TDO_Event_StudentList::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    // Entries are sorted by ID right after loading, so the stored order is not kept.
    ReadEntries(ANode.child("entries"), FEntries);
    Sort_ByID(true);
}

// Searches from the end, so with duplicate IDs this returns the last match while FindEntry returns
// the first. Returns -1 when nothing matches.
int TDO_Event_StudentList::FindIndex(const QString &AExamID) const {
    for (int i = Count() - 1; i >= 0; --i) {
        if (FEntries[size_t(i)]->ID().compare(AExamID, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TDO_Event_StudentEntry *TDO_Event_StudentList::FindEntry(const QString &AExamID) const {
    for (const auto &e : FEntries) {
        if (e->ID().compare(AExamID, Qt::CaseInsensitive) == 0)
            return e.get();
    }
    return nullptr;
}

// A null entry is not added and gives -1. Otherwise returns the new entry's index, which a later
// sort can change.
int TDO_Event_StudentList::AddEntry(std::unique_ptr<TDO_Event_StudentEntry> AEntry) {
    if (!AEntry)
        return -1;
    FEntries.push_back(std::move(AEntry));
    return Count() - 1;
}

int TDO_Event_StudentList::Count_StudentsWithoutPasswords() const {
    return int(std::count_if(FEntries.begin(), FEntries.end(),
                             [](const auto &e) { return e->Password().isEmpty(); }));
}

// skID and skAccomodated use the same two keys, the ID and the accommodation minutes, in opposite
// priority.
void TDO_Event_StudentList::Sort_ByID(bool AAscending) { SortBy(TSortKey::skID, AAscending); }
void TDO_Event_StudentList::Sort_ByAccomodated(bool AAscending) {
    SortBy(TSortKey::skAccomodated, AAscending);
}
void TDO_Event_StudentList::Sort_ByCheckedOutDTS(bool AAscending) {
    SortBy(TSortKey::skCheckedOut, AAscending);
}
void TDO_Event_StudentList::Sort_ByDeferralDTS(bool AAscending) { SortBy(TSortKey::skDeferral, AAscending); }

void TDO_Event_StudentList::SortBy(TSortKey AKey, bool AAscending) {
    // Empty and one-entry lists are already in order.
    if (FEntries.size() < 2)
        return;
    std::vector<TStudentSortItem> items(FEntries.size());
    bool allNumeric = true;
    for (size_t i = 0; i < FEntries.size(); ++i) {
        TDO_Event_StudentEntry *e = FEntries[i].get();
        TStudentSortItem &item = items[i];
        item.Entry = e;
        bool ok = false;
        // An ID that does not parse, e.g. "A7", or one that parses to -1, switches the whole sort
        // to text comparison.
        item.IDNumber = e->ID().toInt(&ok, 10);
        if (!ok || item.IDNumber == -1)
            allNumeric = false;
        switch (AKey) {
        case TSortKey::skID:
        case TSortKey::skAccomodated:
            item.Key = e->Accomodation_Time_InMinutes();
            break;
        case TSortKey::skCheckedOut:
            item.Key = e->CheckedOutUTC().MSecs();
            break;
        case TSortKey::skDeferral:
            // A negative start time sorts as zero, alongside entries that have no override.
            item.Key = qMax<qint64>(0, e->AvailabilityStartUTC().MSecs());
            break;
        }
    }
    std::vector<QString> texts;
    // The folded texts are built once, and only for a text sort. IDText is set only after every
    // text is pushed, so the pointers stay valid through the sort.
    if (!allNumeric) {
        texts.reserve(items.size());
        for (auto &item : items)
            texts.push_back(FoldAsciiUpper(item.Entry->ID()));
        for (size_t i = 0; i < items.size(); ++i)
            items[i].IDText = &texts[i];
    }
    // Integer IDs are compared by value (not by difference, which overflows for far-apart values).
    auto compareID = [allNumeric](const TStudentSortItem &L, const TStudentSortItem &R) {
        if (allNumeric)
            return CompareInt(L.IDNumber, R.IDNumber);
        return L.IDText->compare(*R.IDText, Qt::CaseSensitive);
    };
    // The primary key is the ID for skID and Key for the other sorts, and the remaining key breaks
    // ties. For example, with skAccomodated, IDs 7 and 3 both at 30 minutes come out as 3, 7 when
    // ascending.
    const bool idFirst = AKey == TSortKey::skID;
    auto compare = [&](const TStudentSortItem &L, const TStudentSortItem &R) {
        int c = idFirst ? compareID(L, R) : CompareInt(L.Key, R.Key);
        if (c == 0)
            c = idFirst ? CompareInt(L.Key, R.Key) : compareID(L, R);
        return c;
    };
    // Descending order reverses the primary key and the tie-break alike.
    if (AAscending)
        std::sort(items.begin(), items.end(),
                  [&](const auto &L, const auto &R) { return compare(L, R) < 0; });
    else
        std::sort(items.begin(), items.end(),
                  [&](const auto &L, const auto &R) { return compare(L, R) > 0; });

    // Ownership is handed over in two steps. Every slot first lets go of its pointer, then each
    // slot takes the entry at the same sorted position, so no entry is deleted and none is owned
    // twice.
    for (auto &p : FEntries)
        p.release();
    for (size_t i = 0; i < items.size(); ++i)
        FEntries[i].reset(items[i].Entry);
}

// Sorts by the folded ID text alone, comparing UTF-16 code units, so numeric IDs are ordered as
// text, e.g. "10" comes before "9".
void TDO_Event_StudentList::SortEntries_ByIDText(TDO_Event_StudentEntries &AEntries) {
    if (AEntries.size() < 2)
        return;
    std::vector<std::pair<QString, TDO_Event_StudentEntry *>> items;
    items.reserve(AEntries.size());
    for (auto &e : AEntries)
        items.emplace_back(FoldAsciiUpper(e->ID()), e.get());
    std::sort(items.begin(), items.end(), [](const auto &L, const auto &R) { return L.first < R.first; });
    for (auto &p : AEntries)
        p.release();
    for (size_t i = 0; i < items.size(); ++i)
        AEntries[i].reset(items[i].second);
}

// ---------------------------------------------------------------------------------------------------------------
// TDO_Event_Covid19

TDO_Event_Covid19::TDO_Event_Covid19() : TDOX_BaseQuenmark(QStringLiteral("event_covid19")) {
    TDO_Event_Covid19::Initialize();
}

// Defaults are no resource, no availability window, no duration limit and no extensions, with
// uploads limited to 1000 KB and one file.
void TDO_Event_Covid19::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FResourceFileData.clear();
    FResourceFilename.clear();
    FResourceAllowSave = false;
    FAvailabilityStartUTC = {};
    FAvailabilityStopUTC = {};
    FSubmissionDeadlineUTC = {};
    FDurationLimit_InMinutes = 0;
    FUploadFileExtenstions.clear();
    FUploadKilobyteLimit = 1000;
    FUploadCountLimit = 1;
}

void TDO_Event_Covid19::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Event_Covid19 *>(&AObj)) {
        FResourceFileData = o->FResourceFileData;
        FResourceFilename = o->FResourceFilename;
        FResourceAllowSave = o->FResourceAllowSave;
        FAvailabilityStartUTC = o->FAvailabilityStartUTC;
        FAvailabilityStopUTC = o->FAvailabilityStopUTC;
        FSubmissionDeadlineUTC = o->FSubmissionDeadlineUTC;
        FDurationLimit_InMinutes = o->FDurationLimit_InMinutes;
        FUploadFileExtenstions = o->FUploadFileExtenstions;
        FUploadKilobyteLimit = o->FUploadKilobyteLimit;
        FUploadCountLimit = o->FUploadCountLimit;
    }
    RestoreNodeName();
}

// Each item is followed by CR LF, e.g. [".pdf", ".txt"] gives ".pdf\r\n.txt\r\n". An empty list
// gives empty text.
QString TDO_Event_Covid19::ListToText(const QStringList &AList) {
    QString text;
    for (const QString &s : AList) {
        text += s;
        text += QStringLiteral("\r\n");
    }
    return text;
}

// CR, LF and CR LF each end one line. For example, "a\r\nb\n" gives ["a", "b"], while "a\n\nb"
// keeps the empty middle line as ["a", "", "b"].
QStringList TDO_Event_Covid19::TextToList(const QString &AText) {
    QStringList list;
    qsizetype start = 0;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        list << AText.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && AText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line break ends the last entry; it does not start an empty one.
    if (start < n)
        list << AText.mid(start);
    return list;
}

void TDO_Event_Covid19::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    // The file name and the save flag are attributes of the binary child node, not of the event
    // node.
    TXmlNode res = ChildNode_Write_AsBinary(ANode, "resource_filedata", FResourceFileData);
    Attribute_Write_AsString(res, "name", FResourceFilename);
    Attribute_Write_AsBoolean(res, "allow_save", FResourceAllowSave);
    Attribute_Write_AsDateTime(ANode, "availability_start_utc", FAvailabilityStartUTC);
    Attribute_Write_AsDateTime(ANode, "availability_stop_utc", FAvailabilityStopUTC);
    Attribute_Write_AsDateTime(ANode, "submission_deadline_utc", FSubmissionDeadlineUTC);
    Attribute_Write_AsInteger(ANode, "duration_limit_in_minutes", FDurationLimit_InMinutes);
    ChildNode_Write_AsString(ANode, "upload_file_extensions", ListToText(FUploadFileExtenstions));
    Attribute_Write_AsInteger(ANode, "upload_kilobyte_limit", FUploadKilobyteLimit);
    Attribute_Write_AsInteger(ANode, "upload_count_limit", FUploadCountLimit);
}

void TDO_Event_Covid19::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    // The resource block is read only when its node exists. A failed binary read clears the data,
    // but the name and the flag are still read.
    if (TXmlNode res = ANode.child("resource_filedata")) {
        if (!ChildNode_Read_AsBinary(ANode, "resource_filedata", FResourceFileData))
            FResourceFileData.clear();
        FResourceFilename = Attribute_Read_AsString(res, "name", FResourceFilename);
        FResourceAllowSave = Attribute_Read_AsBoolean(res, "allow_save", FResourceAllowSave);
    }
    FAvailabilityStartUTC = Attribute_Read_AsDateTime(ANode, "availability_start_utc", FAvailabilityStartUTC);
    FAvailabilityStopUTC = Attribute_Read_AsDateTime(ANode, "availability_stop_utc", FAvailabilityStopUTC);
    FSubmissionDeadlineUTC =
        Attribute_Read_AsDateTime(ANode, "submission_deadline_utc", FSubmissionDeadlineUTC);
    FDurationLimit_InMinutes =
        Attribute_Read_AsInteger(ANode, "duration_limit_in_minutes", FDurationLimit_InMinutes);
    // The current list is passed through ListToText as the default, so a missing node leaves the
    // list as it was.
    FUploadFileExtenstions = TextToList(
        ChildNode_Read_AsString(ANode, "upload_file_extensions", ListToText(FUploadFileExtenstions)));
    FUploadKilobyteLimit = Attribute_Read_AsInteger(ANode, "upload_kilobyte_limit", FUploadKilobyteLimit);
    FUploadCountLimit = Attribute_Read_AsInteger(ANode, "upload_count_limit", FUploadCountLimit);
}

void TDO_Event_Covid19::Duplicate_ResourceFileData(QIODevice *AStream) {
    // Replaces only the data; the resource file name is left unchanged.
    FResourceFileData = WholeStream(AStream);
}

bool TDO_Event_Covid19::SetResourceFileNameAndData(const QString &AFQFilename) {
    // Both values are cleared first, so a failed read leaves no resource at all. On success only
    // the name part of the path is kept, so a path ending in exam.pdf stores "exam.pdf".
    FResourceFilename.clear();
    FResourceFileData.clear();
    if (!ReadFileBytes(AFQFilename, FResourceFileData))
        return false;
    FResourceFilename = QFileInfo(AFQFilename).fileName();
    return true;
}

bool TDO_Event_Covid19::IsValid() const {
    // Requires a resource name, a positive start and stop, and a stop that is not before the
    // start.
    return !FResourceFilename.isEmpty() && FAvailabilityStartUTC.MSecs() > 0 &&
           FAvailabilityStopUTC.MSecs() > 0 && FAvailabilityStopUTC >= FAvailabilityStartUTC;
}

bool TDO_Event_Covid19::IsAvailable() const {
    // An event with neither date set is always available. Otherwise both ends of the window count
    // as inside it.
    if (FAvailabilityStartUTC.MSecs() == 0 && FAvailabilityStopUTC.MSecs() == 0)
        return true;
    const TDateTime now = TClock::NowUTC();
    return FAvailabilityStartUTC <= now && FAvailabilityStopUTC >= now;
}

// ---------------------------------------------------------------------------------------------------------------
// TDO_Event

TDO_Event::TDO_Event() : TDO_Event(QStringLiteral("event")) {}

// The charge object is created before Initialize runs, so Initialize can reset it.
TDO_Event::TDO_Event(const QString &ANodeName)
    : TDOX_BaseQuenmark(ANodeName), FPaymentCharge(std::make_unique<TzovPayment_Data_ChargeSuccessful>()) {
    TDO_Event::Initialize();
}

TDO_Event::~TDO_Event() = default;

void TDO_Event::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FCreatedUTC = {};
    FID.clear();
    FName.clear();
    FPassword.clear();
    FAccommPIN.clear();
    FCovid19.Initialize();
    FStudents.Initialize();
    if (FPaymentCharge)
        FPaymentCharge->Initialize();
}

void TDO_Event::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Event *>(&AObj)) {
        FCreatedUTC = o->FCreatedUTC;
        FID = o->FID;
        FName = o->FName;
        FPassword = o->FPassword;
        FAccommPIN = o->FAccommPIN;
        FCovid19.Duplicate(o->FCovid19);
        FStudents.Duplicate(o->FStudents);
        FPaymentCharge->Duplicate(*o->FPaymentCharge);
    }
    RestoreNodeName();
}

void TDO_Event::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsDateTime(ANode, "created_utc", FCreatedUTC);
    Attribute_Write_AsString(ANode, "id", FID);
    Attribute_Write_AsString(ANode, "name", FName);
    Attribute_Write_AsString(ANode, "password", FPassword);
    Attribute_Write_AsString(ANode, "accommodation_pin", FAccommPIN);
    ChildNode_AddAndWrite(ANode, &FCovid19);
    ChildNode_AddAndWrite(ANode, &FStudents);
    ChildNode_AddAndWrite(ANode, FPaymentCharge.get());
}

void TDO_Event::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    FCreatedUTC = Attribute_Read_AsDateTime(ANode, "created_utc", FCreatedUTC);
    FID = Attribute_Read_AsString(ANode, "id", FID);
    FName = Attribute_Read_AsString(ANode, "name", FName);
    FPassword = Attribute_Read_AsString(ANode, "password", FPassword);
    FAccommPIN = Attribute_Read_AsString(ANode, "accommodation_pin", FAccommPIN);
    ChildNode_FindAndRead(ANode, &FCovid19);
    ChildNode_FindAndRead(ANode, &FStudents);
    ChildNode_FindAndRead(ANode, FPaymentCharge.get());
}

TDO_Event::TLateCalculationMode TDO_Event::LateCalculationMode() const {
    // A duration limit below one minute means lateness is judged by the availability stop. Any
    // positive limit judges it by the time used.
    return FCovid19.DurationLimit_InMinutes() < 1 ? lcmAFTERAvailabilityStop : lcmLONGERthanDurationLimit;
}

void TDO_Event::SetPaymentChargeFromCoupon(const QString &ACouponCode, const QString &ACouponTransaction) {
    // Clears the whole charge first, so nothing from an earlier payment remains. The ID then
    // reads, for example, "Coupon Code: X; Transaction ID: Y".
    FPaymentCharge->Initialize();
    // A UTC field gets UTC (the charge records of card payments are stamped the same way).
    FPaymentCharge->SetCreatedUTC(TClock::NowUTC());
    FPaymentCharge->SetID(QStringLiteral("Coupon Code: ") + ACouponCode +
                          QStringLiteral("; Transaction ID: ") + ACouponTransaction);
}

TDateTime TDO_Event::CalculateAvailabilityStart(const TDO_Event_StudentEntry *AStudent) const {
    // A student's own start overrides the event's only when it is positive. A null student or an
    // unset start falls back to the event.
    if (AStudent && AStudent->AvailabilityStartUTC().MSecs() > 0)
        return AStudent->AvailabilityStartUTC();
    return FCovid19.AvailabilityStartUTC();
}

TDateTime TDO_Event::CalculateAvailabilityStop(const TDO_Event_StudentEntry *AStudent) const {
    if (AStudent && AStudent->AvailabilityStopUTC().MSecs() > 0)
        return AStudent->AvailabilityStopUTC();
    return FCovid19.AvailabilityStopUTC();
}

TDateTime TDO_Event::CalculateSubmissionDeadline(const TDO_Event_StudentEntry *AStudent) const {
    switch (LateCalculationMode()) {
    case lcmAFTERAvailabilityStop:
        return CalculateAvailabilityStop(AStudent);
    case lcmLONGERthanDurationLimit: {
        // Without students, the event stop is the deadline. With students but no entry given, the
        // event start is returned.
        if (!HasStudents())
            return FCovid19.AvailabilityStopUTC();
        if (!AStudent)
            return FCovid19.AvailabilityStartUTC();
        // The start is the first positive value among the check-out time, the student's start and
        // the event's start. If none is positive, the check-out value is used as it stands.
        TDateTime start = AStudent->CheckedOutUTC();
        if (start.MSecs() <= 0)
            start = AStudent->AvailabilityStartUTC();
        if (start.MSecs() <= 0)
            start = FCovid19.AvailabilityStartUTC();
        if (start.MSecs() <= 0)
            start = AStudent->CheckedOutUTC();
        // Worked case: check-out at 10:00 with a 90-minute duration gives 11:30, and 30 minutes of
        // accommodation then gives 12:00.
        TDateTime deadline = start.AddSeconds(qint64(FCovid19.DurationLimit_InMinutes()) * 60);
        if (AStudent->Accomodation_Time_InMinutes() > 0)
            deadline = deadline.AddSeconds(qint64(AStudent->Accomodation_Time_InMinutes()) * 60);
        return deadline;
    }
    case lcmNone:
        break;
    }
    return {};
}

bool TDO_Event::IsValid() const { return !FID.isEmpty() && !FName.isEmpty() && FCovid19.IsValid(); }

// Rejects empty names, "." and "..", control characters, and the path and wildcard characters, so
// an accepted name can point neither to a parent folder nor into a nested one.
bool TDO_Event::IsSafeStorageName(const QString &AName) {
    if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String(".."))
        return false;
    for (const QChar c : AName) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
            c == u'"' || c == u'<' || c == u'>' || c == u'|')
            return false;
    }
    return true;
}

// Codes read from a reply or a stored file are not normalised; one that could climb out of the store names
// nothing.
QString TDO_Event::RecommendedStorageIdentifier() const { return IsSafeStorageName(FID) ? FID : QString(); }

QString TDO_Event::RecommendedStorageFolder() const {
    const QString id = RecommendedStorageIdentifier();
    // Every storage path is built on this one, so an unsafe ID makes all of them empty.
    return id.isEmpty() ? QString() : id + QDir::separator();
}

QString TDO_Event::RecommendedStorageFilename() const {
    const QString folder = RecommendedStorageFolder();
    // For example, ID "ABC123" gives "ABC123/ABC123.xml", with the platform separator in place of
    // '/'.
    return folder.isEmpty() ? QString() : folder + FID + QStringLiteral(".xml");
}

QString TDO_Event::RecommendedStorageUploadFolder() const {
    const QString folder = RecommendedStorageFolder();
    // For example, ID "ABC123" gives "ABC123/UploadedDocs/".
    return folder.isEmpty() ? QString() : folder + QStringLiteral("UploadedDocs") + QDir::separator();
}

// Trims, removes spaces and upper-cases ASCII letters, so " ab c1 " becomes "ABC1".
QString TDO_Event::NormalizeID(const QString &AID) { return FoldAsciiUpper(RemoveBlanks(TrimText(AID))); }

QString TDO_Event::PrettifyID(const QString &AID) {
    const QString id = NormalizeID(AID);
    QString result;
    result.reserve(id.size() + id.size() / 3 + 1);
    for (qsizetype i = 0; i < id.size(); ++i) {
        result += id.at(i);
        // A space follows every third character, and the trailing one is trimmed: "abcdefgh"
        // becomes "ABC DEF GH", and "ABCDEF" becomes "ABC DEF".
        if ((i + 1) % 3 == 0)
            result += u' ';
    }
    return TrimText(result);
}

QString TDO_Event::GenerateAccommodationPIN() {
    // The PIN guards students' accommodation details: draw it from the system's well-seeded source.
    const quint32 value = QRandomGenerator::system()->bounded(9999u);
    // Zero-padded to four digits, so 42 becomes "0042".
    return QStringLiteral("%1").arg(value, 4, 10, QChar(u'0'));
}

QString TDO_Event::LateCalculationMode_ToString(TLateCalculationMode AMode) {
    switch (AMode) {
    case lcmNone:
        return QStringLiteral("None");
    case lcmAFTERAvailabilityStop:
        return QStringLiteral("AfterAvailabilityStop");
    case lcmLONGERthanDurationLimit:
        return QStringLiteral("LongerThanDurationLimit");
    }
    return {};
}

TDO_Event::TLateCalculationMode TDO_Event::LateCalculationMode_FromString(const QString &AMode) {
    // Matching is by substring with case ignored, so both the written names and shorter forms such
    // as "availabilitystop" are recognised. Anything else gives lcmNone.
    if (AMode.contains(QLatin1String("AvailabilityStop"), Qt::CaseInsensitive))
        return lcmAFTERAvailabilityStop;
    if (AMode.contains(QLatin1String("DurationLimit"), Qt::CaseInsensitive))
        return lcmLONGERthanDurationLimit;
    return lcmNone;
}

QString TDO_Event::Default_AcceptUpload_FileExtenstions() {
    // Returned as CR LF separated text, the same form in which TDO_Event_Covid19 stores its upload
    // extensions.
    static const QStringList KExtensions = {
        QStringLiteral(".pdf"),  QStringLiteral(".rtf"),  QStringLiteral(".txt"),  QStringLiteral(".odt"),
        QStringLiteral(".doc"),  QStringLiteral(".docx"), QStringLiteral(".ods"),  QStringLiteral(".xls"),
        QStringLiteral(".xlsx"), QStringLiteral(".odp"),  QStringLiteral(".pptx"), QStringLiteral(".ppsx")};
    return TDO_Event_Covid19::ListToText(KExtensions);
}
