// Creates a new event (with its fee paid) or views and changes an existing one.
#pragma once

#include "ui/TInstructorModes.h"
#include "util/TDateTime.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QVBoxLayout;
class TAgent_Client_Base;
class TBrandingStrip;
class TBusyIndicator;
class TDO_ClientConfig;
class TDO_Event;
class TDO_Event_Request;
class TFlow_EventSave;
class TframeEventStudents;
class TShowHideButton;
class TTransferProgress;
class TzovPayment_Data_PaymentRequirements;

// Every control writes straight into the dialog's own copy of the event. Create mode fetches the fee
// configuration when it opens and has the fee paid (card token or coupon transaction) before it sends the
// request; the service settles the payment when it creates the event.
class TdlgEventAddEdit : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEventAddEdit(QWidget *AParent = nullptr);
    ~TdlgEventAddEdit() override;

    // Runs the dialog modally; AEvent null means create mode. True when it closed after a successful create
    // or update.
    // AETag: the version tag of the fetch AEvent came from; an update sends it back, so a change stored
    // elsewhere meanwhile is refused instead of undone. AEvent may be a TDO_Event_WithUploadedList, which
    // tells which students have uploaded.
    bool Execute(TDO_ClientConfig &AClientConfig, const TDO_Event *AEvent, const QByteArray &AETag = {});
    // The part of Execute before the dialog shows (tests show it with open()); in create mode the fee
    // request starts here.
    void Prepare(TDO_ClientConfig &AClientConfig, const TDO_Event *AEvent, const QByteArray &AETag = {});

    TOperationMode Operation() const { return FOperation; }
    TAccommMode AccommMode() const { return FAccommMode; }
    // The event being edited (the created one after a successful create).
    const TDO_Event &Event() const { return *FEvent; }
    TDO_Event &Event() { return *FEvent; }
    TframeEventStudents *Students() const { return frmStudents; }
    const TzovPayment_Data_PaymentRequirements &PaymentReqs() const { return *FPaymentReqs; }
    bool IsBusy() const;
    // Bytes sent while a create or update carries a large question; hidden otherwise.
    TTransferProgress *TransferProgress() const { return pnlTransfer; }
    // A question larger than this shows the bytes moving while it is sent.
    static constexpr qint64 ProgressFromBytes = 1024 * 1024;
    // The issue line's text; empty when it is hidden.
    QString IssueText() const;
    // True while the event differs from what was loaded or last sent.
    bool IsModified() const;
    // True from the press of the main button until the service's answer settles it: the event may be
    // stored (and a create paid) without the dialog knowing. Pressing the main button then sends the very
    // same request again.
    bool IsUnconfirmed() const;
    TFlow_EventSave *SaveFlow() const { return FSave; }

    // Runs the checks, marks the labels and sets the main button; true when the event may be sent.
    bool Validate();

    // The version tag the next update sends in If-Match.
    QByteArray ETag() const { return FETag; }

    static QString Text_DiscardQuestion();
    static QString Text_Unconfirmed(TOperationMode AOperation);
    static QString Text_CloseUnconfirmedQuestion(TOperationMode AOperation);
    static QString Text_ChangedElsewhere();
    static QString Text_QuestionUnreadable();
    static QString Text_ReloadQuestion();
    static QString Text_RemoveStartedQuestion(const QStringList &AStudentIDs);

public slots:
    void btnMainClick();
    void btnResourceClick();
    void ShowInformation();

signals:
    // After the fee request, once the dialog has dealt with its outcome.
    void FeeRequestFinished(bool ASuccess);
    // After every create or update request that was not abandoned, once the dialog has dealt with it.
    void RequestFinished(bool ASuccess);
    // After the fetch that reloads the event when an update was refused as stale.
    void ReloadFinished(bool ASuccess);

