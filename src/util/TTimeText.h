// Texts of moments shown to a person; each carries its zone, so a reader never guesses which clock it is.
#pragma once

#include "TDateTime.h"

#include <QCoreApplication>
#include <QString>

class TTimeText {
    Q_DECLARE_TR_FUNCTIONS(TTimeText)

public:
    TTimeText() = delete;

    // "yyyy/MM/dd HH:mm:ss UTC" (24-hour clock) of a UTC value, formatted as UTC: never through a local
    // date-time, which is invalid inside a spring-forward gap. Empty when not set.
    static QString UTC(TDateTime AValueUTC);
    // The same moment in local time with the zone's abbreviation: "yyyy/MM/dd HH:mm:ss CEST".
    static QString Local(TDateTime AValueUTC);
    // "dd MMM hh:mm" in local time with the zone's abbreviation ("18 Dec 13:30 CET"); the year follows the
    // month when the moment is not in the year of ANowUTC (local). Empty when not set.
    static QString Short(TDateTime AValueUTC, TDateTime ANowUTC);
    // What is left until ADueUTC: "due in 2 h 15 min", "due in 3 d 4 h", "due in 5 min"; "closed" once
    // past. Minutes are rounded up, so "closed" is never preceded by "due in 0 min".
    static QString TimeLeft(TDateTime ADueUTC, TDateTime ANowUTC);
};
