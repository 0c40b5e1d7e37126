/*
 * Builds fixed texts of moments through QLocale::c(), so digits and month names never follow the
 * user's locale. Local texts pass the moment through LocalMoment into the system zone and append
 * ZoneAbbreviation, while UTC formats the UTC value directly. TimeLeft works on the millisecond
 * difference between two moments.
 */
#include "TTimeText.h"

#include <QLocale>
#include <QTimeZone>

QString TTimeText::UTC(TDateTime AValueUTC) {
    if (!AValueUTC.IsSet())
        return QString();
    return QLocale::c().toString(AValueUTC.ToQDateTimeUTC(), QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
           QStringLiteral(" UTC");
}

QString TTimeText::Local(TDateTime AValueUTC) {
    if (!AValueUTC.IsSet())
        return QString();
    const QDateTime local = LocalMoment(AValueUTC);
    return QLocale::c().toString(local, QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QLatin1Char(' ') +
           ZoneAbbreviation(local);
}

QString TTimeText::ExportDate(TDateTime AValueUTC) {
    if (!AValueUTC.IsSet())
        return QString();
    return QLocale::c().toString(LocalMoment(AValueUTC).date(), QStringLiteral("MMM d, yyyy"));
}

QString TTimeText::ExportTime(TDateTime AValueUTC) {
    if (!AValueUTC.IsSet())
        return QString();
    return QLocale::c().toString(LocalMoment(AValueUTC).time(), QStringLiteral("HH:mm:ss"));
}

QString TTimeText::ExportZone() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

QString TTimeText::TimeLeft(TDateTime ADueUTC, TDateTime ANowUTC) {
    const qint64 left = ADueUTC.MSecs() - ANowUTC.MSecs();
    if (left <= 0)
        return tr("closed");
    // Rounds up to whole minutes, so 1 ms left gives "due in 1 min". For 1500 minutes, days is 1
    // and hours is 1500 / 60 % 24 = 1, and the leftover minutes are dropped.
    const qint64 minutes = (left + 59999) / 60000;
    const qint64 days = minutes / (24 * 60);
    const qint64 hours = minutes / 60 % 24;
    if (days > 0)
        return tr("due in %1 d %2 h").arg(days).arg(hours);
    if (hours > 0)
        return tr("due in %1 h %2 min").arg(hours).arg(minutes % 60);
    return tr("due in %1 min").arg(minutes);
}

QDateTime TTimeText::LocalMoment(TDateTime AValueUTC) {
    return AValueUTC.ToQDateTimeUTC().toTimeZone(QTimeZone::systemTimeZone());
}

QString TTimeText::ZoneAbbreviation(const QDateTime &ALocal) {
    const QString abbreviation = ALocal.timeZoneAbbreviation();
    // An empty abbreviation falls back to the zone text of the "t" pattern.
    return abbreviation.isEmpty() ? ALocal.toString(QStringLiteral("t")) : abbreviation;
}
