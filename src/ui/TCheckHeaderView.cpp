/*
 * Paints a check box over header section 0, with its state taken from a callback that the grid
 * supplies. A left click on that section is turned into CheckBoxClicked instead of ordinary header
 * handling. The grid changes the rows' ticks and calls UpdateCheckBox to repaint.
 */
#include "TCheckHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

TCheckHeaderView::TCheckHeaderView(QWidget *AParent) : QHeaderView(Qt::Horizontal, AParent) {
    setSectionsClickable(true);
}

// Repaints only the strip of section 0 rather than the whole header.
void TCheckHeaderView::UpdateCheckBox() {
    viewport()->update(sectionViewportPosition(0), 0, sectionSize(0), height());
}

void TCheckHeaderView::paintSection(QPainter *APainter, const QRect &ARect, int ALogicalIndex) const {
    APainter->save();
    // Save and restore keep the base painting's pen and brush from leaking into the check box
    // drawing.
    QHeaderView::paintSection(APainter, ARect, ALogicalIndex);
    APainter->restore();
    if (ALogicalIndex != 0)
        return;
    QStyleOptionButton box;
    const QSize size = style()->sizeFromContents(QStyle::CT_CheckBox, &box, QSize(), this);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this);
    // Centres the indicator in the section, clamping its height to the style's check box height.
    // For example, a 30×24 section with a 13-pixel indicator puts it 8 pixels in and 5 down.
    box.rect =
        QRect(ARect.left() + (ARect.width() - indicator) / 2, ARect.top() + (ARect.height() - indicator) / 2,
              indicator, qMin(indicator, size.height()));
    box.state = QStyle::State_Enabled;
    switch (CheckState()) {
    case Qt::Checked:
        box.state |= QStyle::State_On;
        break;
    case Qt::PartiallyChecked:
        box.state |= QStyle::State_NoChange;
        break;
    case Qt::Unchecked:
        box.state |= QStyle::State_Off;
        break;
    }
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, APainter, this);
}

void TCheckHeaderView::mousePressEvent(QMouseEvent *AEvent) {
    // Clicks on section 0 are consumed here, so that section never sorts or selects. A partially
    // checked box sends true. Other clicks go to QHeaderView.
    if (AEvent->button() == Qt::LeftButton && logicalIndexAt(AEvent->position().toPoint()) == 0) {
        // Anything short of every row ticked becomes every row ticked; a full box clears all.
        emit CheckBoxClicked(CheckState() != Qt::Checked);
        UpdateCheckBox();
        return;
    }
    QHeaderView::mousePressEvent(AEvent);
}
