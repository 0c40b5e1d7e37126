// The ring drawn around whichever control has the keyboard focus, in the focus indicator's colour, so that
// focus is visible on every control whatever the platform style draws (or fails to draw) itself.
#pragma once

#include <QFocusFrame>

class TFocusRing : public QFocusFrame {
    Q_OBJECT
public:
    // Width of the ring's line in pixels.
    static constexpr int LineWidth = 2;

    // From now on the focused control of every window of the program carries the ring. Once per program.
    static void Install();
    // The ring around the control that has the focus now; null when there is none.
    static TFocusRing *Current();

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    using QFocusFrame::QFocusFrame;
    static void Follow(QWidget *AFocused);
};
