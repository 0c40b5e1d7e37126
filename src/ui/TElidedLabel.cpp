#include "TElidedLabel.h"

#include <QResizeEvent>

#include <algorithm>

TElidedLabel::TElidedLabel(QWidget *AParent) : QLabel(AParent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString &AText) {
    FFullText = AText;
    setToolTip(AText);
    setAccessibleName(AText);
    updateGeometry();
    Elide();
}

QSize TElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    const int full = fm.horizontalAdvance(FFullText) + 2 * margin() + 4;
    return {std::min(full, fm.averageCharWidth() * PreferredChars), fm.height() + 2 * margin()};
}

QSize TElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("M\u2026")) + 2 * margin(), fm.height() + 2 * margin()};
}

void TElidedLabel::resizeEvent(QResizeEvent *AEvent) {
    QLabel::resizeEvent(AEvent);
    Elide();
}

void TElidedLabel::Elide() {
    // Single line: a newline in outside text would otherwise grow the label downwards.
    QString line = FFullText;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(fontMetrics().elidedText(line, Qt::ElideRight, std::max(0, contentsRect().width())));
}
