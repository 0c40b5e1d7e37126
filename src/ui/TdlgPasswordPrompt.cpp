/*
 * Builds a modal prompt with one masked entry, a show/hide toggle, an optional red notice line and
 * OK/Cancel, plus a password variant that only sets the captions and an object name. The
 * constructor connects the entry's text changes to UpdateOK, so OK always follows the trimmed
 * entry. Call SetNotice before Execute to explain a repeated prompt, then read Entry after Execute
 * returns.
 */
#include "TdlgPasswordPrompt.h"

#include "ui/TShowHideButton.h"
#include "ui/TUiStyle.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgSecretPrompt::TdlgSecretPrompt(const QString &ACaption, const QString &ALabel, QWidget *AParent)
    : QDialog(AParent) {
    setWindowTitle(ACaption);
    TUiStyle::ApplyWindowBackground(this);
    setModal(true);

    // Plain text, so a notice built from outside values is never read as markup. It stays hidden
    // until SetNotice gives it text.
    FNotice = new QLabel(this);
    FNotice->setObjectName(QStringLiteral("lblNotice"));
    FNotice->setTextFormat(Qt::PlainText);
    FNotice->setWordWrap(true);
    TUiStyle::SetTextColor(FNotice, TUiColor::TextInvalid);
    FNotice->hide();
    FLabel = new QLabel(ALabel, this);
    FLabel->setObjectName(QStringLiteral("lblEntry"));
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("edtEntry"));
    FEdit->setEchoMode(QLineEdit::Password);
    FLabel->setBuddy(FEdit);
    FShowHide = new TShowHideButton(FEdit, this);
    FShowHide->setObjectName(QStringLiteral("btnShowHide"));

    auto *buttons = new QDialogButtonBox(this);
    FOK = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    FOK->setObjectName(QStringLiteral("btnOK"));
    FOK->setDefault(true);
    FCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(FEdit, 1);
    row->addWidget(FShowHide);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FNotice);
    layout->addWidget(FLabel);
    layout->addLayout(row);
    layout->addWidget(buttons);

    connect(FEdit, &QLineEdit::textChanged, this, &TdlgSecretPrompt::UpdateOK);
    // Sets the starting state: the field is empty, so OK starts disabled.
    UpdateOK();
    FEdit->setFocus();
    // Wide enough for the caption in the title bar and a notice on one line.
    setMinimumWidth(qMax(minimumSizeHint().width(), fontMetrics().horizontalAdvance(ACaption) * 3));
}

void TdlgSecretPrompt::SetNotice(const QString &AText) {
    FNotice->setText(AText);
    FNotice->setVisible(!AText.isEmpty());
    // The minimum width only ever grows, so a notice that was shown keeps its width after it is
    // cleared. The 40 leaves room for the margins.
    setMinimumWidth(qMax(minimumWidth(), FNotice->fontMetrics().horizontalAdvance(AText) + 40));
}

QString TdlgSecretPrompt::Notice() const { return FNotice->text(); }

bool TdlgSecretPrompt::Execute() {
    FEdit->setFocus();
    return exec() == QDialog::Accepted;
}

// Blanks around the entry are dropped, so a field of spaces counts as empty and keeps OK disabled.
QString TdlgSecretPrompt::Entry() const { return FEdit->text().trimmed(); }

void TdlgSecretPrompt::UpdateOK() { FOK->setEnabled(!Entry().isEmpty()); }

TdlgPasswordPrompt::TdlgPasswordPrompt(QWidget *AParent)
    : TdlgSecretPrompt(tr("Enter Password"), tr("Password"), AParent) {
    setObjectName(QStringLiteral("dlgPasswordPrompt"));
}
