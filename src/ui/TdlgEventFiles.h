// "Download Files": who has submitted what for one event, and the download of the ticked answer files.
#pragma once

#include "util/TDateTime.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QAction;
class QLabel;
class QMenu;
struct TGridExportTable;
class QProgressBar;
class QPushButton;
class QTableView;
class TAgent_Client_Base;
class TFlow_Download;
class TAgent_Client_Event;
class TBrandingStrip;
class TElidedLabel;
class TBusyIndicator;
class TCheckHeaderView;
class TDO_ClientConfig;
class TDO_Event_WithUploadedList;
class TTransferProgress;
class TEventFilesModel;

// Usage: TdlgEventFiles dlg(this); dlg.Execute(config, event);
// The configuration is borrowed for the run; the dialog works on its own copy of the event. At most one agent
// (a refresh or a download) runs at a time; closing or destroying the dialog abandons it.
class TdlgEventFiles : public QDialog {
    Q_OBJECT
public:
    enum TAccommMode { amHide, amShow };

    explicit TdlgEventFiles(QWidget *AParent = nullptr);
    ~TdlgEventFiles() override;

    // Copies AEvent, fills the dialog and runs it modally.
    int Execute(const TDO_ClientConfig &AClientConfig, const TDO_Event_WithUploadedList &AEvent);
    // The first half of Execute, without running the dialog (tests and screenshots show it with open()).
    void Prepare(const TDO_ClientConfig &AClientConfig, const TDO_Event_WithUploadedList &AEvent);

    const TDO_Event_WithUploadedList &Event() const { return *FEvent; }
    TEventFilesModel &Model() const { return *FModel; }
    TAccommMode AccommMode() const { return FAccommMode; }
    bool IsBusy() const;
    // When the list on screen was fetched from the service.
    TDateTime ListFetchedUTC() const { return FListFetchedUTC; }
    // Rebuilds the columns for AMode; the PIN is actShowAccommExecute's to check. The same mode does nothing.
    void SetAccommMode(TAccommMode AMode);
    // The grid's right-click menu as it would open now.
    QMenu *ContextMenu();

    // The grid as exported: every column but the tick column, the title row and every row.
    TGridExportTable ExportTable() const;
    // Writes the export to AFilename; the extension picks the format. False with AError.
    bool ExportTo(const QString &AFilename, QString &AError) const;
    // "Tavix <event code> Files yyyyMMdd-HHmm", from the program's clock.
    QString ProposedExportName() const;

public slots:
    void actRefreshExecute();
    void actCheckAllExecute();
    void actCheckOnTimeExecute();
    void actCheckLateExecute();
    void actCheckUnstartedExecute();
    void actUncheckAllExecute();
    void actShowAccommExecute();
    void actHideAccommExecute();
    void actExportExecute();
    void actStudentStatusExecute();
    void btnDownloadClick();

signals:
    // After a refresh or a download has been dealt with (message shown, list replaced).
    void RefreshFinished(bool ASuccess);
    void DownloadFinished();

public:
    void done(int AResult) override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void FillHeader();
    void FillCounts();
    void FillAll();
    void UpdateSelection();
    void UpdateActions();
    void SetBusy(bool ABusy);
    void CancelAgent();
    void RefreshCompleted(TAgent_Client_Base *ASender);
    void DownloadProgress(qint64 ABytesDone, qint64 ABytesTotal, int AFilesDone, int AFilesTotal);
    void DownloadCompleted();
    void ResizeColumns();

    const TDO_ClientConfig *FClientConfig = nullptr;
    TAccommMode FAccommMode = amHide;
    std::unique_ptr<TDO_Event_WithUploadedList> FEvent;
    QPointer<TAgent_Client_Base> FAgent;
    TFlow_Download *FDownload = nullptr; // child
    TDateTime FListFetchedUTC;
    bool FBusy = false;

    TEventFilesModel *FModel = nullptr;
    TBrandingStrip *rectBrand = nullptr;
    QLabel *lblEventCode = nullptr;
    TElidedLabel *lblEventName = nullptr;
    QLabel *lblOpen = nullptr;
    QLabel *lblClose = nullptr;
    QLabel *lblLimitTitle = nullptr;
    QLabel *lblLimit = nullptr;
    QLabel *lblFetched = nullptr;
    QWidget *pnlCounts = nullptr;
    QLabel *lblNotStarted = nullptr;
    QLabel *lblStarted = nullptr;
    QLabel *lblSubmitted = nullptr;
    QLabel *lblTotal = nullptr;
    QPushButton *btnCheckAll = nullptr;
    QPushButton *btnCheckOnTime = nullptr;
    QPushButton *btnCheckLate = nullptr;
    QTableView *gridUploads = nullptr;
    TCheckHeaderView *FHeader = nullptr;
    QLabel *lblHint = nullptr;
    QLabel *lblDownload = nullptr;
    QPushButton *btnDownload = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnMore = nullptr;
    QPushButton *btnClose = nullptr;
    QProgressBar *barProgress = nullptr;
    // The download's files, bytes and time left.
    TTransferProgress *pnlTransfer = nullptr;
    TBusyIndicator *aniBusy = nullptr;
    QMenu *FMenu = nullptr;

    QAction *actRefresh = nullptr;
    QAction *actCheckAll = nullptr;
    QAction *actCheckOnTime = nullptr;
    QAction *actCheckLate = nullptr;
    QAction *actCheckUnstarted = nullptr;
    QAction *actUncheckAll = nullptr;
    QAction *actShowAccomm = nullptr;
    QAction *actHideAccomm = nullptr;
    QAction *actExport = nullptr;
    QAction *actStudentStatus = nullptr;
};
