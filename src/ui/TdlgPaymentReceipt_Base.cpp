/*
 * Provides the shared receipt dialog. A derived Prepare fills it with SetTexts, ApplyBranding and
 * AddField, may call MakeHtmlReceipt, and ends with FinishPrepare, which writes the summary file
 * and decides which of the view, saved-in and open-folder controls show. Every file write goes
 * through WriteBytes, which makes the folders owner-only and replaces each file in one step with
 * QSaveFile. Once shown, the buttons open the receipt address, copy the summary lines or open the
 * saved folder. done refuses to end the dialog until the confirmation box is checked, and only
 * that box enables Close.
 */
#include "TdlgPaymentReceipt_Base.h"

#include "data/TDO_ClientConfig.h"
#include "ui/TBrandingStrip.h"
#include "ui/TElidedLabel.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "util/TPrivateFiles.h"
#include "util/TTimeText.h"

#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Shared writer for both receipt files. On failure it returns false and, when AError is given, the
// translated reason. No partial file is left behind, because QSaveFile replaces the target only on
// commit.
bool WriteBytes(const QString &APath, const QByteArray &ABytes, QString *AError) {
    const auto fail = [AError](const QString &AReason) {
        if (AError)
            *AError = AReason;
        return false;
    };
    // Receipts name events, passwords and payments: owner-only, like the configuration folder above them.
    const QString folder = QFileInfo(APath).absolutePath();
    const QString configFolder = QDir::cleanPath(TDO_ClientConfig::ConfigFolder());
    // The target's own folder is always made private. The configuration folder is handled first,
    // but only when the target lies inside it: for <config>/Your Events/x.txt both folders are
    // handled, for a path elsewhere only its own folder.
    for (const QString &f : {configFolder, folder})
        if ((f == folder || folder.startsWith(configFolder + QLatin1Char('/'))) &&
            !TPrivateFiles::MakeFolder(f))
            return fail(QCoreApplication::translate("TdlgPaymentReceipt_Base",
                                                    "The folder %1 could not be created or made private.")
                            .arg(QDir::toNativeSeparators(f)));
    QSaveFile file(APath);
    // Restrict runs before any byte is written, so the contents are never open to others while the
    // file fills. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || !TPrivateFiles::Restrict(&file) ||
        file.write(ABytes) != ABytes.size() || !file.commit()) {
        // The reason is read before cancelWriting, so the message describes the step that failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QCoreApplication::translate("TdlgPaymentReceipt_Base", "%1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(APath), reason));
    }
    return true;
}

} // namespace

