// Fixed texts of moments for receipts and their files, and the time left until a deadline; each moment
// carries its zone, so a reader never guesses which clock it is. Windows show moments through TLocaleText.
#pragma once

#include "TDateTime.h"

#include <QCoreApplication>
#include <QDateTime>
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
    // The fixed forms of an export's date and time cells, in local time: "MMM d, yyyy" with English month
    // names and "hh:mm:ss"; the file names the zone once (ExportZone). Empty when unset.
    static QString ExportDate(TDateTime AValueUTC);
    static QString ExportTime(TDateTime AValueUTC);
    // The local zone's name ("Europe/Berlin"), which holds for every row whatever its daylight saving.
    static QString ExportZone();
    // What is left until ADueUTC: "due in 2 h 15 min", "due in 3 d 4 h", "due in 5 min"; "closed" once
    // past. Minutes are rounded up, so "closed" is never preceded by "due in 0 min".
    static QString TimeLeft(TDateTime ADueUTC, TDateTime ANowUTC);

    // The moment in the system's zone, and that zone's abbreviation there ("CEST"; the UTC offset when the
    // zone has none), for every text that names the local clock.
    static QDateTime LocalMoment(TDateTime AValueUTC);
    static QString ZoneAbbreviation(const QDateTime &ALocal);
};
