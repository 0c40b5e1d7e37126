// The look of the payment and event dialogs in one place: header band with description and branding,
// coloured button backing and faces.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TBrandingStrip;
class TDO_ClientConfig;

class TDialogLook {
    Q_DECLARE_TR_FUNCTIONS(TDialogLook)

public:
    TDialogLook() = delete;

    // The band at the top of a payment dialog: product name, the description in the middle, the maker at
    // the right and the customer's branding strip below. Returns the band; ADescription and ABrand receive
    // the two parts the dialog fills later.
    static QFrame *CreateTopBand(QWidget *AParent, QLabel **ADescription, TBrandingStrip **ABrand);
    static void ApplyBranding(TBrandingStrip &AStrip, const TDO_ClientConfig &AConfig);

    // Colours of the action button's backing.
    static QColor ActionEnabledColor() { return QColor(0x22, 0x8B, 0x22); } // forest green
    static QColor ActionDisabledColor() { return QColor(0x96, 0x96, 0x96); }
    // The grey of the amount box.
    static QColor AmountBoxColor() { return QColor(0xE4, 0xE4, 0xE4); }
    // Large green text of the coupon code label.
    static QColor CouponLabelColor() { return ActionEnabledColor(); }
    // Validation marks of the event dialog.
    static QColor InvalidColor() { return QColor(Qt::red); }
    static QColor IssueColor() { return QColor(0x8B, 0x00, 0x00); } // dark red

    // A dialog's main button: a blue face while enabled, light grey while not.
    static void ApplyMainButtonFace(QPushButton *AButton);
    // A label's text colour; an invalid colour restores the palette's own.
    static void SetLabelColor(QLabel *ALabel, const QColor &AColor);
};

// A coloured rectangle behind one button: green while the button is enabled, grey while it is not.
class TActionBacking : public QFrame {
    Q_OBJECT
public:
    TActionBacking(QPushButton *AButton, QWidget *AParent);
    QColor CurrentColor() const;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QPushButton *FButton = nullptr;
};
