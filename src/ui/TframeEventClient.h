// The student's event page: identify the event and oneself, get the question, upload the answer.
#pragma once

#include "data/TDO_Event.h"
#include "net/TAgent_Client_Base.h"
#include "ui/TfrmDocumentViewer.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLayout;
class QLineEdit;
class QPushButton;
class QTimer;
class TBusyIndicator;
class TTransferProgress;
class TButtonBacking;
class TDO_ClientConfig;
class TDO_Event_Request;
class TFlow_Upload;

// A short help text next to a field; a click closes it, and it closes by itself after a few seconds.
class TEventClientHelpPopup : public QLabel {
    Q_OBJECT
public:
    static constexpr int LifetimeMSecs = 5000;
    TEventClientHelpPopup(const QString &AText, QWidget *AAnchor);

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
};

// Requests run on agents (at most one at a time); their completions come back on the UI thread. The
// frame owns the question viewer windows it opens.
class TframeEventClient : public QWidget {
    Q_OBJECT
public:
    enum TViewState { vsEntry, vsWaiting, vsClosed, vsOpen };

    // Largest answer file the view ever sends: the largest limit an event may set. The event's own limit is
    // checked too.
    static constexpr qint64 MaxAnswerFileBytes =
        qint64(TDO_Event_Covid19::MaxUploadKilobyteLimit) * TDO_Event_Covid19::BytesPerUploadKilobyte;
    // The limit checked before sending: the smaller of MaxAnswerFileBytes and the event's own limit (the
    // one the service enforces, with the same kilobyte).
    static qint64 AnswerFileLimit(const TDO_Event &AEvent);
    // The red label's text for a file of AFileBytes over ALimitBytes: the limit and the file's own size.
    static QString AnswerFileTooLargeText(qint64 ALimitBytes, qint64 AFileBytes);

    explicit TframeEventClient(QWidget *AParent = nullptr);
    ~TframeEventClient() override;

    // Stores the configuration (borrowed; it must outlive the frame), enters the entry state, shows the
    // frame.
    void Perform(TDO_ClientConfig &AClientConfig);
    void SetBusy(bool ABusy);
    bool IsBusy() const;
    // The question document is held and a viewer window of this frame is open.
    bool IsDocumentViewerOpen() const;

    TViewState ViewState() const { return FViewState; }
    // An event fetched for this student is held (cleared by a failed fetch and by the entry state).
    bool IsEventHeld() const { return !FEvent.ID().isEmpty(); }
    bool IsQuestionDocumentHeld() const;
    const TDO_Event &Event() const { return FEvent; }
    QString StudentID() const { return FStudentID; }
    QString StudentPassword() const { return FStudentPassword; }
    QString StudentProtectedInfo() const { return FStudentProtectedInfo; }
    TfrmDocumentViewer *DocumentViewer() const { return FViewer; }

    // Handlers, public so that the frame can be driven directly.
    void btnEnterClick();
    void btnGetQuestionClick();
    void btnBrowseAnswerFileClick();
    void btnUploadAnswerClick();
    void btnHelpStudentIDClick();
    void btnHelpProtectedInfoClick();
    // Abandons the running fetch or answer-file read; the view stays as it was before the request.
    void btnCancelRequestClick();
    // After "NOT submitted": sends the same answer again under the same key.
    void btnTryAgainClick();

    // An answer was sent and the service has not confirmed nor refused it yet: closing now would leave the
    // student not knowing.
    bool IsAnswerUnconfirmed() const;
    TFlow_Upload *UploadFlow() const { return FUploadFlow; }
    static QString Text_CloseUnconfirmed();

    static QString Text_HelpStudentID();
    static QString Text_HelpProtectedInfo();
    // "dd mmm hh:nn" in local time with the user's month names and the zone ("18 Dec 13:30 CET"), the
    // year added when not this year; empty when not set.
    static QString LocalTimeText(TDateTime AValueUTC);
    // The moment by which the answer is due, when the event fixes one; not set otherwise.
    static TDateTime DueUTC(const TDO_Event &AEvent);
    // What "Answer DUE" shows for the event.
    static QString AnswerDueText(const TDO_Event &AEvent);
    // The state an event is in at TClock::NowUTC().
    static TViewState StateOf(const TDO_Event &AEvent);

signals:
    // A request's completion has been handled (messages, prompts and receipts included).
    void RequestFinished();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildControls();
    // The three identification fields with their help buttons and "Enter".
    QLayout *BuildEntry();
    // The fetched event's name and times.
    QWidget *BuildDetails();
    // "Answer file" with its field and "..." button.
    QWidget *BuildAnswerRow();
    // "Get Question" and "Upload Answer" on their backings, the instruction line and the busy indicator.
    void BuildActions();
    void ConnectControls();
    void EnterState(TViewState AState);
    // After a failed fetch no event is held: nothing may be fetched or uploaded on its behalf.
    void HideEventActions();
    void UpdateEnterButton();
    void FieldChanged();
    void AnswerFileChanged();
    void ResetAnswerFileLabel();
    bool CheckAnswerFile(bool ASizeTest);
    void SetAnswerFileTooLarge(qint64 AFileBytes);
    void UpdateTimeLeft();

