#include "TdlgAbout.h"

#include "ui/TUiStyle.h"
#include "util/TzovUtil_ApplicationVersion.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgAbout::TdlgAbout(QWidget *AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("dlgAbout"));
    setWindowTitle(tr("About"));
    TUiStyle::ApplyWindowBackground(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto *title = new QLabel(tr("Tavix Corlan"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    TUiStyle::ScaleFont(title, 2.0, true);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setTextFormat(Qt::RichText);
    // The label is set to rich text for the bold caption, so the version is HTML-escaped; a
    // character such as < or & would otherwise be read as markup.
    lblVersion->setText(
        tr("<b>Version:</b> %1").arg(TzovUtil_ApplicationVersion::Version_AsString().toHtmlEscaped()));

    lblOSDescription = new QLabel(this);
    lblOSDescription->setObjectName(QStringLiteral("lblOSDescription"));
    lblOSDescription->setTextFormat(Qt::RichText);
    lblOSDescription->setWordWrap(true);
    // The host description is escaped for the same reason, and word wrap lets a long description
    // break over lines.
    lblOSDescription->setText(
        tr("<b>Host:</b> %1").arg(TzovUtil_ApplicationVersion::OSDescription().toHtmlEscaped()));

    lblCopyright = new QLabel(Text_Copyright(), this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));

    txtServerBaseURL = new QLineEdit(this);
    txtServerBaseURL->setObjectName(QStringLiteral("txtServerBaseURL"));
    TUiStyle::SetMutedField(txtServerBaseURL);
    txtServerBaseURL->setAccessibleName(tr("Server address"));

    auto *btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // Close accepts the dialog, so exec() returns Accepted; the title-bar close button rejects it
    // instead.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(lblVersion);
    layout->addWidget(lblOSDescription);
    layout->addWidget(lblCopyright);
    layout->addSpacing(6);
    layout->addWidget(txtServerBaseURL);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // With SetFixedSize the layout fixes the dialog to its size hint, so it follows the length of
    // its texts but cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TdlgAbout::SetServerBaseURL(const QString &AURL) {
    txtServerBaseURL->setText(AURL);
    // QLineEdit::setText leaves the cursor at the end, which would scroll a long address so only
    // its tail shows; moving the cursor to 0 shows its start.
    txtServerBaseURL->setCursorPosition(0);
}

QString TdlgAbout::ServerBaseURL() const { return txtServerBaseURL->text(); }

QString TdlgAbout::Text_Copyright() { return tr("Copyright \u00A9 2020-2025 Tavix. All rights reserved."); }
