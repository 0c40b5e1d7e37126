/*
 * Keeps the label's text() whole and shortens it only when painting, to the current contents
 * width, while the size hints cap the requested width so that long text cannot widen the window.
 */
#include "TElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

TElidedLabel::TElidedLabel(QWidget *AParent) : QLabel(AParent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TElidedLabel::SetFullText(const QString &AText) {
    // One line: a line break in outside text would otherwise grow the label downwards.
    QString line = AText;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(line);
    setToolTip(AText);
    setAccessibleName(AText);
}

QString TElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width()));
}

QSize TElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // Asks for the full text width plus margins, capped at PreferredChars average characters; with
    // a 10-pixel average width that cap is 480 pixels.
    const int full = fm.horizontalAdvance(text()) + 2 * margin() + 4;
    return {std::min(full, fm.averageCharWidth() * PreferredChars), fm.height() + 2 * margin()};
}

QSize TElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    // Even at its smallest the label leaves room for one character and the ellipsis.
    return {fm.horizontalAdvance(QStringLiteral("M\u2026")) + 2 * margin(), fm.height() + 2 * margin()};
}

void TElidedLabel::paintEvent(QPaintEvent *AEvent) {
    // Text that fits is drawn by the label itself, selection included.
    const QString shown = ShownText();
    // When the text does not fit, the elided string is drawn directly, using the label's frame,
    // alignment and palette.
    if (shown == text()) {
        QLabel::paintEvent(AEvent);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}
