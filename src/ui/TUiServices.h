// The one gateway for message boxes, questions, file choosers, the clipboard and desktop launches.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

enum TMessageKind { mkInformation, mkWarning, mkError };

// Every dialog reaches the user's desktop through this object so that tests can replace it with a
// scripted one (tests/support/ui/TScriptedUi.h). Production code installs TQtUiServices.
class TUiServices {
public:
    virtual ~TUiServices() = default;

    // A modal message with an OK button; returns when the user has closed it.
    virtual void ShowMessage(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                             const QString &AText) = 0;
    // The same message shown without waiting for the user; the caller carries on at once.
    virtual void ShowMessageNonBlocking(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                                        const QString &AText) = 0;
    // A modal Yes/No question; true for Yes. ADefaultYes picks the button Enter presses.
    virtual bool AskYesNo(QWidget *AParent, const QString &ATitle, const QString &AText,
                          bool ADefaultYes = false) = 0;

    // File choosers return the chosen path, or an empty text when the user cancelled.
    // ADir may be a folder, a file name or a path with a proposed file name.
    virtual QString GetOpenFileName(QWidget *AParent, const QString &ACaption,
                                    const QString &ADir = QString(), const QString &AFilter = QString()) = 0;
    // ADefaultSuffix ("pdf", without the point) is appended when the user types a name without one.
    // AConfirmOverwrite false: the caller asks its own overwrite question.
    virtual QString GetSaveFileName(QWidget *AParent, const QString &ACaption,
                                    const QString &ADir = QString(), const QString &AFilter = QString(),
                                    const QString &ADefaultSuffix = QString(),
                                    bool AConfirmOverwrite = true) = 0;
    virtual QString GetExistingDirectory(QWidget *AParent, const QString &ACaption,
                                         const QString &ADir = QString()) = 0;

    // False when the platform offers no clipboard.
    virtual bool SetClipboardText(const QString &AText) = 0;
    // The clipboard's text, or nothing when it holds no text (or there is no clipboard).
    virtual std::optional<QString> ClipboardText() = 0;

    // Web and mailto addresses, and local files or folders given as file: addresses.
    virtual bool OpenUrl(const QUrl &AUrl) = 0;

    // Helpers built on the operations above.
    // An error message: the first line names what failed, the second gives the detail (may be empty).
    void ShowError(QWidget *AParent, const QString &AFirstLine, const QString &ADetail = QString());
    // Empty when the folder was handed to the desktop, else the launcher's message to show ("Unable to find
    // directory:" or "Failed to open directory:", a line break, the path).
    QString OpenFolder(const QString &APath);
    bool OpenFile(const QString &APath) { return OpenUrl(QUrl::fromLocalFile(APath)); }
    // Opens AUrl for the window AAsker. When the desktop refuses it, at once or a moment after accepting it
    // (no browser could be started), the error AFirstLine + ADetail is shown there, and never only on the
    // terminal. False when it was refused at once.
    bool OpenUrlFor(QWidget *AAsker, const QUrl &AUrl, const QString &AFirstLine, const QString &ADetail);
    // Opens a folder for the window AAsker; a failure, at once or a moment later, is shown there with the
    // launcher's message ("Unable to find directory:" or "Failed to open directory:" and the path).
    bool OpenFolderFor(QWidget *AAsker, const QString &APath);

    // Where a file chooser starts: AProposed when it names a folder; otherwise the folder last chosen in
    // this run (or the user's documents folder before that), with AProposed as the proposed file name.
    // Never the program's working folder.
    static QString StartPath(const QString &AProposed = QString());
    // Remembers the folder of a chosen file or folder for the next chooser.
    static void RememberChosen(const QString &AChosenPath, bool AIsFolder = false);
    // Forgets the remembered folder (tests).
    static void ForgetChosenFolder();

    // The caption of message boxes that have no better one: the program's name.
    static QString DefaultTitle();
    // "first line" + line break + "detail"; just the first line when the detail is empty.
    static QString ErrorText(const QString &AFirstLine, const QString &ADetail);

protected:
    // OpenUrl, with AOnLateFailure called when the desktop, having accepted the address, fails to open it
    // after all. The base ignores the late failure: services without a real desktop have none.
    virtual bool OpenUrlWatched(const QUrl &AUrl, std::function<void()> AOnLateFailure) {
        Q_UNUSED(AOnLateFailure);
        return OpenUrl(AUrl);
    }
};

// The process-wide service. Until SetUiServices is called this is a TQtUiServices.
TUiServices &Ui();
// Replaces the process-wide service (tests install a scripted one); null restores the Qt one.
void SetUiServices(std::unique_ptr<TUiServices> AServices);

// The real desktop: QMessageBox (always plain text), QFileDialog, the application clipboard and the launcher
// of util (TLaunchShellApp).
class TQtUiServices : public TUiServices {
public:
    void ShowMessage(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                     const QString &AText) override;
    void ShowMessageNonBlocking(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                                const QString &AText) override;
    bool AskYesNo(QWidget *AParent, const QString &ATitle, const QString &AText,
                  bool ADefaultYes = false) override;
    QString GetOpenFileName(QWidget *AParent, const QString &ACaption, const QString &ADir = QString(),
                            const QString &AFilter = QString()) override;
    QString GetSaveFileName(QWidget *AParent, const QString &ACaption, const QString &ADir = QString(),
                            const QString &AFilter = QString(), const QString &ADefaultSuffix = QString(),
                            bool AConfirmOverwrite = true) override;
    QString GetExistingDirectory(QWidget *AParent, const QString &ACaption,
                                 const QString &ADir = QString()) override;
    bool SetClipboardText(const QString &AText) override;
    std::optional<QString> ClipboardText() override;
    bool OpenUrl(const QUrl &AUrl) override;

protected:
    bool OpenUrlWatched(const QUrl &AUrl, std::function<void()> AOnLateFailure) override;
};
