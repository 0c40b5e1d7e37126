/*
 * Posts the event request to "/v1/event" on a new client, then, once the reply is accepted, keeps
 * its version tag and reads the body into the record type the request's action needs. The create,
 * update and plain fetch actions fill a TDO_Event; raFetchWithUploadedList fills a
 * TDO_Event_WithUploadedList. raNone, or any action outside the switch, ends with asNotSupported.
 * FSuccess is set only after a body has been read into its record.
 */
#include "TAgent_Client_Event.h"

#include <QUrl>

TAgent_Client_Event::TAgent_Client_Event(const QString &ABaseURL, const TDO_Event_Request &ARequest,
                                         QObject *AParent)
    : TAgent_Client_Base(ABaseURL, AParent), FRequest(std::make_unique<TDO_Event_Request>(ARequest)) {}

TAgent_Client_Event::~TAgent_Client_Event() = default;

TNetHTTPHeaders TAgent_Client_Event::ActionHeaders() const {
    TNetHTTPHeaders headers = TAgent_Client_Base::ActionHeaders();
    if (!FIfMatch.isEmpty())
        headers.append({"If-Match", FIfMatch});
    // Each ID percent-encoded: an ID may hold a comma (the separator) or any script.
    if (!FConfirmRemoveStarted.isEmpty()) {
        QByteArrayList ids;
        for (const QString &id : FConfirmRemoveStarted)
            ids.append(QUrl::toPercentEncoding(id));
        // IDs "a,b" and "c" go out as "a%2Cb,c", so only the joining commas separate IDs.
        headers.append({"X-Confirm-Remove-Started", ids.join(',')});
    }
    return headers;
}

void TAgent_Client_Event::Execute() {
    auto client = NewClient();
    TNetHTTPResponse response;
    if (!PostRecord(*client, QStringLiteral("/v1/event"), *FRequest, response) || !AcceptReply())
        return;
    // Taken before the body is read, so it is kept even when the body then proves unreadable.
    FETag = response.ETag();
    switch (FRequest->Action()) {
    case TDO_Event_Request::raCreateFromCovid19:
    case TDO_Event_Request::raUpdateFromCovid19:
    case TDO_Event_Request::raFetch:
    case TDO_Event_Request::raFetchForStudent_ExcludeResources:
    case TDO_Event_Request::raFetchForStudent_IncludeResources: {
        auto event = std::make_unique<TDO_Event>();
        // Moved into FEvent only after it was read, so Event() stays null for an unreadable reply.
        if (!LoadReply(*event, response.Body)) {
            SetStatus_Unreadable(event->NodeName_OnCreate());
            return;
        }
        FEvent = std::move(event);
        FSuccess = true;
        return;
    }
    case TDO_Event_Request::raFetchWithUploadedList: {
        auto event = std::make_unique<TDO_Event_WithUploadedList>();
        if (!LoadReply(*event, response.Body)) {
            SetStatus_Unreadable(event->NodeName_OnCreate());
            return;
        }
        FEventUL = std::move(event);
        FSuccess = true;
        return;
    }
    case TDO_Event_Request::raNone:
        break;
    }
    // raNone, and any action the switch does not list, ends here.
    SetStatus(asNotSupported, Text_NotSupported());
}
