/*
 * Implements an uploaded answer file record and the request body that adds an action, payment
 * fields and a password to it. Each record resets, copies, writes and reads its own fields after
 * calling its parent's version, so a request's element holds the file's attributes first, then the
 * action, payment and password. The file bytes go in a "filedata" child that also carries the file
 * name. Helpers build display and storage identifiers from the student ID, protected information
 * and copy number, and judge validity and lateness from the stored times.
 */
#include "TDO_UploadedFile.h"

#include "data/TDO_Coupon_Transaction.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

// ---------------------------------------------------------------------------------------------------------------
// TDO_UploadedFile

TDO_UploadedFile::TDO_UploadedFile() : TDO_UploadedFile(QStringLiteral("uploadedfile")) {}

// The charge object is created before Initialize runs, so every instance owns one and the
// accessors can dereference it.
TDO_UploadedFile::TDO_UploadedFile(const QString &ANodeName)
    : TDOX_BaseQuenmark(ANodeName), FPaymentCharge(std::make_unique<TzovPayment_Data_ChargeSuccessful>()) {
    TDO_UploadedFile::Initialize();
}

TDO_UploadedFile::~TDO_UploadedFile() = default;

// The copy number resets to 1, the lowest value the setter allows; the charge object is reset in
// place rather than replaced.
void TDO_UploadedFile::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FCreatedUTC = {};
    FEventID.clear();
    FStudentID.clear();
    FProtectedInfo.clear();
    FCopyNumber = 1;
    FFileData.clear();
    FFilename.clear();
    if (FPaymentCharge)
        FPaymentCharge->Initialize();
    FCheckedOutUTC = {};
    FSubmitDueUTC = {};
}

// When the source is not an uploaded file, only the base part is copied. The charge content is
// copied into this object's own charge, and the element name is restored last so it stays this
// type's.
void TDO_UploadedFile::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_UploadedFile *>(&AObj)) {
        FCreatedUTC = o->FCreatedUTC;
        FEventID = o->FEventID;
        FStudentID = o->FStudentID;
        FProtectedInfo = o->FProtectedInfo;
        FCopyNumber = o->FCopyNumber;
        FFileData = o->FFileData;
        FFilename = o->FFilename;
        FPaymentCharge->Duplicate(*o->FPaymentCharge);
        FCheckedOutUTC = o->FCheckedOutUTC;
        FSubmitDueUTC = o->FSubmitDueUTC;
    }
    RestoreNodeName();
}

// The file name is written as an attribute of the "filedata" child, not of the record's element.
void TDO_UploadedFile::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsDateTime(ANode, "created_utc", FCreatedUTC);
    Attribute_Write_AsString(ANode, "event_id", FEventID);
    Attribute_Write_AsString(ANode, "examinee_id", FStudentID);
    Attribute_Write_AsString(ANode, "protected_info", FProtectedInfo);
    Attribute_Write_AsInteger(ANode, "copy_number", FCopyNumber);
    TXmlNode data = ChildNode_Write_AsBinary(ANode, "filedata", FFileData);
    Attribute_Write_AsString(data, "name", FFilename);
    ChildNode_AddAndWrite(ANode, FPaymentCharge.get());
    Attribute_Write_AsDateTime(ANode, "checked_out_utc", FCheckedOutUTC);
    Attribute_Write_AsDateTime(ANode, "submit_due_utc", FSubmitDueUTC);
}

// Missing attributes keep the current values. The data and name are read only when a "filedata"
// child exists; a child whose bytes cannot be read empties the data but still sets the name.
void TDO_UploadedFile::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    FCreatedUTC = Attribute_Read_AsDateTime(ANode, "created_utc", FCreatedUTC);
    FEventID = Attribute_Read_AsString(ANode, "event_id", FEventID);
    FStudentID = Attribute_Read_AsString(ANode, "examinee_id", FStudentID);
    FProtectedInfo = Attribute_Read_AsString(ANode, "protected_info", FProtectedInfo);
    FCopyNumber = Attribute_Read_AsInteger(ANode, "copy_number", FCopyNumber);
    if (TXmlNode data = ANode.child("filedata")) {
        if (!ChildNode_Read_AsBinary(ANode, "filedata", FFileData))
            FFileData.clear();
        FFilename = Attribute_Read_AsString(data, "name", FFilename);
    }
    ChildNode_FindAndRead(ANode, FPaymentCharge.get());
    FCheckedOutUTC = Attribute_Read_AsDateTime(ANode, "checked_out_utc", FCheckedOutUTC);
    FSubmitDueUTC = Attribute_Read_AsDateTime(ANode, "submit_due_utc", FSubmitDueUTC);
}

void TDO_UploadedFile::Duplicate_FileData(QIODevice *AStream) { FFileData = WholeStream(AStream); }

// Both fields are cleared first so a failed read leaves neither; only the last path part is kept,
// e.g. "C:/exams/answer.pdf" gives "answer.pdf".
bool TDO_UploadedFile::SetFileNameAndData(const QString &AFQFilename) {
    FFilename.clear();
    FFileData.clear();
    if (!ReadFileBytes(AFQFilename, FFileData))
        return false;
    FFilename = QFileInfo(AFQFilename).fileName();
    return true;
}

