#include "TFocusRing.h"

#include "TUiStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace {

// One ring at a time; it lives inside the window of the control it surrounds, so it goes when that window
// goes and is made again on the next focus change.
QPointer<TFocusRing> &Ring() {
    static QPointer<TFocusRing> ring;
    return ring;
}

// Places the ring over the window rather than inside the control's parent, which would clip its outer edge
// (a field flush with the edge of its panel).
class TRingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint AHint, const QStyleOption *AOption, const QWidget *AWidget,
                  QStyleHintReturn *AReturn) const override {
        if (AHint == SH_FocusFrame_AboveWidget)
            return 1;
        // No mask: the ring paints its own edges, which move inwards where the window cuts it off.
        if (AHint == SH_FocusFrame_Mask)
            return 0;
        return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturn);
    }
};

QStyle *RingStyle() {
    static QPointer<TRingStyle> style;
    if (!style) {
        style = new TRingStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void TFocusRing::Install() {
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *ANow) { Follow(ANow); });
    Follow(QApplication::focusWidget());
}

TFocusRing *TFocusRing::Current() {
    TFocusRing *ring = Ring();
    return ring && ring->widget() && ring->isVisible() ? ring : nullptr;
}

void TFocusRing::Follow(QWidget *AFocused) {
    // Pop-ups (menus, a combo box's list) show their own current item; a window has no ring round itself.
    const bool ringed = AFocused && !AFocused->isWindow() && AFocused->window()->windowType() != Qt::Popup &&
                        AFocused->window()->windowType() != Qt::ToolTip;
    QPointer<TFocusRing> &ring = Ring();
    if (!ringed) {
        if (ring)
            ring->setWidget(nullptr);
        return;
    }
    if (!ring) {
        ring = new TFocusRing(AFocused);
        ring->setObjectName(QStringLiteral("focusRing"));
        ring->setStyle(RingStyle());
    }
    ring->setWidget(AFocused);
}

void TFocusRing::paintEvent(QPaintEvent *) {
    // Four solid bars along the edges: exact pixels whatever the pen rules of the paint engine.
    QPainter painter(this);
    const QColor color = TUiStyle::Color(TUiColor::FocusIndicator);
    // A control flush with the window's edge would lose that side of the ring outside the window.
    QRect all = rect();
    if (const QWidget *holder = parentWidget())
        all = all.intersected(QRect(mapFromParent(QPoint(0, 0)), holder->size()));
    painter.fillRect(QRect(all.left(), all.top(), all.width(), LineWidth), color);
    painter.fillRect(QRect(all.left(), all.bottom() - LineWidth + 1, all.width(), LineWidth), color);
    painter.fillRect(QRect(all.left(), all.top(), LineWidth, all.height()), color);
    painter.fillRect(QRect(all.right() - LineWidth + 1, all.top(), LineWidth, all.height()), color);
}