TdlgPaymentReceipt_Base::TdlgPaymentReceipt_Base(QWidget *AParent) : QDialog(AParent) {
    setWindowTitle(tr("Transaction Receipt"));
    TUiStyle::ApplyWindowBackground(this);
    setModal(true);

    FBranding = new TBrandingStrip(this);
    FBranding->setObjectName(QStringLiteral("brandingStrip"));
    FDescription = new QLabel(tr("Transaction Complete"), this);
    FDescription->setObjectName(QStringLiteral("lblDescription"));
    FDescription->setAutoFillBackground(true);
    FDescription->setMargin(8);
    FHeading = new QLabel(this);
    FHeading->setObjectName(QStringLiteral("lblHeading"));
    TUiStyle::ScaleFont(FHeading, 1.4, true);

    FFields = new QGridLayout;
    FNotice = new QLabel(this);
    FNotice->setObjectName(QStringLiteral("lblNotice"));
    FNotice->setTextFormat(Qt::RichText);

    FView = new QPushButton(tr("View receipt in browser..."), this);
    FView->setObjectName(QStringLiteral("btnViewReceipt"));
    FCopy = new QPushButton(this);
    FCopy->setObjectName(QStringLiteral("btnCopy"));
    FConfirm = new QCheckBox(this);
    FConfirm->setObjectName(QStringLiteral("chkConfirm"));
    FCopied = new QLabel(this);
    FCopied->setObjectName(QStringLiteral("lblCopied"));
    FSavedIn = new QLabel(this);
    FSavedIn->setObjectName(QStringLiteral("lblSavedIn"));
    FSavedIn->setTextFormat(Qt::PlainText);
    FSavedIn->setWordWrap(true);
    FSavedIn->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FSavedIn->hide();
    FOpenFolder = new QPushButton(tr("Open folder"), this);
    FOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    // Every button has autoDefault off, so Enter presses none of them and a stray key cannot copy,
    // open or try to close.
    FOpenFolder->setAutoDefault(false);
    FOpenFolder->hide();
    FClose = new QPushButton(tr("Close"), this);
    FClose->setObjectName(QStringLiteral("btnClose"));
    // Close is disabled until the confirmation box is toggled on; the connection below links its
    // enabled state to the box.
    FClose->setEnabled(false);
    FClose->setAutoDefault(false);
    FView->setAutoDefault(false);
    FCopy->setAutoDefault(false);

    connect(FView, &QPushButton::clicked, this, &TdlgPaymentReceipt_Base::actViewExecute);
    connect(FCopy, &QPushButton::clicked, this, &TdlgPaymentReceipt_Base::actCopyExecute);
    connect(FOpenFolder, &QPushButton::clicked, this, &TdlgPaymentReceipt_Base::actOpenFolderExecute);
    connect(FConfirm, &QCheckBox::toggled, FClose, &QPushButton::setEnabled);
    connect(FClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FView);
    buttons->addWidget(FCopy);
    buttons->addWidget(FCopied);
    buttons->addStretch(1);
    auto *savedRow = new QHBoxLayout;
    savedRow->addWidget(FSavedIn, 1);
    savedRow->addWidget(FOpenFolder);
    auto *closeRow = new QHBoxLayout;
    closeRow->addWidget(FConfirm, 1);
    closeRow->addWidget(FClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FBranding);
    layout->addWidget(FDescription);
    layout->addWidget(FHeading);
    layout->addLayout(FFields);
    layout->addWidget(FNotice);
    layout->addLayout(buttons);
    layout->addLayout(savedRow);
    layout->addLayout(closeRow);
}

void TdlgPaymentReceipt_Base::SetTexts(const TTexts &ATexts) {
    FHeading->setText(ATexts.Heading);
    QStringList html;
    for (int i = 0; i < ATexts.Notice.size(); ++i) {
        // Each line is HTML-escaped because the notice renders rich text. The first line is made
        // bold in the normal text colour, the others stay plain, and the lines are joined with
        // <br>.
        const QString line = ATexts.Notice.at(i).toHtmlEscaped();
        html << (i == 0 ? QStringLiteral("<b style=\"color:%1\">%2</b>")
                              .arg(TUiStyle::HtmlColor(TUiColor::Text), line)
                        : line);
    }
    FNotice->setText(html.join(QStringLiteral("<br>")));
    FCopy->setText(ATexts.CopyCaption);
    FConfirm->setText(ATexts.ConfirmCaption);
}

void TdlgPaymentReceipt_Base::ApplyBranding(const TDO_ClientConfig &AClientConfig) {
    const TDO_ClientConfig_Branding &brand = AClientConfig.Brand();
    FBranding->SetStrip(QColor::fromRgba(brand.Rect_FillColor()), QColor::fromRgba(brand.Rect_StrokeColor()),
                        QColor::fromRgba(brand.Label_ForeColor()), brand.Label_Text());
}

QWidget *TdlgPaymentReceipt_Base::AddField(const QString &AObjectName, const QString &ALabel,
                                           const QString &AValue, bool AAsBox) {
    // The new row goes below all earlier ones, with the label in column 0 and the value in column
    // 1. FinishPrepare reads column 1 when it builds the tab order.
    const int row = FFields->rowCount();
    auto *label = new QLabel(ALabel, this);
    FFields->addWidget(label, row, 0);
    QWidget *value;
    if (AAsBox) {
        auto *box = new QLineEdit(AValue, this);
        box->setReadOnly(true);
        value = box;
    } else {
        // Values come from outside (an event name, a file name): elided, never widening the receipt.
        auto *text = new TElidedLabel(this);
        text->SetFullText(AValue);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value = text;
    }
    value->setObjectName(AObjectName);
    label->setBuddy(value);
    FFields->addWidget(value, row, 1);
    return value;
}

