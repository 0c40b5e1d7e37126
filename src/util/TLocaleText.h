// Moments, numbers and sizes as shown to a person, in the user's locale; files, records and exports keep
// their fixed forms instead. Every moment carries its zone, so a reader never guesses which clock it is.
#pragma once

#include "TDateTime.h"

#include <QLocale>
#include <QString>

class TLocaleText {
public:
    TLocaleText() = delete;

    // The short form of a moment in local time: the locale's short date and time and the zone's
    // abbreviation ("12/13/26 9:21 AM EST", "13.12.26 09:21 MEZ"). Empty when not set.
    static QString Short(TDateTime AValueUTC, const QLocale &ALocale = QLocale());
    // The long form: the locale's long date, the time with seconds and the zone ("Sunday, December 13, 2026
    // 9:21:05 AM EST"). Empty when not set.
    static QString Long(TDateTime AValueUTC, const QLocale &ALocale = QLocale());
    // A grid's date column: the local date in the locale's short form.
    static QString Date(TDateTime AValueUTC, const QLocale &ALocale = QLocale());
    // A grid's time column: the local time with seconds and the zone's abbreviation.
    static QString Time(TDateTime AValueUTC, const QLocale &ALocale = QLocale());
    // The locale's date and time formats for editors of local moments (no zone: editors show it beside them).
    static QString DateEditFormat(const QLocale &ALocale = QLocale());
    static QString TimeEditFormat(const QLocale &ALocale = QLocale());
    // A whole number with the locale's grouping ("12,345", "12.345").
    static QString Number(qint64 AValue, const QLocale &ALocale = QLocale());
};
