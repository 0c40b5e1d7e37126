// The "State / Province" drop-down of the payment dialogs: "-" and the 50 states of the United States.
#pragma once

#include <QComboBox>

class TStateComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TStateComboBox(QWidget *AParent = nullptr);

    // "-", then "Alabama - AL" to "Wyoming - WY" in alphabetical order.
    static QStringList Items();
    // The text after an item's first "-", trimmed: "Alabama - AL" gives "AL", "-" gives "".
    static QString CodeOfItem(const QString &AItem);

    // The code of the selected item.
    QString Code() const { return CodeOfItem(currentText()); }
    // Selects the last item whose text ends with ACode (letter case ignored), or "-" when the code is
    // empty or matches nothing.
    void SelectCode(const QString &ACode);

protected:
    // A typed character selects the first item that begins with it (letter case ignored).
    void keyPressEvent(QKeyEvent *AEvent) override;
};