public:
    // Ends the dialog. Without a successful send, unsaved changes are only dropped after a Yes; a request
    // still running is abandoned first, so its completion never arrives.
    void done(int AResult) override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildControls();
    QWidget *BuildHeader();
    QWidget *BuildEventArea();
    QWidget *BuildTimingArea();
    QWidget *BuildResourceArea();
    QWidget *BuildStudentArea();

    void WriteControls();
    void WriteDateTime(TDateTime AUTC, QDateEdit *ADate, QTimeEdit *ATime);
    void WriteDuration();
    void SetDurationListsEnabled(bool AEnabled);
    void SetBusy(bool ABusy);
    void AbandonRequest();
    void MarkSaved();

    void NameChanged();
    void PasswordChanged();
    void OpenChanged();
    void CloseChanged();
    void DurationCheckChanged();
    void DurationListChanged();
    void AllowSaveChanged();
    void UploadLimitsChanged();
    void WriteUploadLimits();

    void StartFeeRequest();
    void FeeCompleted(TAgent_Client_Base *ASender);
    // The payment step of a create; false when it was cancelled or refused.
    bool Pay(TDO_Event_Request &ARequest);
    void Send(const TDO_Event_Request &ARequest);
    void SaveSettled();
    // Started or uploaded students (as the dialog knows them) the edited list leaves out.
    QStringList RemovedStartedStudents() const;
    // Students of the loaded event the edited list leaves out.
    QStringList RemovedStudents() const;
    void StartReload();
    void ReloadCompleted(TAgent_Client_Base *ASender);

    TDO_ClientConfig *FClientConfig = nullptr;
    std::unique_ptr<TzovPayment_Data_PaymentRequirements> FPaymentReqs;
    TAccommMode FAccommMode = amHide;
    TOperationMode FOperation = omAdd;
    std::unique_ptr<TDO_Event> FEvent;
    QString FAuthPassword;
    QPointer<TAgent_Client_Base> FAgent;
    TFlow_EventSave *FSave = nullptr;
    bool FUpdatingUI = false;
    bool FSucceeded = false;
    // The event as loaded, to tell whether closing loses anything.
    std::unique_ptr<TDO_Event> FSavedEvent;
    // The version the event on screen was fetched or last stored as.
    QByteArray FETag;
    // Students with an upload, when the dialog was opened from the list with uploads.
    QStringList FUploadedIDs;
    // Students the user agreed to remove although they started; sent with the update.
    QStringList FConfirmedRemovals;

    TBrandingStrip *rectBrand = nullptr;
    QLabel *lblCaption = nullptr;
    QWidget *pnlEvent = nullptr;
    QLabel *lblID = nullptr;
    QLineEdit *txtID = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *txtPassword = nullptr;
    TShowHideButton *btnPasswordShowHide = nullptr;
    QGroupBox *grpTiming = nullptr;
    QLabel *lblOpen = nullptr;
    QDateEdit *dtpOpenDate = nullptr;
    QTimeEdit *dtpOpenTime = nullptr;
    QLabel *lblClose = nullptr;
    QDateEdit *dtpCloseDate = nullptr;
    QTimeEdit *dtpCloseTime = nullptr;
    QCheckBox *chkDurationLimit = nullptr;
    QLabel *lblDays = nullptr;
    QComboBox *cboDays = nullptr;
    QLabel *lblHours = nullptr;
    QComboBox *cboHours = nullptr;
    QLabel *lblMinutes = nullptr;
    QComboBox *cboMinutes = nullptr;
    QLabel *lblIssue = nullptr;
    QLabel *lblInformation = nullptr;
    QGroupBox *grpResources = nullptr;
    QLabel *lblResource = nullptr;
    QLineEdit *txtResource = nullptr;
    QPushButton *btnResource = nullptr;
    QCheckBox *chkAllowSave = nullptr;
    QLabel *lblUploadSize = nullptr;
    QSpinBox *spnUploadSize = nullptr;
    QLabel *lblUploadCount = nullptr;
    QSpinBox *spnUploadCount = nullptr;
    QLabel *lblUploadTypes = nullptr;
    QComboBox *cboUploadTypes = nullptr;
    QGroupBox *grpStudents = nullptr;
    TframeEventStudents *frmStudents = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnMain = nullptr;
    TBusyIndicator *aniBusy = nullptr;
    TTransferProgress *pnlTransfer = nullptr;
};
