// A label whose every change is not spoken by screen readers (a clock that ticks): it is spoken only when
// Announce is called, while a reader that visits it always reads the text shown now.
#pragma once

#include <QLabel>

class TQuietLabel : public QLabel {
    Q_OBJECT
public:
    explicit TQuietLabel(QWidget *AParent = nullptr);

    // Asks screen readers to speak the text shown now.
    void Announce();

signals:
    // Announce has asked readers to speak AText.
    void Announced(const QString &AText);
};
