/*
 * Maps each colour role to a light or dark value, choosing the scheme from the lightness of the
 * application palette's window colour each time a colour is asked for. The other helpers push
 * those colours into widget palettes, a generated button style sheet or a filled frame, so the
 * scheme is read only when they are applied: a widget styled earlier keeps the colours it got
 * then. TButtonBacking watches its button's events and refills itself from one of its two roles
 * whenever the enabled state changes. Pairs lists which text roles sit on which backgrounds.
 */
#include "TUiStyle.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

TUiScheme TUiStyle::Scheme() {
    // Lightness runs from 0 to 1: a window colour of 2B2B2B has lightness about 0.17 and gives
    // Dark, while F0F0F0 has about 0.94 and gives Light.
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5 ? TUiScheme::Dark
                                                                                 : TUiScheme::Light;
}

// Asks for the scheme on every call, so the same role can give different colours before and after
// the palette changes.
QColor TUiStyle::Color(TUiColor ARole) { return Color(ARole, Scheme()); }

QColor TUiStyle::Color(TUiColor ARole, TUiScheme AScheme) {
    // Light and dark value of each role. The brand's blue and green are darkened enough to carry white text;
    // on a dark window the coloured texts are lightened instead.
    const bool dark = AScheme == TUiScheme::Dark;
    // HeaderBand, HeaderText, HeaderMakerText, ActionBlue, ActionGreen and ActionText return the
    // same colour in both schemes.
    switch (ARole) {
    case TUiColor::WindowBackground:
        return dark ? QColor(0x2B, 0x2B, 0x2B) : QColor(0xF0, 0xF0, 0xF0);
    case TUiColor::HeaderBand:
        return QColor(Qt::black);
    case TUiColor::HeaderText:
        return QColor(Qt::white);
    case TUiColor::HeaderMakerText:
        return QColor(0xB0, 0xB0, 0xB0);
    case TUiColor::ActionBlue:
        return QColor(0x4A, 0x70, 0xB5);
    case TUiColor::ActionGreen:
        return QColor(0x1E, 0x7B, 0x1E);
    case TUiColor::ActionDisabled:
        return dark ? QColor(0x4A, 0x4A, 0x4A) : QColor(0xC8, 0xC8, 0xC8);
    case TUiColor::ActionDisabledLight:
        return dark ? QColor(0x47, 0x47, 0x47) : QColor(0xD3, 0xD3, 0xD3);
    case TUiColor::Text:
        return dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::black);
    case TUiColor::TextInvalid:
        return dark ? QColor(0xFF, 0x70, 0x70) : QColor(0xCC, 0x00, 0x00);
    case TUiColor::TextIssue:
        return dark ? QColor(0xFF, 0xA0, 0xA0) : QColor(0x8B, 0x00, 0x00);
    case TUiColor::TextMuted:
        return dark ? QColor(0xA8, 0xA8, 0xA8) : QColor(0x5F, 0x5F, 0x5F);
    case TUiColor::HelpPopup:
        return dark ? QColor(0x45, 0x45, 0x2A) : QColor(0xFF, 0xFF, 0xE1);
    case TUiColor::AmountBox:
        return dark ? QColor(0x3C, 0x3C, 0x3C) : QColor(0xE0, 0xE0, 0xE0);
    case TUiColor::ActionText:
        return QColor(Qt::white);
    case TUiColor::ActionDisabledText:
        return dark ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x4D, 0x4D, 0x4D);
    case TUiColor::TextGreen:
        return dark ? QColor(0x6C, 0xCF, 0x6C) : QColor(0x1A, 0x7A, 0x1A);
    case TUiColor::TextLink:
        return dark ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x06, 0x45, 0xAD);
    case TUiColor::FocusIndicator:
        return dark ? QColor(0xFF, 0xD5, 0x4F) : QColor(0x00, 0x14, 0x33);
    }
    // Reached only for a value outside the enumerators handled above, such as one cast from an
    // integer.
    return QColor(Qt::black);
}

