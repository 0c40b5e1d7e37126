// A label for text from outside (an event name, a file name): elided to the room it is given, never
// widening its window, with the whole text in its tooltip and accessible name.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    // The widest the label asks for, in average characters; beyond that the text is elided.
    static constexpr int PreferredChars = 48;

    explicit TElidedLabel(QWidget *AParent = nullptr);

    void SetFullText(const QString &AText);
    QString FullText() const { return FFullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void Elide();

    QString FFullText;
};
