/*
 * Gives item views keyboard access to their context menu. SetupGrid turns off Tab walking through
 * the cells, names the grid for screen readers and installs a filter object parented to the grid.
 * The filter turns the Menu key, Shift+F10 and keyboard-caused context-menu events into one menu
 * request at the current cell. The request takes the grid's own route: its
 * customContextMenuRequested signal under a custom policy, otherwise a mouse-style context-menu
 * event sent to the viewport.
 */
#include "TKeyboardAccess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <algorithm>

void TKeyboardAccess::SetupGrid(QAbstractItemView *AGrid, const QString &AName) {
    AGrid->setTabKeyNavigation(false);
    AGrid->setAccessibleName(AName);
    // The filter's parent is the grid, so it is deleted with the grid; the grid is also the one
    // object it watches.
    AGrid->installEventFilter(new TKeyboardAccess(AGrid));
}

bool TKeyboardAccess::eventFilter(QObject *AWatched, QEvent *AEvent) {
    auto *grid = qobject_cast<QAbstractItemView *>(AWatched);
    if (!grid)
        return false;
    if (AEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (menuKey || shiftF10) {
            OpenContextMenu(grid);
            // Consumed, so the view does not also handle the key itself.
            return true;
        }
    } else if (AEvent->type() == QEvent::ContextMenu &&
               static_cast<QContextMenuEvent *>(AEvent)->reason() == QContextMenuEvent::Keyboard) {
        // The platform's own Menu key event lands on the grid, not on its viewport where the mouse's
        // lands; both are sent the same way.
        OpenContextMenu(grid);
        return true;
    }
    return false;
}

void TKeyboardAccess::OpenContextMenu(QAbstractItemView *AGrid) {
    QWidget *viewport = AGrid->viewport();
    const QRect cell = AGrid->visualRect(AGrid->currentIndex());
    // With no current cell, or one scrolled out of view, a point near the top left is used, at
    // most 24 pixels down: a 400 by 300 viewport gives (100, 24).
    const QPoint pos = cell.isValid() && viewport->rect().intersects(cell)
                           ? cell.center()
                           : QPoint(viewport->width() / 4, std::min(viewport->height() / 4, 24));
    // The grid's handler reads the position as the mouse's, on the viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    if (AGrid->contextMenuPolicy() == Qt::CustomContextMenu)
        emit AGrid->customContextMenuRequested(pos);
    else
        QApplication::sendEvent(viewport, &event);
}
