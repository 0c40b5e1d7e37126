/*
 * Holds the one process-wide TUiServices, created on first use as the Qt desktop version unless a
 * replacement was installed. The helpers of the base class are built only on its virtual
 * operations, so they also work with a replaced service. StartPath and RememberChosen share the
 * last chosen folder for this run: each file chooser asks StartPath for its start and passes the
 * result to RememberChosen. Late launch failures are reported through Ui() as it is when they
 * happen, not through the object that started the launch.
 */
#include "TUiServices.h"

#include "util/TLaunchShellApp.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>

namespace {

// A function-local static that owns the installed service and is created the first time it is
// used.
std::unique_ptr<TUiServices> &Slot() {
    static std::unique_ptr<TUiServices> services;
    return services;
}

// mkInformation falls through to the Information icon after the switch.
QMessageBox::Icon IconOf(TMessageKind AKind) {
    switch (AKind) {
    case mkWarning:
        return QMessageBox::Warning;
    case mkError:
        return QMessageBox::Critical;
    case mkInformation:
        break;
    }
    return QMessageBox::Information;
}

QString TitleOr(const QString &ATitle) { return ATitle.isEmpty() ? TUiServices::DefaultTitle() : ATitle; }

// Texts in boxes often carry a reason from the server or a name a person typed; Qt's guess at rich text
// would render markup in them, so they are always shown as they stand.
void ShowAsPlainText(QMessageBox &ABox) { ABox.setTextFormat(Qt::PlainText); }

} // namespace

// Also covers the case where SetUiServices(nullptr) emptied the slot: the next call installs a
// fresh TQtUiServices.
TUiServices &Ui() {
    auto &slot = Slot();
    if (!slot)
        slot = std::make_unique<TQtUiServices>();
    return *slot;
}

void SetUiServices(std::unique_ptr<TUiServices> AServices) { Slot() = std::move(AServices); }

QString TUiServices::DefaultTitle() { return QCoreApplication::translate("TUiServices", "Tavix Corlan"); }

QString TUiServices::ErrorText(const QString &AFirstLine, const QString &ADetail) {
    if (ADetail.isEmpty())
        return AFirstLine;
    return AFirstLine + QLatin1Char('\n') + ADetail;
}

void TUiServices::ShowError(QWidget *AParent, const QString &AFirstLine, const QString &ADetail) {
    ShowMessage(AParent, mkError, DefaultTitle(), ErrorText(AFirstLine, ADetail));
}

void TQtUiServices::ShowMessage(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                                const QString &AText) {
    // The box lives on the stack; exec blocks until the user closes it.
    QMessageBox box(IconOf(AKind), TitleOr(ATitle), AText, QMessageBox::Ok, AParent);
    ShowAsPlainText(box);
    box.exec();
}