QString TdlgPaymentReceipt_Base::MakeHtmlReceipt(const QString &AGivenUrl, const QString &APath,
                                                 const QString &AHtml) {
    if (!AGivenUrl.isEmpty())
        return AGivenUrl;
    // The write error is not passed on: a failed write only yields an empty address. FHtmlPath is
    // set only after a successful write, so the folder action and the saved-in line never point at
    // a file that is missing.
    if (!WriteHtmlFile(APath, AHtml))
        return QString();
    FHtmlPath = APath;
    return FileUrlFromPath(APath);
}

void TdlgPaymentReceipt_Base::FinishPrepare(const QString &ASummaryPath, const QStringList &ALines,
                                            const QString &AReceiptUrl) {
    FLines = ALines;
    FReceiptUrl = AReceiptUrl;
    // Tab follows the page: the fields top to bottom (they are made after the buttons), then the buttons.
    QList<QWidget *> order;
    // Values are collected row by row, so the tab order follows the order in which AddField made
    // them, then the buttons. Qt's focus chain skips buttons that are hidden.
    for (int row = 0; row < FFields->rowCount(); ++row)
        if (QLayoutItem *item = FFields->itemAtPosition(row, 1); item && item->widget())
            order << item->widget();
    order << FView << FCopy << FOpenFolder << FConfirm << FClose;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    FView->setVisible(!FReceiptUrl.isEmpty());
    // The guard always starts closed: Close stays disabled until the box is checked.
    FConfirm->setChecked(false);
    FClose->setEnabled(false);
    // The file gets a fresh stamp line first. FLines keeps the summary without it, for the
    // clipboard.
    FSavedLines = QStringList{tr("Saved: %1").arg(SavedStamp())} + FLines;
    QString error;
    if (WriteSummaryFile(ASummaryPath, FSavedLines, &error))
        FSummaryPath = ASummaryPath;
    // Where the receipt is, so the student can find it again; or why it could not be kept, so they copy it.
    const QString saved = !FSummaryPath.isEmpty() ? FSummaryPath : FHtmlPath;
    FSavedIn->setVisible(!saved.isEmpty() || !error.isEmpty());
    FOpenFolder->setVisible(!saved.isEmpty());
    if (!saved.isEmpty())
        FSavedIn->setText(
            tr("Receipt saved in %1").arg(QDir::toNativeSeparators(QFileInfo(saved).absolutePath())));
    else if (!error.isEmpty())
        FSavedIn->setText(tr("The receipt could not be saved (%1). Copy it before closing.").arg(error));
}

void TdlgPaymentReceipt_Base::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    // isHidden reflects the explicit hide set by FinishPrepare, whether or not the window is
    // already on screen. Focus goes to View when there is a receipt address, otherwise to Copy.
    if (!FView->isHidden())
        FView->setFocus();
    else
        FCopy->setFocus();
}

QString TdlgPaymentReceipt_Base::ClipboardText() const {
    QString text;
    // Every line ends in a newline, including the last one; the "Saved:" line is not in FLines.
    for (const QString &line : FLines)
        text += line + QLatin1Char('\n');
    return text;
}

void TdlgPaymentReceipt_Base::actViewExecute() {
    if (FReceiptUrl.isEmpty())
        return;
    // The address is already encoded; parse it as such so that %20 and %28 stay what they are.
    (void)Ui().OpenUrlFor(
        this, QUrl::fromEncoded(FReceiptUrl.toUtf8(), QUrl::TolerantMode), tr("No browser could be started."),
        FHtmlPath.isEmpty() ? tr("The receipt is at %1").arg(FReceiptUrl)
                            : tr("The receipt is saved at %1").arg(QDir::toNativeSeparators(FHtmlPath)));
}

