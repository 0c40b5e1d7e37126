/*
 * Runs one download agent per Start. It forwards the agent's byte and entry progress as the flow's
 * Progress, and copies the agent's results into the flow on completion before emitting Finished.
 * Start clears the previous outcome and abandons any running agent, so the results always belong
 * to the latest run.
 */
#include "TFlow_Download.h"

#include "flow/TFlowAgent.h"

TFlow_Download::TFlow_Download(QObject *AParent) : QObject(AParent) {}

TFlow_Download::~TFlow_Download() { Abandon(); }

bool TFlow_Download::Start(const QString &ABaseURL, const QString &AFolder, const QString &APassword,
                           const std::vector<const TDO_UploadedFile *> &AEntries, QString *AError) {
    Abandon();
    FFolder.clear();
    FSaved.clear();
    FFailures.clear();
    FEntries.clear();
    FSuccess = false;
    QString error;
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(ABaseURL, AFolder, APassword, AEntries, error);
    if (!agent) {
        if (AError)
            *AError = error;
        return false;
    }
    agent->SetRetry(FBounds.Tries, FBounds.PauseMsec);
    agent->SetTransferTimeout(FBounds.TryMsec);
    FBytesReceived = 0;
    // Each handler compares its agent with FAgent, so a handler of an abandoned agent emits
    // nothing.
    connect(agent, &TAgent_Client_Base::Progress, this, [this, agent](qint64 ADone, qint64) {
        if (agent != FAgent)
            return;
        FBytesReceived = ADone;
        emit Progress(ADone, -1, agent->Position(), agent->Total());
    });
    connect(agent, &TAgent_Client_DownloadUploadedFiles::EntryHandled, this,
            [this, agent](int APosition, int ATotal, qint64) {
                if (agent != FAgent)
                    return;
                // The byte total is reported only when the last entry is handled (entry 5 of 5,
                // say), where it equals the bytes received; before that it is -1.
                emit Progress(FBytesReceived, APosition == ATotal ? FBytesReceived : -1, APosition, ATotal);
            });
    TFlowAgent::Run(FAgent, agent, this,
                    [this](TAgent_Client_DownloadUploadedFiles &AAgent) { Completed(AAgent); });
    return true;
}

void TFlow_Download::Abandon() { TFlowAgent::Abandon(FAgent); }

void TFlow_Download::Completed(TAgent_Client_DownloadUploadedFiles &AAgent) {
    FFolder = AAgent.Folder();
    FSaved = AAgent.Saved();
    FFailures = AAgent.Failures();
    FEntries.clear();
    // Entries are cloned because the agent is deleted after this callback returns.
    for (const auto &entry : AAgent.Entries())
        FEntries.push_back(entry->Clone());
    FSuccess = AAgent.Success();
    FAgent.clear();
    emit Finished();
}