// Any earlier charge content is wiped first; e.g. code ABC and transaction 77 give the ID "Coupon
// Code: ABC; Transaction ID: 77".
void TDO_UploadedFile::SetPaymentChargeFromCoupon(const QString &ACouponCode,
                                                  const QString &ACouponTransaction) {
    FPaymentCharge->Initialize();
    // A UTC field gets UTC (the charge records of card payments are stamped the same way).
    FPaymentCharge->SetCreatedUTC(TClock::NowUTC());
    FPaymentCharge->SetID(QStringLiteral("Coupon Code: ") + ACouponCode +
                          QStringLiteral("; Transaction ID: ") + ACouponTransaction);
}

// Only copy number 1 leaves out the "-n" suffix.
QString TDO_UploadedFile::FormattedUniqueIdentifier() const {
    if (FCopyNumber == 1)
        return FStudentID + QStringLiteral(" (") + FProtectedInfo + QStringLiteral(")");
    return FStudentID + QStringLiteral(" (") + FProtectedInfo + u'-' + QString::number(FCopyNumber) + u')';
}

// The copy number is always part of the name, even for the first copy; e.g. ID "12/34", info
// "a:b", copy 2 gives "12_34_a_b_2".
QString TDO_UploadedFile::RecommendedStorageIdentifier() const {
    QString id = FStudentID + u'_' + FProtectedInfo + u'_' + QString::number(FCopyNumber);
    // Student texts come from the network: never let them name another folder.
    for (QChar &c : id) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
            c == u'"' || c == u'<' || c == u'>' || c == u'|')
            c = u'_';
    }
    return id;
}

// With AAndHasData false, a record without file bytes passes, as long as the event, student,
// protected information and file name are set.
bool TDO_UploadedFile::IsValid(bool AAndHasData) const {
    return !FEventID.isEmpty() && !FStudentID.isEmpty() && !FProtectedInfo.isEmpty() &&
           !FFilename.isEmpty() && (!AAndHasData || !FFileData.isEmpty());
}

// Integer division drops partial minutes: an upload received 90 seconds after the due time gives
// 1.
int TDO_UploadedFile::MinutesLate() const {
    if (!IsLate())
        return 0;
    return int((FCreatedUTC.MSecs() - FSubmitDueUTC.MSecs()) / 60000);
}

// ---------------------------------------------------------------------------------------------------------------
// TDO_UploadedFile_Request

TDO_UploadedFile_Request::TDO_UploadedFile_Request()
    : TDO_UploadedFile(QStringLiteral("uploadedfile_request")) {
    TDO_UploadedFile_Request::Initialize();
}

TDO_UploadedFile_Request::~TDO_UploadedFile_Request() = default;

void TDO_UploadedFile_Request::Initialize() {
    TDO_UploadedFile::Initialize();
    FAction = ufaNone;
    Payment_Initialize();
    FPassword.clear();
}

void TDO_UploadedFile_Request::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDO_UploadedFile::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_UploadedFile_Request *>(&AObj)) {
        FAction = o->FAction;
        Payment_Duplicate(*o);
        FPassword = o->FPassword;
    }
    RestoreNodeName();
}

// The action and payment attributes follow the file's own; an action of none writes an empty text.
void TDO_UploadedFile_Request::WriteToNode(TXmlNode ANode) const {
    TDO_UploadedFile::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "action", Action_ToString(FAction));
    Payment_WriteToNode(ANode);
    Attribute_Write_AsString(ANode, "password", FPassword);
}

void TDO_UploadedFile_Request::ReadFromNode(TXmlNode ANode) {
    TDO_UploadedFile::ReadFromNode(ANode);
    if (!ANode)
        return;
    // The current action's text is the default, so a missing attribute keeps it; an unknown text
    // becomes none.
    FAction = Action_FromString(Attribute_Read_AsString(ANode, "action", Action_ToString(FAction)));
    Payment_ReadFromNode(ANode);
    FPassword = Attribute_Read_AsString(ANode, "password", FPassword);
}

// A request also needs a client version, a submit or download action and a password; an action of
// none fails.
bool TDO_UploadedFile_Request::IsValid(bool AAndHasData) const {
    return TDO_UploadedFile::IsValid(AAndHasData) && !ClientVersion().isEmpty() &&
           (FAction == ufaSubmit || FAction == ufaDownload) && !FPassword.isEmpty();
}

QString TDO_UploadedFile_Request::Action_ToString(TAction AAction) {
    switch (AAction) {
    case ufaSubmit:
        return QStringLiteral("Submit");
    case ufaDownload:
        return QStringLiteral("Download");
    case ufaNone:
        break;
    }
    return {};
}

// Case is ignored, so "submit" matches; the empty text written for none reads back as none.
TDO_UploadedFile_Request::TAction TDO_UploadedFile_Request::Action_FromString(const QString &AAction) {
    if (AAction.compare(QLatin1String("Submit"), Qt::CaseInsensitive) == 0)
        return ufaSubmit;
    if (AAction.compare(QLatin1String("Download"), Qt::CaseInsensitive) == 0)
        return ufaDownload;
    return ufaNone;
}