void TdlgPaymentReceipt_Base::actOpenFolderExecute() {
    const QString saved = !FSummaryPath.isEmpty() ? FSummaryPath : FHtmlPath;
    if (saved.isEmpty())
        return;
    const QString folder = QFileInfo(saved).absolutePath();
    // The launcher's own message names what failed and the folder.
    (void)Ui().OpenFolderFor(this, folder);
}

void TdlgPaymentReceipt_Base::actCopyExecute() {
    // On failure the earlier "Copied." is cleared, so it cannot suggest that the failed copy
    // worked.
    if (!Ui().SetClipboardText(ClipboardText())) {
        FCopied->clear();
        Ui().ShowError(this, tr("Unable to copy to clipboard"));
        return;
    }
    FCopied->setText(tr("Copied."));
}

void TdlgPaymentReceipt_Base::done(int AResult) {
    // Whatever asks to close (Close, Escape, the close box), the receipt stays until it is confirmed saved.
    if (!FConfirm->isChecked())
        return;
    QDialog::done(AResult);
}

QString TdlgPaymentReceipt_Base::FileUrlFromPath(const QString &APath) {
    QString path = QDir::fromNativeSeparators(APath);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    static const char Reserved[] = "\"#+<>?\\^`{|}%";
    const QByteArray bytes = path.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    // The loop works on UTF-8 bytes, so a non-ASCII character becomes one %XX per byte: "é" gives
    // "%C3%A9". Spaces, control bytes, bytes above "~" and the bytes in Reserved are encoded; ":"
    // and "/" are kept.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const auto u = static_cast<unsigned char>(c);
        // A percent sign is always encoded, even one followed by two hex digits: a folder really named
        // "a%20b" must not turn into "a b" in the browser.
        if (u < '!' || u > '~' || std::strchr(Reserved, c) != nullptr)
            encoded += QLatin1Char('%') + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            encoded += QLatin1Char(c);
    }
    // The byte loop passes parentheses through unchanged, so they are encoded here.
    encoded.replace(QLatin1Char('('), QStringLiteral("%28"));
    encoded.replace(QLatin1Char(')'), QStringLiteral("%29"));
    return QStringLiteral("file://") + encoded;
}

QString TdlgPaymentReceipt_Base::TimeText(TDateTime AValueUTC) { return TTimeText::UTC(AValueUTC); }

QString TdlgPaymentReceipt_Base::SavedStamp() {
    const TDateTime now = TClock::NowLocal();
    const QDateTime value(now.Date(), now.Time());
    QString text = QLocale().toString(value, QStringLiteral("MMM d, yyyy hh:mm:ss ap"));
    // "ap" follows the locale's spelling; the stamp always ends in lower-case am or pm.
    const int blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank >= 0)
        text =
            text.left(blank + 1) + (value.time().hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
    return text;
}

QString TdlgPaymentReceipt_Base::SafeFileNamePart(const QString &AValue) {
    static const QString Refused = QStringLiteral("/\\:*?\"<>|");
    QString result = AValue;
    for (QChar &c : result)
        if (c.unicode() < 32 || Refused.contains(c))
            c = QLatin1Char('_');
    if (result == QStringLiteral(".") || result == QStringLiteral(".."))
        result.fill(QLatin1Char('_'));
    return result;
}

QString TdlgPaymentReceipt_Base::ReceiptFolder(const QString &ASubFolder) {
    return TDO_ClientConfig::ConfigFolder() + ASubFolder + QLatin1Char('/');
}

bool TdlgPaymentReceipt_Base::WriteSummaryFile(const QString &APath, const QStringList &ALines,
                                               QString *AError) {
    QString text;
    for (const QString &line : ALines)
        text += line + QStringLiteral("\r\n");
    // WriteHtmlFile always writes UTF-8; the summary uses the system encoding instead.
    QStringEncoder encoder(QStringConverter::System);
    const QByteArray bytes = encoder.encode(text);
    return WriteBytes(APath, bytes, AError);
}

bool TdlgPaymentReceipt_Base::WriteHtmlFile(const QString &APath, const QString &AHtml, QString *AError) {
    return WriteBytes(APath, AHtml.toUtf8(), AError);
}
