/*
 * Fills a read-only combo box with a "-" placeholder followed by the state items, converts between
 * an item and its postal code, and replaces the key handling with a one-character jump. Reading a
 * code goes through CodeOfItem on the current text. SelectCode goes the other way by suffix match,
 * so the two agree on these item texts.
 */
#include "TStateComboBox.h"

#include <QKeyEvent>

namespace {

// Names are proper nouns and the codes postal codes, so they are not translated.
const char *const StateItems[] = {
    "Alabama - AL",        "Alaska - AK",       "Arizona - AZ",      "Arkansas - AR",
    "California - CA",     "Colorado - CO",     "Connecticut - CT",  "Delaware - DE",
    "Florida - FL",        "Georgia - GA",      "Hawaii - HI",       "Idaho - ID",
    "Illinois - IL",       "Indiana - IN",      "Iowa - IA",         "Kansas - KS",
    "Kentucky - KY",       "Louisiana - LA",    "Maine - ME",        "Maryland - MD",
    "Massachusetts - MA",  "Michigan - MI",     "Minnesota - MN",    "Mississippi - MS",
    "Missouri - MO",       "Montana - MT",      "Nebraska - NE",     "Nevada - NV",
    "New Hampshire - NH",  "New Jersey - NJ",   "New Mexico - NM",   "New York - NY",
    "North Carolina - NC", "North Dakota - ND", "Ohio - OH",         "Oklahoma - OK",
    "Oregon - OR",         "Pennsylvania - PA", "Rhode Island - RI", "South Carolina - SC",
    "South Dakota - SD",   "Tennessee - TN",    "Texas - TX",        "Utah - UT",
    "Vermont - VT",        "Virginia - VA",     "Washington - WA",   "West Virginia - WV",
    "Wisconsin - WI",      "Wyoming - WY"};

} // namespace

TStateComboBox::TStateComboBox(QWidget *AParent) : QComboBox(AParent) {
    setEditable(false);
    setMaxVisibleItems(16);
    addItems(Items());
}

QStringList TStateComboBox::Items() {
    // Index 0 is the placeholder that SelectCode falls back to.
    QStringList items{QStringLiteral("-")};
    for (const char *item : StateItems)
        items << QString::fromLatin1(item);
    return items;
}

QString TStateComboBox::CodeOfItem(const QString &AItem) {
    const qsizetype dash = AItem.indexOf(QLatin1Char('-'));
    return dash < 0 ? AItem.trimmed() : AItem.mid(dash + 1).trimmed();
}

void TStateComboBox::SelectCode(const QString &ACode) {
    const QString code = ACode.trimmed();
    int found = 0;
    if (!code.isEmpty()) {
        // Searches from the bottom and stops before index 0, so "-" is never matched by suffix;
        // "ca" selects "California - CA" at index 5.
        for (int i = count() - 1; i > 0; --i) {
            if (itemText(i).endsWith(code, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        }
    }
    setCurrentIndex(found);
}

void TStateComboBox::keyPressEvent(QKeyEvent *AEvent) {
    const QString typed = AEvent->text();
    // Only one printable, non-blank character without Ctrl, Alt or Meta is handled here. Each
    // press selects the first match, so pressing "n" again stays on "Nebraska - NE", and "-"
    // returns to the placeholder.
    if (typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isSpace() &&
        !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        for (int i = 0; i < count(); ++i) {
            if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
                setCurrentIndex(i);
                break;
            }
        }
        AEvent->accept();
        return;
    }
    // Arrows, Space, Enter and shortcuts keep the combo box's standard handling.
    QComboBox::keyPressEvent(AEvent);
}
