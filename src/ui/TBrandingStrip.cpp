/*
 * Shows either a line of text or an image in a label centred in a frame that paints its own fill
 * and outline. Each setter clears the other mode's content, stores the colours paintEvent uses,
 * and shows the frame only when there is something to show. Clear resets everything and hides it.
 */
#include "TBrandingStrip.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

// Starts cleared and hidden until a setter gives it content.
TBrandingStrip::TBrandingStrip(QWidget *AParent) : QFrame(AParent), FLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("rectBrand"));
    FLabel->setObjectName(QStringLiteral("lblBrand"));
    FLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    // Margins of 6 at the sides and 2 above and below, matching the 12 and 4 that sizeHint adds.
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(FLabel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Clear();
}

void TBrandingStrip::SetStrip(const QColor &AFill, const QColor &AStroke, const QColor &ATextColor,
                              const QString &AText) {
    FFill = AFill;
    FStroke = AStroke;
    FTextColor = ATextColor;
    // Drops any earlier banner image, since the label would otherwise keep showing it.
    FLabel->setPixmap(QPixmap());
    FLabel->setText(AText.trimmed());
    QPalette palette = FLabel->palette();
    palette.setColor(QPalette::WindowText, ATextColor);
    FLabel->setPalette(palette);
    // Tested on the label's trimmed text, so "   " leaves the strip hidden.
    FConfigured = !FLabel->text().isEmpty();
    setVisible(FConfigured);
    update();
}

void TBrandingStrip::SetBanner(const QPixmap &AImage, const QColor &ABackground) {
    FFill = ABackground;
    // A transparent stroke has alpha 0, so paintEvent draws no outline around an image.
    FStroke = QColor(Qt::transparent);
    FLabel->setText(QString());
    FLabel->setPixmap(AImage);
    FConfigured = !AImage.isNull();
    setVisible(FConfigured);
    update();
}

void TBrandingStrip::SetBanner(const QImage &AImage, const QColor &ABackground) {
    SetBanner(QPixmap::fromImage(AImage), ABackground);
}

void TBrandingStrip::Clear() {
    FFill = FStroke = FTextColor = QColor();
    FLabel->clear();
    FConfigured = false;
    hide();
}

QString TBrandingStrip::Text() const { return FLabel->text(); }

// For example, a label hint of 80×14 gives 92×20, because 14+4 is raised to the minimum height of
// 20.
QSize TBrandingStrip::sizeHint() const {
    const QSize inner = FLabel->sizeHint();
    return {inner.width() + 12, qMax(inner.height() + 4, 20)};
}

void TBrandingStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The outline rectangle is one pixel smaller so its right and bottom edges land inside the
    // widget. An invalid fill, as after Clear, paints nothing.
    const QRect area = rect().adjusted(0, 0, -1, -1);
    if (FFill.isValid())
        painter.fillRect(rect(), FFill);
    if (FStroke.isValid() && FStroke.alpha() > 0) {
        painter.setPen(FStroke);
        painter.drawRect(area);
    }
}
