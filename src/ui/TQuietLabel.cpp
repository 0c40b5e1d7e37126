#include "TQuietLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Reads the label's current text as its name, so the name stays current without the change event a plain
// label sends on every setText.
class TQuietLabelAccessible : public QAccessibleWidget {
public:
    explicit TQuietLabelAccessible(QWidget *AWidget) : QAccessibleWidget(AWidget, QAccessible::StaticText) {}
    QString text(QAccessible::Text AText) const override {
        if (AText == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(AText);
    }
};

QAccessibleInterface *QuietLabelFactory(const QString &AClassName, QObject *AObject) {
    if (AClassName == QLatin1String("TQuietLabel") && AObject && AObject->isWidgetType())
        return new TQuietLabelAccessible(static_cast<QWidget *>(AObject));
    return nullptr;
}

} // namespace

TQuietLabel::TQuietLabel(QWidget *AParent) : QLabel(AParent) {
    static const bool installed = [] {
        QAccessible::installFactory(QuietLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setTextFormat(Qt::PlainText);
    // A plain label announces each new text unless it has a name of its own; the interface above reads the
    // text instead of this name.
    setAccessibleName(QStringLiteral("-"));
}

void TQuietLabel::Announce() {
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    emit Announced(text());
}
