#include "TFocusRing.h"

#include "TUiStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

namespace {

// One ring at a time; it lives inside the window of the control it surrounds, so it goes when that window
// goes and is made again on the next focus change.
QPointer<TFocusRing> &Ring() {
    static QPointer<TFocusRing> ring;
    return ring;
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
    }
    ring->setWidget(AFocused);
}

void TFocusRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(TUiStyle::Color(TUiColor::FocusIndicator), LineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int inset = LineWidth / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - (LineWidth % 2 == 0 ? 1 : 0),
                                     -inset - (LineWidth % 2 == 0 ? 1 : 0)));
}
