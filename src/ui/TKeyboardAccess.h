// Keyboard access shared by the windows' grids: Tab leaves them and their context menu opens from the
// keyboard.
#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;
class QWidget;

class TKeyboardAccess : public QObject {
    Q_OBJECT
public:
    // Tab and Shift+Tab leave AGrid for the next control instead of walking its cells (arrows do that), and
    // the Menu key and Shift+F10 open its context menu at the current cell. AName is what a screen reader
    // calls the grid.
    static void SetupGrid(QAbstractItemView *AGrid, const QString &AName);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    using QObject::QObject;
    void OpenContextMenu(QAbstractItemView *AGrid);
};
