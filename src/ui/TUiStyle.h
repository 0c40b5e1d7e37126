// The program's look in one place: named colours, font scaling, coloured button faces and backings, the
// black header band. Windows call these instead of writing style sheets or copying font code.
#pragma once

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The colours the program's windows use, by role.
enum class TUiColor {
    WindowBackground,    // light grey behind the program's windows (F0F0F0)
    HeaderBand,          // the black band at the top of the main window and the dialogs
    HeaderText,          // titles on the header band (white)
    HeaderMakerText,     // the maker's small line on the header band (grey B0B0B0)
    ActionBlue,          // face or backing of an enabled action button (678BC7)
    ActionGreen,         // face or backing of a "Go" or payment action; the coupon code text (228B22)
    ActionDisabled,      // face or backing of a disabled action button (grey 969696)
    ActionDisabledLight, // face of the event dialogs' disabled main button (light grey D3D3D3)
    Text,                // ordinary text, and a label reset after validation (black)
    TextInvalid,         // a label that marks invalid input or a refused file (red CC0000)
    TextIssue,           // the validation issue line and a missing time's label (dark red 8B0000)
    TextMuted,           // small secondary text: the version line, the server address (grey 808080)
    HelpPopup,           // background of the short help pop-ups (pale yellow FFFFE1)
    AmountBox,           // the grey box that shows an amount to pay (E0E0E0)
    FocusIndicator,      // the ring round the focused control (dark navy 00275C, 3:1 on every backing)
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

    // The colour of a role.
    static QColor Color(TUiColor ARole);
    // "#rrggbb" of a role, for rich text.
    static QString HtmlColor(TUiColor ARole);

    // Scales the widget's current font by AScale (1.0 keeps its size) and makes it bold or not.
    static void ScaleFont(QWidget *AWidget, qreal AScale, bool ABold = false);
    // Text colour of a label, field or button.
    static void SetTextColor(QWidget *AWidget, TUiColor ARole);
    // Fills the widget's background with the colour.
    static void SetBackground(QWidget *AWidget, TUiColor ARole);
    // The light grey background of the program's windows.
    static void ApplyWindowBackground(QWidget *AWindow);
    // A read-only, frameless field that reads as muted text on the window rather than as an input box.
    static void SetMutedField(QLineEdit *AEdit);

    // The button as a coloured face with white text: AFace while enabled, ADisabledFace while disabled.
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
