/*
 * Reads, writes, copies and checks the request body sent to the event endpoint, on top of the
 * event part that TDO_Event handles. The action travels as one of the texts in KActionTexts, and
 * IsValid decides per action which event, payment and student fields must be filled. Each of
 * Initialize, Duplicate, WriteToNode and ReadFromNode first calls the TDO_Event version and then
 * handles the payment part and the student and auth fields.
 */
#include "TDO_Event_Request.h"

#include "data/TDO_Coupon_Transaction.h"

#include <iterator>

namespace {
// Indexed by TAction, so the order must match the enum; index 0 (raNone) is empty and is never
// matched when reading.
const char *const KActionTexts[] = {"",
                                    "Create from Covid19",
                                    "Update from Covid19",
                                    "Fetch",
                                    "Fetch for Examinee (exclude resources)",
                                    "Fetch for Examinee (include resources)",
                                    "Fetch with Uploaded List"};
} // namespace

// The element name makes the event part write and read under "event_request". The qualified call
// runs this class's Initialize even though it is called from the constructor.
TDO_Event_Request::TDO_Event_Request() : TDO_Event(QStringLiteral("event_request")) {
    TDO_Event_Request::Initialize();
}

TDO_Event_Request::~TDO_Event_Request() = default;

void TDO_Event_Request::Initialize() {
    TDO_Event::Initialize();
    FAction = raNone;
    Payment_Initialize();
    FStudentID.clear();
    FStudentPassword.clear();
    FStudentProtectedInfo.clear();
    FAuthPassword.clear();
}

void TDO_Event_Request::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    // Copies the event part from any record; the request fields below are copied only when the
    // source is itself a request.
    TDO_Event::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_Event_Request *>(&AObj)) {
        FAction = o->FAction;
        Payment_Duplicate(*o);
        FStudentID = o->FStudentID;
        FStudentPassword = o->FStudentPassword;
        FStudentProtectedInfo = o->FStudentProtectedInfo;
        FAuthPassword = o->FAuthPassword;
    }
    RestoreNodeName();
}

void TDO_Event_Request::WriteToNode(TXmlNode ANode) const {
    TDO_Event::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "action", Action_ToString(FAction));
    Payment_WriteToNode(ANode);
    Attribute_Write_AsString(ANode, "examinee_id", FStudentID);
    Attribute_Write_AsString(ANode, "examinee_password", FStudentPassword);
    Attribute_Write_AsString(ANode, "examinee_protected_info", FStudentProtectedInfo);
    Attribute_Write_AsString(ANode, "auth_password", FAuthPassword);
}

void TDO_Event_Request::ReadFromNode(TXmlNode ANode) {
    TDO_Event::ReadFromNode(ANode);
    if (!ANode)
        return;
    // Attributes that are missing keep the current values. An unknown action text gives raNone.
    FAction = Action_FromString(Attribute_Read_AsString(ANode, "action", Action_ToString(FAction)));
    Payment_ReadFromNode(ANode);
    FStudentID = Attribute_Read_AsString(ANode, "examinee_id", FStudentID);
    FStudentPassword = Attribute_Read_AsString(ANode, "examinee_password", FStudentPassword);
    FStudentProtectedInfo = Attribute_Read_AsString(ANode, "examinee_protected_info", FStudentProtectedInfo);
    FAuthPassword = Attribute_Read_AsString(ANode, "auth_password", FAuthPassword);
}

bool TDO_Event_Request::IsValid() const {
    const bool hasVersion = !ClientVersion().isEmpty();
    switch (FAction) {
    case raNone:
        return false;
    case raCreateFromCovid19: {
        // A create is paid either by card (token and receipt e-mail both set) or by a valid coupon
        // transaction.
        const bool card = !CardToken().isEmpty() && !ReceiptEmail().isEmpty();
        return hasVersion && !Password().isEmpty() && (card || CouponTransaction().IsValid());
    }
    case raUpdateFromCovid19: {
        const TDO_Event_Covid19 &c = Covid19();
        // Both ends of the window must be set, and a stop equal to the start is accepted.
        return hasVersion && !FAuthPassword.isEmpty() && !ID().isEmpty() && !Name().isEmpty() &&
               !Password().isEmpty() && !c.ResourceFilename().isEmpty() && !c.ResourceFileData().isEmpty() &&
               c.AvailabilityStartUTC().MSecs() != 0 && c.AvailabilityStopUTC().MSecs() != 0 &&
               c.AvailabilityStopUTC() >= c.AvailabilityStartUTC() && !c.UploadFileExtenstions().isEmpty() &&
               c.UploadKilobyteLimit() > 0 && c.UploadCountLimit() > 0;
    }
    case raFetch:
    case raFetchWithUploadedList:
        return hasVersion && !ID().isEmpty() && !Password().isEmpty();
    case raFetchForStudent_ExcludeResources:
    case raFetchForStudent_IncludeResources:
        // A student fetch needs only the event ID; the event password is not checked here.
        return hasVersion && !ID().isEmpty();
    }
    // Reached only for a value outside the enum.
    return false;
}

QString TDO_Event_Request::Action_ToString(TAction AAction) {
    const int i = int(AAction);
    // A value outside the table, such as one cast from a bad int, gives an empty text. For example
    // raFetch is 3 and gives "Fetch".
    if (i < 0 || i >= int(std::size(KActionTexts)))
        return {};
    return QString::fromLatin1(KActionTexts[i]);
}

TDO_Event_Request::TAction TDO_Event_Request::Action_FromString(const QString &AAction) {
    // Starts at 1, so an empty or unmatched text maps to raNone; the match ignores letter case.
    for (int i = 1; i < int(std::size(KActionTexts)); ++i) {
        if (AAction.compare(QLatin1String(KActionTexts[i]), Qt::CaseInsensitive) == 0)
            return TAction(i);
    }
    return raNone;
}
