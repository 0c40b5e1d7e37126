/*
 * Implements the scripted desktop services: message and URL calls are only recorded, while every
 * question and chooser goes through Answer, which takes the front of the answer queue when its
 * kind matches. Clipboard calls keep the last text in FClipboard unless the clipboard is switched
 * off. Watched launches keep their failure callbacks until FailLateLaunches runs them.
 */
#include "TScriptedUi.h"

#include <QTest>

namespace {

// Names a kind for error texts; "?" covers a value outside the enum.
const char *KindName(TScriptedUi::TAskKind AKind) {
    switch (AKind) {
    case TScriptedUi::akYesNo:
        return "Yes/No question";
    case TScriptedUi::akOpenFile:
        return "open-file chooser";
    case TScriptedUi::akSaveFile:
        return "save-file chooser";
    case TScriptedUi::akDirectory:
        return "folder chooser";
    }
    return "?";
}

} // namespace

TScriptedUi &TScriptedUi::Install() {
    auto services = std::make_unique<TScriptedUi>();
    // The reference is taken before ownership moves into SetUiServices, so it refers to the
    // installed object.
    TScriptedUi &result = *services;
    SetUiServices(std::move(services));
    return result;
}

void TScriptedUi::ClearRecords() {
    FMessages.clear();
    FQuestions.clear();
    FClipboardTexts.clear();
    FOpenedUrls.clear();
    FErrors.clear();
}

std::optional<QString> TScriptedUi::Answer(const TQuestion &AQuestion) {
    // Recorded first, so Questions() lists unexpected questions too.
    FQuestions.append(AQuestion);
    QString error;
    // An empty queue and a front answer of another kind are both errors; a mismatch leaves that
    // answer queued for a later question of its kind.
    if (FAnswers.empty())
        error = QStringLiteral("Unexpected %1 \"%2\" (%3): no answer queued")
                    .arg(QLatin1String(KindName(AQuestion.Kind)), AQuestion.Title, AQuestion.Text);
    else if (FAnswers.front().Kind != AQuestion.Kind)
        error = QStringLiteral("Unexpected %1 \"%2\" (%3): the next queued answer is for a %4")
                    .arg(QLatin1String(KindName(AQuestion.Kind)), AQuestion.Title, AQuestion.Text,
                         QLatin1String(KindName(FAnswers.front().Kind)));
    if (!error.isEmpty()) {
        FErrors.append(error);
        if (FFailOnUnexpected)
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        // No value: the callers turn it into an empty string, which reads as No or cancel.
        return std::nullopt;
    }
    QString value = FAnswers.front().Value;
    FAnswers.pop_front();
    return value;
}

void TScriptedUi::ShowMessage(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                              const QString &AText) {
    FMessages.append({AKind, ATitle, AText, true, AParent});
}

void TScriptedUi::ShowMessageNonBlocking(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                                         const QString &AText) {
    FMessages.append({AKind, ATitle, AText, false, AParent});
}

bool TScriptedUi::AskYesNo(QWidget *, const QString &ATitle, const QString &AText, bool ADefaultYes) {
    // QueueYes stores "yes" and QueueNo an empty text, so only a non-empty answer means Yes;
    // ADefaultYes is recorded but never decides the answer.
    return !Answer({akYesNo, ATitle, AText, QString(), QString(), ADefaultYes}).value_or(QString()).isEmpty();
}

QString TScriptedUi::GetOpenFileName(QWidget *, const QString &ACaption, const QString &ADir,
                                     const QString &AFilter) {
    return Answer({akOpenFile, ACaption, ADir, AFilter, QString(), false}).value_or(QString());
}

QString TScriptedUi::GetSaveFileName(QWidget *, const QString &ACaption, const QString &ADir,
                                     const QString &AFilter, const QString &ADefaultSuffix, bool) {
    return Answer({akSaveFile, ACaption, ADir, AFilter, ADefaultSuffix, false}).value_or(QString());
}

QString TScriptedUi::GetExistingDirectory(QWidget *, const QString &ACaption, const QString &ADir) {
    return Answer({akDirectory, ACaption, ADir, QString(), QString(), false}).value_or(QString());
}

bool TScriptedUi::SetClipboardText(const QString &AText) {
    // With the clipboard off, nothing is recorded and the call reports failure.
    if (!FClipboardAvailable)
        return false;
    FClipboardTexts.append(AText);
    FClipboard = AText;
    return true;
}

std::optional<QString> TScriptedUi::ClipboardText() {
    if (!FClipboardAvailable)
        return std::nullopt;
    return FClipboard;
}

bool TScriptedUi::OpenUrl(const QUrl &AUrl) {
    // Recorded even when the configured result is a refusal.
    FOpenedUrls.append(AUrl);
    return FOpenUrlResult;
}

bool TScriptedUi::OpenUrlWatched(const QUrl &AUrl, std::function<void()> AOnLateFailure) {
    const bool accepted = OpenUrl(AUrl);
    // Only accepted launches can fail later, and only while watching is on.
    if (accepted && FWatchLaunches)
        FLateFailures.push_back(std::move(AOnLateFailure));
    return accepted;
}

int TScriptedUi::FailLateLaunches() {
    std::vector<std::function<void()>> failures;
    // Swapped out first, so a callback that launches again adds to a fresh list instead of the one
    // being walked.
    failures.swap(FLateFailures);
    for (const auto &failure : failures)
        failure();
    return int(failures.size());
}
