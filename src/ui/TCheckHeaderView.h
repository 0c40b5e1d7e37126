// A horizontal grid header whose first section holds a check box standing for every row of the grid.
#pragma once

#include <QHeaderView>

#include <functional>

class TCheckHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit TCheckHeaderView(QWidget *AParent = nullptr);

    // Where the box takes its state from: unchecked, partially checked (some rows) or checked (every row).
    void SetStateSource(std::function<Qt::CheckState()> ASource) { FStateSource = std::move(ASource); }
    Qt::CheckState CheckState() const { return FStateSource ? FStateSource() : Qt::Unchecked; }
    // Repaints the box after the rows' ticks changed.
    void UpdateCheckBox();

signals:
    // The box in section 0 was clicked; the grid decides what ticking or clearing all means.
    void CheckBoxClicked(bool AChecked);

protected:
    void paintSection(QPainter *APainter, const QRect &ARect, int ALogicalIndex) const override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    std::function<Qt::CheckState()> FStateSource;
};
