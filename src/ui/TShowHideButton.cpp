#include "TShowHideButton.h"

#include <QLineEdit>

TShowHideButton::TShowHideButton(QWidget *AParent) : QToolButton(AParent) {
    //: The show-password toggle's face: hidden dots or plain letters.
    setText(tr("●/A"));
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    // The face is a symbol; a screen reader says what the toggle does, and its pressed state says which.
    setAccessibleName(tr("Show password"));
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
