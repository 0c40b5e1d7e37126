/*
 * Extends an event with its uploaded files and two student lists: those who have uploaded and
 * those without an upload. All three are owned through unique_ptr. They are written and read as
 * child elements under "event_with_uploaded_list", and each is sorted right after it is read.
 * BuildUploadsFromDisk fills the uploads from the event's upload folder and then splits the
 * event's own Students() entries into the two lists by matching student IDs against the uploads.
 * Lookups are linear scans with case-insensitive IDs.
 */
#include "TDO_Event_WithUploadedList.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace {

// Returns the first entry whose ID matches, ignoring case, or -1 when none matches.
int FindStudentIndex(const TDO_Event_StudentEntries &AEntries, const QString &AStudentID) {
    for (size_t i = 0; i < AEntries.size(); ++i) {
        if (AEntries[i]->ID().compare(AStudentID, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Takes ownership; a null entry is refused with -1, otherwise the new entry's index is returned.
int AddStudent(TDO_Event_StudentEntries &AEntries, std::unique_ptr<TDO_Event_StudentEntry> AEntry) {
    if (!AEntry)
        return -1;
    AEntries.push_back(std::move(AEntry));
    return int(AEntries.size()) - 1;
}

} // namespace

TDO_Event_WithUploadedList::TDO_Event_WithUploadedList()
    : TDO_Event(QStringLiteral("event_with_uploaded_list")) {
    TDO_Event_WithUploadedList::Initialize();
}

void TDO_Event_WithUploadedList::Initialize() {
    TDO_Event::Initialize();
    FUploads.clear();
    FStudents_WhoHaveUploaded.clear();
    FStudents_WithoutAnUpload.clear();
}

void TDO_Event_WithUploadedList::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDO_Event::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Event_WithUploadedList *>(&AObj)) {
        // Each upload is cloned, so the two records never share an upload object.
        FUploads.reserve(o->FUploads.size());
        for (const auto &u : o->FUploads)
            FUploads.push_back(u->Clone());
        TDO_Event_StudentList::CopyEntries(o->FStudents_WhoHaveUploaded, FStudents_WhoHaveUploaded);
        TDO_Event_StudentList::CopyEntries(o->FStudents_WithoutAnUpload, FStudents_WithoutAnUpload);
    }
    RestoreNodeName();
}

void TDO_Event_WithUploadedList::WriteToNode(TXmlNode ANode) const {
    TDO_Event::WriteToNode(ANode);
    if (!ANode)
        return;
    // The "uploads" element is written even when there are no uploads.
    TXmlNode uploads = ANode.append_child("uploads");
    for (const auto &u : FUploads)
        ChildNode_AddAndWrite(uploads, u.get());
    TDO_Event_StudentList::WriteEntries(ANode.append_child("students_who_have_uploaded"),
                                        FStudents_WhoHaveUploaded);
    TDO_Event_StudentList::WriteEntries(ANode.append_child("students_without_an_upload"),
                                        FStudents_WithoutAnUpload);
}

void TDO_Event_WithUploadedList::ReadFromNode(TXmlNode ANode) {
    TDO_Event::ReadFromNode(ANode);
    if (!ANode)
        return;
    if (TXmlNode uploads = ANode.child("uploads")) {
        static const char *const KUpload = "uploadedfile";
        // Counts the matching children first so the vector is allocated once. Only "uploadedfile"
        // children are read; any other child is skipped.
        size_t count = 0;
        for (TXmlNode n = uploads.child(KUpload); n; n = n.next_sibling(KUpload))
            ++count;
        FUploads.reserve(count);
        for (TXmlNode n = uploads.child(KUpload); n; n = n.next_sibling(KUpload)) {
            auto upload = std::make_unique<TDO_UploadedFile>();
            upload->ReadFromNode(n);
            FUploads.push_back(std::move(upload));
        }
        Uploads_Sort();
    }
    TDO_Event_StudentList::ReadEntries(ANode.child("students_who_have_uploaded"), FStudents_WhoHaveUploaded);
    Students_WhoHaveUploaded_Sort();
    TDO_Event_StudentList::ReadEntries(ANode.child("students_without_an_upload"), FStudents_WithoutAnUpload);
    Students_WithoutAnUpload_Sort();
}

int TDO_Event_WithUploadedList::Upload_FindIndex_ByStudentIDandProtectedInfo(
    const QString &AStudentID, const QString &AProtectedInfo) const {
    // The first upload whose student ID and protected info both match, each compared ignoring
    // case.
    for (size_t i = 0; i < FUploads.size(); ++i) {
        const TDO_UploadedFile &u = *FUploads[i];
        if (u.StudentID().compare(AStudentID, Qt::CaseInsensitive) == 0 &&
            u.ProtectedInfo().compare(AProtectedInfo, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

TDO_UploadedFile *TDO_Event_WithUploadedList::Upload_FindEntry_ByStudentIDandProtectedInfo(
    const QString &AStudentID, const QString &AProtectedInfo) const {
    const int i = Upload_FindIndex_ByStudentIDandProtectedInfo(AStudentID, AProtectedInfo);
    return i < 0 ? nullptr : FUploads[size_t(i)].get();
}

int TDO_Event_WithUploadedList::Upload_FindIndex_ByStudentIDONLY(const QString &AStudentID) const {
    for (size_t i = 0; i < FUploads.size(); ++i) {
        if (FUploads[i]->StudentID().compare(AStudentID, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int TDO_Event_WithUploadedList::Upload_AddEntry(std::unique_ptr<TDO_UploadedFile> AEntry) {
    if (!AEntry)
        return -1;
    FUploads.push_back(std::move(AEntry));
    return int(FUploads.size()) - 1;
}

// Orders uploads by student ID, then protected info (both with a to z folded), then creation time,
// oldest first. For example, "b", "A" created at 5 and "a" created at 2 end as "a"(2), "A"(5),
// "b". std::sort is not stable, so uploads equal in all three keys end in no particular order.
void TDO_Event_WithUploadedList::Uploads_Sort() {
    if (FUploads.size() < 2)
        return;
    struct TItem {
        QString StudentID;
        QString ProtectedInfo;
        qint64 Created;
        TDO_UploadedFile *Upload;
    };
    // The folded keys are built once per upload, not again in every comparison.
    std::vector<TItem> items;
    items.reserve(FUploads.size());
    for (auto &u : FUploads)
        items.push_back({FoldAsciiUpper(u->StudentID()), FoldAsciiUpper(u->ProtectedInfo()),
                         u->CreatedUTC().MSecs(), u.get()});
    std::sort(items.begin(), items.end(), [](const TItem &L, const TItem &R) {
        if (const int c = L.StudentID.compare(R.StudentID); c != 0)
            return c < 0;
        if (const int c = L.ProtectedInfo.compare(R.ProtectedInfo); c != 0)
            return c < 0;
        return L.Created < R.Created;
    });
    // Ownership is released without deleting and then handed back in sorted order. Every pointer
    // in items came from FUploads, so each upload ends owned exactly once and the count is
    // unchanged.
    for (auto &p : FUploads)
        p.release();
    for (size_t i = 0; i < items.size(); ++i)
        FUploads[i].reset(items[i].Upload);
}

int TDO_Event_WithUploadedList::Students_WhoHaveUploaded_FindIndex_ByID(const QString &AStudentID) const {
    return FindStudentIndex(FStudents_WhoHaveUploaded, AStudentID);
}
TDO_Event_StudentEntry *
TDO_Event_WithUploadedList::Students_WhoHaveUploaded_FindEntry_ByID(const QString &AStudentID) const {
    const int i = Students_WhoHaveUploaded_FindIndex_ByID(AStudentID);
    return i < 0 ? nullptr : FStudents_WhoHaveUploaded[size_t(i)].get();
}
int TDO_Event_WithUploadedList::Students_WhoHaveUploaded_AddEntry(
    std::unique_ptr<TDO_Event_StudentEntry> AEntry) {
    return AddStudent(FStudents_WhoHaveUploaded, std::move(AEntry));
}
void TDO_Event_WithUploadedList::Students_WhoHaveUploaded_Sort() {
    TDO_Event_StudentList::SortEntries_ByIDText(FStudents_WhoHaveUploaded);
}

int TDO_Event_WithUploadedList::Students_WithoutAnUpload_FindIndex_ByID(const QString &AStudentID) const {
    return FindStudentIndex(FStudents_WithoutAnUpload, AStudentID);
}
TDO_Event_StudentEntry *
TDO_Event_WithUploadedList::Students_WithoutAnUpload_FindEntry_ByID(const QString &AStudentID) const {
    const int i = Students_WithoutAnUpload_FindIndex_ByID(AStudentID);
    return i < 0 ? nullptr : FStudents_WithoutAnUpload[size_t(i)].get();
}
int TDO_Event_WithUploadedList::Students_WithoutAnUpload_AddEntry(
    std::unique_ptr<TDO_Event_StudentEntry> AEntry) {
    return AddStudent(FStudents_WithoutAnUpload, std::move(AEntry));
}
void TDO_Event_WithUploadedList::Students_WithoutAnUpload_Sort() {
    TDO_Event_StudentList::SortEntries_ByIDText(FStudents_WithoutAnUpload);
}

void TDO_Event_WithUploadedList::BuildUploadsFromDisk(const QString &AServerEventDataFolder,
                                                      const QString &AStartCode) {
    QString folder = AServerEventDataFolder;
    // Adds a separator only when the folder does not already end in one.
    if (!folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    const QString uploadSub = RecommendedStorageUploadFolder();
    // Nothing is loaded when no folder is given, the folder does not exist, or the event cannot
    // name an upload subfolder. The split into the two student lists below still runs.
    if (!AServerEventDataFolder.isEmpty() && QDir(folder).exists() && !uploadSub.isEmpty()) {
        const QDir uploadDir(folder + uploadSub);
        if (uploadDir.exists()) {
            // Only *.xml files are listed, hidden ones included, in name order.
            const QStringList files =
                uploadDir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden, QDir::Name);
            FUploads.reserve(FUploads.size() + size_t(files.size()));
            for (const QString &name : files) {
                auto upload = std::make_unique<TDO_UploadedFile>();
                // A file that fails to load is skipped and the rest are still read.
                if (!upload->LoadFrom_File(uploadDir.filePath(name), AStartCode))
                    continue;
                // Only the upload's record is kept; its file content is dropped.
                upload->SetFileData(QByteArray());
                FUploads.push_back(std::move(upload));
            }
        }
    }
    // One pass over the uploads instead of a search per student: the split stays linear for large classes.
    QSet<QString> uploaded;
    uploaded.reserve(qsizetype(FUploads.size()));
    for (const auto &u : FUploads)
        uploaded.insert(u->StudentID().toCaseFolded());
    const TDO_Event_StudentEntries &students = Students().Entries();
    // Students keep the order of Students() and are appended as clones; the two lists are not
    // cleared or sorted here.
    for (const auto &s : students) {
        if (uploaded.contains(s->ID().toCaseFolded()))
            FStudents_WhoHaveUploaded.push_back(s->Clone());
        else
            FStudents_WithoutAnUpload.push_back(s->Clone());
    }
}
