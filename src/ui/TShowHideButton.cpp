#include "TShowHideButton.h"

#include <QLineEdit>

TShowHideButton::TShowHideButton(QWidget *AParent) : QToolButton(AParent) {
    //: The show-password toggle's face: hidden dots or plain letters.
    setText(tr("●/A"));
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::toggled, this, &TShowHideButton::Apply);
    Apply();
}

TShowHideButton::TShowHideButton(QLineEdit *AEdit, QWidget *AParent) : TShowHideButton(AParent) {
    SetEdit(AEdit);
}

void TShowHideButton::SetEdit(QLineEdit *AEdit) {
    FEdit = AEdit;
    Apply();
}

void TShowHideButton::Apply() {
    setToolTip(isChecked() ? tr("Hide the password") : tr("Show the password"));
    if (FEdit)
        FEdit->setEchoMode(isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}