    void CancelRequest();
    void StartRequest(TAgent_Client_Base *AAgent);
    void SendFetch(const TDO_Event_Request &ARequest);
    void EventCompleted(TAgent_Client_Base *ASender);
    void UploadSettled();
    // What a background read of the answer file found; Serial tells a stale read from the current one.
    struct TAnswerFileRead {
        quint64 Serial = 0;
        QString Path;
        QByteArray Data;
        // SHA-256 (hex) of Data, the very buffer that is sent.
        QString Sha256;
        qint64 FileSize = 0;
        bool OK = false;
        bool TooLarge = false;
    };
    // Runs on a pool thread: reads at most one byte beyond the limit, touching nothing of the frame.
    static TAnswerFileRead ReadAnswerFile(quint64 ASerial, const QString &APath, qint64 ALimit);
    void AnswerFileRead(const TAnswerFileRead &ARead);
    void OpenQuestion();
    void ShowHelp(QWidget *AAnchor, const QString &AText);
    QString FilterTyped(QObject *AField, const QString &AText) const;

    TDO_ClientConfig *FClientConfig = nullptr;
    TDO_Event FEvent;
    QString FStudentID;
    QString FStudentPassword;
    QString FStudentProtectedInfo;
    bool FUpdatingUI = false;
    QPointer<TAgent_Client_Base> FAgent;
    // The answer upload in progress or last settled; its Try again keeps file and key.
    TFlow_Upload *FUploadFlow = nullptr;
    TViewState FViewState = vsEntry;
    // Answer files are read off the UI thread; a result whose serial is stale is dropped.
    quint64 FReadSerial = 0;
    bool FReading = false;
    // Owned by the frame, so a read's completion can never reach a destroyed frame.
    QFutureWatcher<TAnswerFileRead> *FReadWatcher = nullptr;
    QPointer<TfrmDocumentViewer> FViewer;
    // Which event's question the viewer shows, so another event's "Get Question" never shows the old one.
    QString FViewerEventID;
    // The SHA-256 of the answer being sent, for the receipt.
    QString FSentSha256;
    QTimer *FTimeLeftTimer = nullptr;
    QPointer<TEventClientHelpPopup> FHelp;

    QLineEdit *FEventCode = nullptr;
    QLineEdit *FStudentIDEdit = nullptr;
    QLineEdit *FProtectedInfo = nullptr;
    QPushButton *FHelpStudentID = nullptr;
    QPushButton *FHelpProtectedInfo = nullptr;
    QPushButton *FEnter = nullptr;
    QWidget *FDetails = nullptr;
    QLabel *FEventName = nullptr;
    QLabel *FQuestionOpen = nullptr;
    QLabel *FQuestionClose = nullptr;
    QLabel *FAnswerDue = nullptr;
    QLabel *FTimeLeft = nullptr;
    QLabel *FUploadLimits = nullptr;
    QLabel *FInstruction = nullptr;
    QPushButton *FGetQuestion = nullptr;
    TButtonBacking *FGetQuestionBacking = nullptr;
    QWidget *FAnswerRow = nullptr;
    QLabel *FAnswerFileLabel = nullptr;
    QLineEdit *FAnswerFile = nullptr;
    QPushButton *FBrowseAnswerFile = nullptr;
    QPushButton *FUploadAnswer = nullptr;
    TButtonBacking *FUploadAnswerBacking = nullptr;
    QPushButton *FTryAgain = nullptr;
    TBusyIndicator *FBusy = nullptr;
    QWidget *FBusyRow = nullptr;
    QLabel *FBusyText = nullptr;
    // The answer's bytes on their way while it uploads.
    TTransferProgress *FTransfer = nullptr;
    QPushButton *FCancelRequest = nullptr;
};