const QList<TUiColorPair> &TUiStyle::Pairs() {
    // Built once on the first call and then shared by reference; entries name roles rather than
    // colours, so they hold for either scheme.
    static const QList<TUiColorPair> pairs{
        {"window text", TUiColor::WindowBackground, TUiColor::Text},
        {"muted text, hints", TUiColor::WindowBackground, TUiColor::TextMuted},
        {"invalid input", TUiColor::WindowBackground, TUiColor::TextInvalid},
        {"validation issue", TUiColor::WindowBackground, TUiColor::TextIssue},
        {"coupon code", TUiColor::WindowBackground, TUiColor::TextGreen},
        {"link", TUiColor::WindowBackground, TUiColor::TextLink},
        {"header title", TUiColor::HeaderBand, TUiColor::HeaderText},
        {"header maker line", TUiColor::HeaderBand, TUiColor::HeaderMakerText},
        {"blue action button", TUiColor::ActionBlue, TUiColor::ActionText},
        {"green action button", TUiColor::ActionGreen, TUiColor::ActionText},
        {"disabled action button", TUiColor::ActionDisabled, TUiColor::ActionDisabledText},
        {"disabled main button", TUiColor::ActionDisabledLight, TUiColor::ActionDisabledText},
        {"help pop-up", TUiColor::HelpPopup, TUiColor::Text},
        {"amount box", TUiColor::AmountBox, TUiColor::Text},
        // The focus ring is drawn round a control, on the window (3:1 would do; it meets the text's 4.5:1).
        {"focus ring", TUiColor::WindowBackground, TUiColor::FocusIndicator},
        {"focus ring in a help pop-up", TUiColor::HelpPopup, TUiColor::FocusIndicator},
    };
    return pairs;
}

QString TUiStyle::LinkHtml(const QString &AHref, const QString &AText) {
    // Escaping both parts keeps quotes or angle brackets in them from ending the attribute or
    // adding markup; the colour is the link role's value at call time.
    return QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
        .arg(AHref.toHtmlEscaped(), HtmlColor(TUiColor::TextLink), AText.toHtmlEscaped());
}

void TUiStyle::MarkDataText(QWidget *AWidget) { AWidget->setProperty(DataTextProperty, true); }

QString TUiStyle::HtmlColor(TUiColor ARole) { return Color(ARole).name(QColor::HexRgb); }

void TUiStyle::ScaleFont(QWidget *AWidget, qreal AScale, bool ABold) {
    QFont font = AWidget->font();
    // A 9-point font with AScale 1.5 becomes 13.5 points; ABold replaces the weight either way, so
    // passing false also clears an existing bold.
    font.setPointSizeF(font.pointSizeF() * AScale);
    font.setBold(ABold);
    AWidget->setFont(font);
}

void TUiStyle::SetTextColor(QWidget *AWidget, TUiColor ARole) {
    const QColor color = Color(ARole);
    // The palette is copied, changed and set back, so roles not touched here keep their values.
    QPalette palette = AWidget->palette();
    // Labels paint with WindowText, fields with Text, buttons with ButtonText.
    palette.setColor(QPalette::WindowText, color);
    // setColor without a colour group writes every group, so the colour also holds while the
    // widget is disabled.
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    AWidget->setPalette(palette);
}

void TUiStyle::SetBackground(QWidget *AWidget, TUiColor ARole) {
    // Without autofill the Window role is not painted and the parent shows through.
    AWidget->setAutoFillBackground(true);
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, Color(ARole));
    AWidget->setPalette(palette);
}

void TUiStyle::ApplyWindowBackground(QWidget *AWindow) {
    // Forcing the background alone left the palette's text on it (white on light grey under a dark theme).
    SetBackground(AWindow, TUiColor::WindowBackground);
    // Read after SetBackground so the window colour just set is kept.
    QPalette palette = AWindow->palette();
    palette.setColor(QPalette::WindowText, Color(TUiColor::Text));
    // Disabled controls stay told apart, in a grey that can still be read.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Color(TUiColor::TextMuted));
    palette.setColor(QPalette::Link, Color(TUiColor::TextLink));
    palette.setColor(QPalette::LinkVisited, Color(TUiColor::TextLink));
    AWindow->setPalette(palette);
}

