// Texts of moments shown to people: UTC formatted as UTC (also inside a local spring-forward gap), local
// time with its zone, the locale's short and long forms, grouped numbers, and the time left until a deadline.
#include "util/TLocaleText.h"
#include "util/TTimeText.h"

#include <QTest>

#include <ctime>

// Lets TDateTime values sit in test rows and be fetched with QFETCH.
Q_DECLARE_METATYPE(TDateTime)

namespace {
// Switches the process's zone for one case; Qt reads TZ again on every local conversion.
class TZoneGuard {
public:
    // Keeps the old TZ value, sets the new one and calls tzset so the C library rereads the zone
    // before the first conversion.
    explicit TZoneGuard(const QByteArray &AZone) : FOld(qgetenv("TZ")) {
        qputenv("TZ", AZone);
        tzset();
    }
    // Puts the saved TZ back and calls tzset again, so later cases and test functions see the
    // earlier zone.
    ~TZoneGuard() {
        qputenv("TZ", FOld);
        tzset();
    }

private:
    QByteArray FOld;
};
} // namespace

// Each case sets its zone through TZoneGuard for its own scope only, and the locale cases build
// their QLocale from the row.
class tst_TimeText : public QObject {
    Q_OBJECT
private slots:
    // Worked offsets: New York's 02:30 UTC is still 21:30 EST the evening before, Berlin adds two
    // hours of summer time to reach 04:15:09 CEST, and Adelaide adds ten and a half hours for
    // 13:29 ACDT.
    void gapHours_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<TDateTime>("utc");
        QTest::addColumn<QString>("utcText");
        QTest::addColumn<QString>("localText");
        // Each UTC value's calendar fields lie in the zone's spring-forward gap, where a local date-time
        // built from them does not exist.
        QTest::newRow("New York") << QByteArray("America/New_York") << TDateTime::Encode(2024, 3, 10, 2, 30)
                                  << QStringLiteral("2024/03/10 02:30:00 UTC")
                                  << QStringLiteral("2024/03/09 21:30:00 EST");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << TDateTime::Encode(2024, 3, 31, 2, 15, 9)
                                << QStringLiteral("2024/03/31 02:15:09 UTC")
                                << QStringLiteral("2024/03/31 04:15:09 CEST");
        QTest::newRow("Adelaide") << QByteArray("Australia/Adelaide") << TDateTime::Encode(2024, 10, 6, 2, 59)
                                  << QStringLiteral("2024/10/06 02:59:00 UTC")
                                  << QStringLiteral("2024/10/06 13:29:00 ACDT");
    }
    // UTC must print the calendar fields unchanged although they are no valid local time, and
    // Local must convert the moment rather than reuse the fields.
    void gapHours() {
        QFETCH(QByteArray, zone);
        QFETCH(TDateTime, utc);
        QFETCH(QString, utcText);
        QFETCH(QString, localText);
        TZoneGuard guard(zone);
        QCOMPARE(TTimeText::UTC(utc), utcText);
        QCOMPARE(TTimeText::Local(utc), localText);
    }

    // The shown forms follow the locale's patterns and names, in local time, always with the zone.
    void localeForms_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<TDateTime>("utc");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        // 08:11:05 UTC plus one hour of winter time gives 09:11:05 CET; the short form drops the
        // seconds while the long and time forms keep them.
        QTest::newRow("German, winter")
            << QByteArray("Europe/Berlin") << QStringLiteral("de_DE")
            << TDateTime::Encode(2026, 12, 13, 8, 11, 5) << QStringLiteral("13.12.26 09:11 CET")
            << QStringLiteral("Sonntag, 13. Dezember 2026 09:11:05 CET") << QStringLiteral("13.12.26")
            << QStringLiteral("09:11:05 CET");
        // 18:05 UTC minus four hours of daylight time gives 2:05 PM EDT.
        QTest::newRow("US English, summer")
            << QByteArray("America/New_York") << QStringLiteral("en_US")
            << TDateTime::Encode(2026, 7, 4, 18, 5) << QStringLiteral("7/4/26 2:05 PM EDT")
            << QStringLiteral("Saturday, July 4, 2026 2:05:00 PM EDT") << QStringLiteral("7/4/26")
            << QStringLiteral("2:05:00 PM EDT");
        // The date is the local one: 31 Dec 23:30 UTC is already the new year in Adelaide.
        QTest::newRow("British English, local date")
            << QByteArray("Australia/Adelaide") << QStringLiteral("en_GB")
            << TDateTime::Encode(2026, 12, 31, 23, 30) << QStringLiteral("01/01/2027 10:00 ACDT")
            << QStringLiteral("Friday, 1 January 2027 10:00:00 ACDT") << QStringLiteral("01/01/2027")
            << QStringLiteral("10:00:00 ACDT");
        // A value that is not set gives empty text in all four forms.
        QTest::newRow("not set") << QByteArray("UTC") << QStringLiteral("de_DE") << TDateTime() << QString()
                                 << QString() << QString() << QString();
    }
    // QTEST compares with the named column of the current row, so the expected texts need no
    // QFETCH.
    void localeForms() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, locale);
        QFETCH(TDateTime, utc);
        TZoneGuard guard(zone);
        const QLocale l(locale);
        QTEST(TLocaleText::Short(utc, l), "shortText");
        QTEST(TLocaleText::Long(utc, l), "longText");
        QTEST(TLocaleText::Date(utc, l), "dateText");
        QTEST(TLocaleText::Time(utc, l), "timeText");
    }

    // The grouping separator follows the locale, a comma in US English and a dot in German; a
    // number below a thousand gets none.
    void numbersGrouped_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("US") << QStringLiteral("en_US") << qint64(1234567) << QStringLiteral("1,234,567");
        QTest::newRow("German") << QStringLiteral("de_DE") << qint64(1234567) << QStringLiteral("1.234.567");
        QTest::newRow("small") << QStringLiteral("de_DE") << qint64(16) << QStringLiteral("16");
    }
    void numbersGrouped() {
        QFETCH(QString, locale);
        QFETCH(qint64, value);
        QTEST(TLocaleText::Number(value, QLocale(locale)), "text");
    }

    // Minutes round up, so 2 h 14 min 1 s reads as 2 h 15 min and 1 s as 1 min; past a day the
    // text shows days and hours, so 3 d 4 h 1 min loses its minute, and zero or negative time
    // reads "closed".
    void timeLeft_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 h 15 min") << qint64(2 * 3600 + 15 * 60) << QStringLiteral("due in 2 h 15 min");
        QTest::newRow("part of a minute counts")
            << qint64(2 * 3600 + 14 * 60 + 1) << QStringLiteral("due in 2 h 15 min");
        // A whole hour keeps its "0 min" part.
        QTest::newRow("whole hour") << qint64(3600) << QStringLiteral("due in 1 h 0 min");
        QTest::newRow("last seconds") << qint64(1) << QStringLiteral("due in 1 min");
        QTest::newRow("days") << qint64(3 * 86400 + 4 * 3600 + 60) << QStringLiteral("due in 3 d 4 h");
        QTest::newRow("at the deadline") << qint64(0) << QStringLiteral("closed");
        QTest::newRow("past") << qint64(-60) << QStringLiteral("closed");
    }
    void timeLeft() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // A fixed "now" keeps results apart from the real clock; the deadline adds the row's
        // seconds, negative for one already past.
        const TDateTime now = TDateTime::Encode(2026, 3, 29, 0, 30);
        QCOMPARE(TTimeText::TimeLeft(now.AddSeconds(seconds), now), text);
    }
};

QTEST_GUILESS_MAIN(tst_TimeText)
#include "tst_TimeText.moc"
