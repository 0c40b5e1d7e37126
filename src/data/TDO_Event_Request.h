// Body sent to the event endpoint: create, update or fetch an event.
#pragma once

#include "data/TDO_Event.h"
#include "data/TDO_Request_Payment.h"

class TDO_Event_Request : public TDO_Event, public TDO_Request_Payment {
public:
    enum TAction {
        raNone,
        raCreateFromCovid19,
        raUpdateFromCovid19,
        raFetch,
        raFetchForStudent_ExcludeResources,
        raFetchForStudent_IncludeResources,
        raFetchWithUploadedList
    };

    TDO_Event_Request();
    TDOX_COPY_BY_DUPLICATE(TDO_Event_Request)
    // Built from an existing event: the event part is copied, the request fields start empty.
    TDOX_FROM_ANY_RECORD(TDO_Event_Request)
    ~TDO_Event_Request() override;

    void Initialize() override;
    void Duplicate(const TDOX_Base &AObj) override;
    void WriteToNode(TXmlNode ANode) const override;
    void ReadFromNode(TXmlNode ANode) override;

    TAction Action() const { return FAction; }
    void SetAction(TAction AValue) { FAction = AValue; }
    const QString &StudentID() const { return FStudentID; }
    void SetStudentID(const QString &AValue) { FStudentID = TrimText(AValue); }
    const QString &StudentPassword() const { return FStudentPassword; }
    void SetStudentPassword(const QString &AValue) { FStudentPassword = TrimText(AValue); }
    const QString &StudentProtectedInfo() const { return FStudentProtectedInfo; }
    void SetStudentProtectedInfo(const QString &AValue) { FStudentProtectedInfo = TrimText(AValue); }
    const QString &AuthPassword() const { return FAuthPassword; }
    void SetAuthPassword(const QString &AValue) { FAuthPassword = TrimText(AValue); }

    // Whether the request carries what its action needs; the record itself never refuses one.
    bool IsValid() const;

    static QString Action_ToString(TAction AAction);
    static TAction Action_FromString(const QString &AAction);

private:
    TAction FAction = raNone;
    QString FStudentID;
    QString FStudentPassword;
    QString FStudentProtectedInfo;
    QString FAuthPassword;
};
