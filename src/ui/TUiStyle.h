// The program's look in one place: named colours, font scaling, coloured button faces and backings, the
// black header band. Windows call these instead of writing style sheets or copying font code.
#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The colours the program's windows use, by role. Each role has a light and a dark value (see TUiScheme); the
// light values are given here.
enum class TUiColor {
    WindowBackground,    // behind the program's windows (light grey F0F0F0)
    HeaderBand,          // the black band at the top of the main window and the dialogs
    HeaderText,          // titles on the header band (white)
    HeaderMakerText,     // the maker's small line on the header band (grey B0B0B0)
    ActionBlue,          // face or backing of an enabled action button (4A70B5)
    ActionGreen,         // face or backing of a "Go" or payment action (1E7B1E)
    ActionDisabled,      // face or backing of a disabled action button (grey C8C8C8)
    ActionDisabledLight, // face of the event dialogs' disabled main button (light grey D3D3D3)
    Text,                // ordinary text, and a label reset after validation (black)
    TextInvalid,         // a label that marks invalid input or a refused file (red CC0000)
    TextIssue,           // the validation issue line and a missing time's label (dark red 8B0000)
    TextMuted,           // secondary text: the version line, the server address, hints (grey 5F5F5F)
    HelpPopup,           // background of the short help pop-ups (pale yellow FFFFE1)
    AmountBox,           // the grey box that shows an amount to pay (E0E0E0)
    FocusIndicator,      // the focus ring (navy 001433, amber FFD54F when dark; 3:1 on every backing)
    ActionText,          // text on an enabled action face (white)
    ActionDisabledText,  // text on a disabled action face (dark grey 4D4D4D)
    TextGreen,           // the coupon code on the window (green 1A7A1A)
    TextLink,            // a link on the window (blue 0645AD)
};

// Which set of role colours the windows use: Dark when the application's palette has a dark window.
enum class TUiScheme { Light, Dark };

// A text colour and the background it is drawn on; every pair meets 4.5:1 in both schemes.
struct TUiColorPair {
    const char *Name;
    TUiColor Background;
    TUiColor Text;
};

// A frame behind a push button whose colour follows the button's enabled state.
class TButtonBacking : public QFrame {
    Q_OBJECT
public:
    TButtonBacking(QPushButton *AButton, QWidget *AParent, TUiColor AEnabled, TUiColor ADisabled);
    QPushButton *Button() const { return FButton; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Update();

    QPushButton *FButton = nullptr;
    TUiColor FEnabled;
    TUiColor FDisabled;
};

class TUiStyle {
public:
    TUiStyle() = delete;

    // The scheme that matches the application's palette now.
    static TUiScheme Scheme();
    // The colour of a role in the current scheme, or in AScheme.
    static QColor Color(TUiColor ARole);
    static QColor Color(TUiColor ARole, TUiScheme AScheme);
    // Every text-on-background pair the windows draw with these roles.
    static const QList<TUiColorPair> &Pairs();
    // "#rrggbb" of a role, for rich text.
    static QString HtmlColor(TUiColor ARole);
    // A rich-text link in the link colour (a label draws links in the application's colour, not its own
    // palette's, so the colour goes into the text). Both parts are escaped here.
    static QString LinkHtml(const QString &AHref, const QString &AText);

    // Marks a widget whose text comes from data (a name, a code, a date, an address) rather than from the
    // program's catalogue, so translation checks leave it alone.
    static void MarkDataText(QWidget *AWidget);
    static constexpr const char *DataTextProperty = "dataText";

    // Scales the widget's current font by AScale (1.0 keeps its size) and makes it bold or not.
    static void ScaleFont(QWidget *AWidget, qreal AScale, bool ABold = false);
    // Text colour of a label, field or button.
    static void SetTextColor(QWidget *AWidget, TUiColor ARole);
    // Fills the widget's background with the colour.
    static void SetBackground(QWidget *AWidget, TUiColor ARole);
    // The background of the program's windows and the text on it, set together so they always contrast.
    static void ApplyWindowBackground(QWidget *AWindow);
    // A read-only, frameless field that reads as muted text on the window rather than as an input box.
    static void SetMutedField(QLineEdit *AEdit);

    // The button as a coloured face: AFace with ActionText while enabled, ADisabledFace with
    // ActionDisabledText while disabled.
    static void SetButtonFace(QPushButton *AButton, TUiColor AFace,
                              TUiColor ADisabledFace = TUiColor::ActionDisabled);
    // Puts AButton on a coloured backing (AEnabled / ADisabled by its state); add the backing to the layout.
    static TButtonBacking *CreateBacking(QPushButton *AButton, QWidget *AParent, const QString &AObjectName,
                                         TUiColor AEnabled = TUiColor::ActionBlue,
                                         TUiColor ADisabled = TUiColor::ActionDisabled);

    // The black header band (object name "pnlHeader") with a grid layout for its labels.
    static QFrame *CreateHeaderBand(QWidget *AParent, const QMargins &AMargins, QGridLayout **ALayout);
    // A label on the header band: the default font scaled by AScale, bold or not, in the role's colour.
    static QLabel *CreateHeaderLabel(const QString &AText, QWidget *AParent, qreal AScale, bool ABold,
                                     TUiColor AColor = TUiColor::HeaderText);
};
