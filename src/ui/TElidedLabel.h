// A label for text from outside (an event name, a file name): drawn elided in the room it is given, never
// widening its window, with the whole text in its text(), tooltip and accessible name.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    // The widest the label asks for, in average characters; beyond that the text is elided.
    static constexpr int PreferredChars = 48;

    explicit TElidedLabel(QWidget *AParent = nullptr);

    void SetFullText(const QString &AText);
    // The text as drawn now: the whole text, or its elided form when the room is short.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
};
