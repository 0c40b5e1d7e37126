#include "TUiStyle.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

QColor TUiStyle::Color(TUiColor ARole) {
    switch (ARole) {
    case TUiColor::WindowBackground:
        return QColor(0xF0, 0xF0, 0xF0);
    case TUiColor::HeaderBand:
        return QColor(Qt::black);
    case TUiColor::HeaderText:
        return QColor(Qt::white);
    case TUiColor::HeaderMakerText:
        return QColor(0xB0, 0xB0, 0xB0);
    case TUiColor::ActionBlue:
        return QColor(0x67, 0x8B, 0xC7);
    case TUiColor::ActionGreen:
        return QColor(0x22, 0x8B, 0x22);
    case TUiColor::ActionDisabled:
        return QColor(0x96, 0x96, 0x96);
    case TUiColor::ActionDisabledLight:
        return QColor(0xD3, 0xD3, 0xD3);
    case TUiColor::Text:
        return QColor(Qt::black);
    case TUiColor::TextInvalid:
        return QColor(0xCC, 0x00, 0x00);
    case TUiColor::TextIssue:
        return QColor(0x8B, 0x00, 0x00);
    case TUiColor::TextMuted:
        return QColor(0x80, 0x80, 0x80);
    case TUiColor::HelpPopup:
        return QColor(0xFF, 0xFF, 0xE1);
    case TUiColor::AmountBox:
        return QColor(0xE0, 0xE0, 0xE0);
    case TUiColor::FocusIndicator:
        return QColor(0x00, 0x27, 0x5C);
    }
    return QColor(Qt::black);
}

QString TUiStyle::HtmlColor(TUiColor ARole) { return Color(ARole).name(QColor::HexRgb); }

void TUiStyle::ScaleFont(QWidget *AWidget, qreal AScale, bool ABold) {
    QFont font = AWidget->font();
    font.setPointSizeF(font.pointSizeF() * AScale);
    font.setBold(ABold);
    AWidget->setFont(font);
}

void TUiStyle::SetTextColor(QWidget *AWidget, TUiColor ARole) {
    const QColor color = Color(ARole);
    QPalette palette = AWidget->palette();
    // Labels paint with WindowText, fields with Text, buttons with ButtonText.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    AWidget->setPalette(palette);
}

void TUiStyle::SetBackground(QWidget *AWidget, TUiColor ARole) {
    AWidget->setAutoFillBackground(true);
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, Color(ARole));
    AWidget->setPalette(palette);
}

void TUiStyle::ApplyWindowBackground(QWidget *AWindow) { SetBackground(AWindow, TUiColor::WindowBackground); }

void TUiStyle::SetMutedField(QLineEdit *AEdit) {
    AEdit->setReadOnly(true);
    AEdit->setFrame(false);
    QPalette palette = AEdit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    AEdit->setPalette(palette);
    SetTextColor(AEdit, TUiColor::TextMuted);
}

void TUiStyle::SetButtonFace(QPushButton *AButton, TUiColor AFace, TUiColor ADisabledFace) {
    // A coloured face needs a style sheet: native styles ignore the palette's button colour. It is made here
    // from the named colours so that no window writes one of its own.
    const QColor face = Color(AFace);
    const QColor disabled = Color(ADisabledFace);
    AButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 3px;"
                       " padding: 5px 18px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 2px solid %3; }"
                       "QPushButton:disabled { background: %4; border: 1px solid %5; color: %6; }")
            .arg(face.name(), face.darker(130).name(), face.darker(220).name(), disabled.name(),
                 disabled.darker(115).name(), HtmlColor(TUiColor::WindowBackground)));
}

TButtonBacking *TUiStyle::CreateBacking(QPushButton *AButton, QWidget *AParent, const QString &AObjectName,
                                        TUiColor AEnabled, TUiColor ADisabled) {
    auto *backing = new TButtonBacking(AButton, AParent, AEnabled, ADisabled);
    backing->setObjectName(AObjectName);
    return backing;
}

QFrame *TUiStyle::CreateHeaderBand(QWidget *AParent, const QMargins &AMargins, QGridLayout **ALayout) {
    auto *band = new QFrame(AParent);
    band->setObjectName(QStringLiteral("pnlHeader"));
    SetBackground(band, TUiColor::HeaderBand);
    auto *layout = new QGridLayout(band);
    layout->setContentsMargins(AMargins);
    if (ALayout)
        *ALayout = layout;
    return band;
}

QLabel *TUiStyle::CreateHeaderLabel(const QString &AText, QWidget *AParent, qreal AScale, bool ABold,
                                    TUiColor AColor) {
    auto *label = new QLabel(AText, AParent);
    ScaleFont(label, AScale, ABold);
    SetTextColor(label, AColor);
    return label;
}

// ---------------------------------------------------------------------------------------------------------------

TButtonBacking::TButtonBacking(QPushButton *AButton, QWidget *AParent, TUiColor AEnabled, TUiColor ADisabled)
    : QFrame(AParent), FButton(AButton), FEnabled(AEnabled), FDisabled(ADisabled) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    AButton->setParent(this);
    AButton->setAutoDefault(false);
    layout->addWidget(AButton);
    // The button's enabled state changes from many places; following it here keeps them all right.
    AButton->installEventFilter(this);
    Update();
}

bool TButtonBacking::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FButton && AEvent->type() == QEvent::EnabledChange)
        Update();
    return QFrame::eventFilter(AWatched, AEvent);
}

void TButtonBacking::Update() { TUiStyle::SetBackground(this, FButton->isEnabled() ? FEnabled : FDisabled); }
