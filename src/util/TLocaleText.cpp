/*
 * Formats UTC moments for display in a given locale. Each moment is moved into the system's zone
 * by TTimeText::LocalMoment and formatted with the locale's own date and time patterns. Every
 * result except Date is followed by TTimeText::ZoneAbbreviation. Long and Time show seconds by
 * widening the locale's short time pattern through TimeWithSeconds, while Short keeps that pattern
 * as it is. An unset value gives an empty string, and the edit formats and Number depend on the
 * locale alone.
 */
#include "TLocaleText.h"

#include "util/TTimeText.h"

#include <QTimeZone>

namespace {

// The locale's short time with seconds added after the minutes, with the locale's own separator; a long time
// format would bring the zone's full name, which the short forms replace by its abbreviation.
QString TimeWithSeconds(const QLocale &ALocale) {
    QString format = ALocale.timeFormat(QLocale::ShortFormat);
    // Any "s" anywhere in the pattern is taken to mean the seconds are already there, and the
    // pattern is returned unchanged.
    if (format.contains(QLatin1Char('s')))
        return format;
    const qsizetype minutes = format.indexOf(QStringLiteral("mm"));
    // If there is no "mm", or "mm" stands at the very start, there is no separator to copy and the
    // pattern stays as it is. Example: in "h:mm AP", "mm" is at 2, so ":" is copied from 1 and
    // ":ss" is inserted at 4, giving "h:mm:ss AP".
    if (minutes <= 0)
        return format;
    const QChar separator = format.at(minutes - 1);
    return format.insert(minutes + 2, QString(separator) + QStringLiteral("ss"));
}

} // namespace

QString TLocaleText::Short(TDateTime AValueUTC, const QLocale &ALocale) {
    if (!AValueUTC.IsSet())
        return QString();
    const QDateTime local = TTimeText::LocalMoment(AValueUTC);
    return ALocale.toString(local, ALocale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                       ALocale.timeFormat(QLocale::ShortFormat)) +
           QLatin1Char(' ') + TTimeText::ZoneAbbreviation(local);
}

QString TLocaleText::Long(TDateTime AValueUTC, const QLocale &ALocale) {
    if (!AValueUTC.IsSet())
        return QString();
    const QDateTime local = TTimeText::LocalMoment(AValueUTC);
    return ALocale.toString(local, ALocale.dateFormat(QLocale::LongFormat) + QLatin1Char(' ') +
                                       TimeWithSeconds(ALocale)) +
           QLatin1Char(' ') + TTimeText::ZoneAbbreviation(local);
}

QString TLocaleText::Date(TDateTime AValueUTC, const QLocale &ALocale) {
    if (!AValueUTC.IsSet())
        return QString();
    return ALocale.toString(TTimeText::LocalMoment(AValueUTC).date(), QLocale::ShortFormat);
}

QString TLocaleText::Time(TDateTime AValueUTC, const QLocale &ALocale) {
    if (!AValueUTC.IsSet())
        return QString();
    const QDateTime local = TTimeText::LocalMoment(AValueUTC);
    return ALocale.toString(local.time(), TimeWithSeconds(ALocale)) + QLatin1Char(' ') +
           TTimeText::ZoneAbbreviation(local);
}

QString TLocaleText::DateEditFormat(const QLocale &ALocale) {
    return ALocale.dateFormat(QLocale::ShortFormat);
}

QString TLocaleText::TimeEditFormat(const QLocale &ALocale) {
    return ALocale.timeFormat(QLocale::ShortFormat);
}

QString TLocaleText::Number(qint64 AValue, const QLocale &ALocale) { return ALocale.toString(AValue); }