void TUiStyle::SetMutedField(QLineEdit *AEdit) {
    AEdit->setReadOnly(true);
    AEdit->setFrame(false);
    QPalette palette = AEdit->palette();
    // A transparent Base lets the window background show where the field's box would be.
    palette.setColor(QPalette::Base, Qt::transparent);
    AEdit->setPalette(palette);
    // Runs last and reads the palette just set, so the transparent Base survives.
    SetTextColor(AEdit, TUiColor::TextMuted);
}

void TUiStyle::SetButtonFace(QPushButton *AButton, TUiColor AFace, TUiColor ADisabledFace) {
    // A coloured face needs a style sheet: native styles ignore the palette's button colour. It is made here
    // from the named colours so that no window writes one of its own.
    const QColor face = Color(AFace);
    const QColor disabled = Color(ADisabledFace);
    // The first arg() fills %1 to %6 in order and the second fills %7, the lowest marker left. The
    // border and pressed face are the face made darker by 130 (value divided by 1.3), the focus
    // border by 220. Any style sheet already on the button is replaced.
    AButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %7; border: 1px solid %2; border-radius: 3px;"
                       " padding: 5px 18px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:focus { border: 2px solid %3; }"
                       "QPushButton:disabled { background: %4; border: 1px solid %5; color: %6; }")
            .arg(face.name(), face.darker(130).name(), face.darker(220).name(), disabled.name(),
                 disabled.darker(115).name(), HtmlColor(TUiColor::ActionDisabledText))
            .arg(HtmlColor(TUiColor::ActionText)));
}

TButtonBacking *TUiStyle::CreateBacking(QPushButton *AButton, QWidget *AParent, const QString &AObjectName,
                                        TUiColor AEnabled, TUiColor ADisabled) {
    // The backing is owned by AParent and takes the button as its child, so the caller lays out
    // the backing, not the button.
    auto *backing = new TButtonBacking(AButton, AParent, AEnabled, ADisabled);
    backing->setObjectName(AObjectName);
    return backing;
}

QFrame *TUiStyle::CreateHeaderBand(QWidget *AParent, const QMargins &AMargins, QGridLayout **ALayout) {
    auto *band = new QFrame(AParent);
    band->setObjectName(QStringLiteral("pnlHeader"));
    // SetBackground turns on autofill, so the band is painted over the window background.
    SetBackground(band, TUiColor::HeaderBand);
    auto *layout = new QGridLayout(band);
    layout->setContentsMargins(AMargins);
    // ALayout may be null when the caller does not need the grid.
    if (ALayout)
        *ALayout = layout;
    return band;
}

QLabel *TUiStyle::CreateHeaderLabel(const QString &AText, QWidget *AParent, qreal AScale, bool ABold,
                                    TUiColor AColor) {
    auto *label = new QLabel(AText, AParent);
    // The label inherits AParent's font, so AScale is relative to that.
    ScaleFont(label, AScale, ABold);
    SetTextColor(label, AColor);
    return label;
}

// ---------------------------------------------------------------------------------------------------------------

TButtonBacking::TButtonBacking(QPushButton *AButton, QWidget *AParent, TUiColor AEnabled, TUiColor ADisabled)
    : QFrame(AParent), FButton(AButton), FEnabled(AEnabled), FDisabled(ADisabled) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Reparenting takes the button out of any layout it was in; from here on it is destroyed with
    // the backing.
    AButton->setParent(this);
    // Without this a focused button in a dialog could become the default and take the Enter key.
    AButton->setAutoDefault(false);
    layout->addWidget(AButton);
    // The button's enabled state changes from many places; following it here keeps them all right.
    AButton->installEventFilter(this);
    // EnabledChange arrives only on later changes, so the starting colour is set here.
    Update();
}

bool TButtonBacking::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FButton && AEvent->type() == QEvent::EnabledChange)
        Update();
    // The event is handed on to the base class, which does not stop it.
    return QFrame::eventFilter(AWatched, AEvent);
}

// isEnabled is also false while an ancestor is disabled, so the backing then shows FDisabled.
void TButtonBacking::Update() { TUiStyle::SetBackground(this, FButton->isEnabled() ? FEnabled : FDisabled); }