void TQtUiServices::ShowMessageNonBlocking(QWidget *AParent, TMessageKind AKind, const QString &ATitle,
                                           const QString &AText) {
    // Window-modal at most, so the parent stays usable once the box is gone; the box frees itself.
    auto *box = new QMessageBox(IconOf(AKind), TitleOr(ATitle), AText, QMessageBox::Ok, AParent);
    ShowAsPlainText(*box);
    // With no parent the box would otherwise stay alive after closing; WA_DeleteOnClose frees it,
    // and show returns at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool TQtUiServices::AskYesNo(QWidget *AParent, const QString &ATitle, const QString &AText,
                             bool ADefaultYes) {
    QMessageBox box(QMessageBox::Question, TitleOr(ATitle), AText, QMessageBox::Yes | QMessageBox::No,
                    AParent);
    ShowAsPlainText(box);
    box.setDefaultButton(ADefaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Escape and closing the window answer No, so only an explicit Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

namespace {
// The folder last chosen in any chooser during this run; empty until the first choice or after
// ForgetChosenFolder.
QString GLastFolder;
}

QString TUiServices::StartPath(const QString &AProposed) {
    const QFileInfo proposed(AProposed);
    // An absolute path is used as it stands when it is a folder or its folder exists. A relative
    // "report.pdf" instead becomes the remembered or documents folder joined with "report.pdf",
    // and an empty proposal gives just that folder.
    if (!AProposed.isEmpty() && proposed.isAbsolute() && (proposed.isDir() || proposed.dir().exists()))
        return AProposed;
    QString folder = GLastFolder;
    // A remembered folder that has since disappeared falls back to the documents folder, then to
    // the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString name = proposed.fileName();
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void TUiServices::RememberChosen(const QString &AChosenPath, bool AIsFolder) {
    if (AChosenPath.isEmpty())
        return;
    const QFileInfo chosen(AChosenPath);
    // For a file the containing folder is kept, for a chosen folder the folder itself.
    GLastFolder = AIsFolder ? chosen.absoluteFilePath() : chosen.absolutePath();
}

void TUiServices::ForgetChosenFolder() { GLastFolder.clear(); }

QString TQtUiServices::GetOpenFileName(QWidget *AParent, const QString &ACaption, const QString &ADir,
                                       const QString &AFilter) {
    const QString path = QFileDialog::getOpenFileName(AParent, ACaption, StartPath(ADir), AFilter);
    // A cancelled dialog returns an empty path, which RememberChosen ignores, so the last folder
    // stays.
    RememberChosen(path);
    return path;
}

QString TQtUiServices::GetSaveFileName(QWidget *AParent, const QString &ACaption, const QString &ADir,
                                       const QString &AFilter, const QString &ADefaultSuffix,
                                       bool AConfirmOverwrite) {
    // The static helper cannot take a default suffix, so build the dialog here.
    QFileDialog dialog(AParent, ACaption, StartPath(ADir), AFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !AConfirmOverwrite);
    if (!ADefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(ADefaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    RememberChosen(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

QString TQtUiServices::GetExistingDirectory(QWidget *AParent, const QString &ACaption, const QString &ADir) {
    const QString folder = QFileDialog::getExistingDirectory(AParent, ACaption, StartPath(ADir));
    RememberChosen(folder, true);
    return folder;
}

bool TQtUiServices::SetClipboardText(const QString &AText) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(AText);
    return true;
}

std::optional<QString> TQtUiServices::ClipboardText() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData *data = clipboard->mimeData();
    // Clipboard content that is not text counts as no text, so the result is empty rather than an
    // empty string.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

bool TQtUiServices::OpenUrl(const QUrl &AUrl) {
    // Through the program's one launcher, so what it refuses (and a test's launcher hook) holds here too.
    return TLaunchShellApp::OpenBrowser(AUrl.isLocalFile() ? AUrl.toLocalFile()
                                                           : AUrl.toString(QUrl::FullyEncoded));
}

bool TQtUiServices::OpenUrlWatched(const QUrl &AUrl, std::function<void()> AOnLateFailure) {
    return TLaunchShellApp::OpenBrowser(AUrl.isLocalFile() ? AUrl.toLocalFile()
                                                           : AUrl.toString(QUrl::FullyEncoded),
                                        std::move(AOnLateFailure));
}

bool TUiServices::OpenUrlFor(QWidget *AAsker, const QUrl &AUrl, const QString &AFirstLine,
                             const QString &ADetail) {
    // The QPointer becomes null if the window is destroyed, so a late message then appears without
    // a parent.
    QPointer<QWidget> asker(AAsker);
    // The late call goes to the service installed then; the window may have closed meanwhile, and the
    // message still belongs to the user.
    const bool accepted = OpenUrlWatched(AUrl, [asker, AFirstLine, ADetail]() {
        Ui().ShowMessageNonBlocking(asker, mkError, DefaultTitle(), ErrorText(AFirstLine, ADetail));
    });
    // An immediate refusal is reported modally here; only a later failure goes through the
    // callback above.
    if (!accepted)
        ShowError(AAsker, AFirstLine, ADetail);
    return accepted;
}

bool TUiServices::OpenFolderFor(QWidget *AAsker, const QString &APath) {
    QPointer<QWidget> asker(AAsker);
    // The launcher calls back with the folder to open, which is opened as a file: address with its
    // own late-failure message; an empty return means it was handed over, otherwise it is the text
    // shown.
    const QString failure = TLaunchShellApp::OpenFolder(APath, [this, asker](const QString &AFolder) {
        return OpenUrlWatched(QUrl::fromLocalFile(AFolder), [asker, AFolder]() {
            Ui().ShowMessageNonBlocking(asker, mkError, DefaultTitle(),
                                        TLaunchShellApp::FolderFailureText(AFolder));
        });
    });
    if (!failure.isEmpty())
        ShowMessage(AAsker, mkError, DefaultTitle(), failure);
    return failure.isEmpty();
}

QString TUiServices::OpenFolder(const QString &APath) {
    // No watching and no message here: the caller decides what to do with the returned text.
    return TLaunchShellApp::OpenFolder(
        APath, [this](const QString &AFolder) { return OpenUrl(QUrl::fromLocalFile(AFolder)); });
}
