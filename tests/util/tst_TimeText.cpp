// Texts of moments shown to people: UTC formatted as UTC (also inside a local spring-forward gap), local
// time with its zone, the short form of the student view, and the time left until a deadline.
#include "util/TTimeText.h"

#include <QTest>

#include <ctime>

Q_DECLARE_METATYPE(TDateTime)

namespace {
// Switches the process's zone for one case; Qt reads TZ again on every local conversion.
class TZoneGuard {
public:
    explicit TZoneGuard(const QByteArray &AZone) : FOld(qgetenv("TZ")) {
        qputenv("TZ", AZone);
        tzset();
    }
    ~TZoneGuard() {
        qputenv("TZ", FOld);
        tzset();
    }

private:
    QByteArray FOld;
};
} // namespace

class tst_TimeText : public QObject {
    Q_OBJECT
private slots:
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
    void gapHours() {
        QFETCH(QByteArray, zone);
        QFETCH(TDateTime, utc);
        QFETCH(QString, utcText);
        QFETCH(QString, localText);
        TZoneGuard guard(zone);
        QCOMPARE(TTimeText::UTC(utc), utcText);
        QCOMPARE(TTimeText::Local(utc), localText);
    }

    void shortForm_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<TDateTime>("utc");
        QTest::addColumn<TDateTime>("now");
        QTest::addColumn<QString>("text");
        const TDateTime now = TDateTime::Encode(2026, 6, 1, 12);
        QTest::newRow("this year, winter")
            << QByteArray("Europe/Berlin") << TDateTime::Encode(2026, 12, 18, 12, 30) << now
            << QStringLiteral("18 Dec 13:30 CET");
        QTest::newRow("this year, summer")
            << QByteArray("America/New_York") << TDateTime::Encode(2026, 7, 4, 18, 5) << now
            << QStringLiteral("04 Jul 14:05 EDT");
        QTest::newRow("other year") << QByteArray("Australia/Adelaide") << TDateTime::Encode(2027, 1, 2, 0, 0)
                                    << now << QStringLiteral("02 Jan 2027 10:30 ACDT");
        // The year is the local one: 31 Dec 23:30 UTC is already next year in Berlin.
        QTest::newRow("year by local date")
            << QByteArray("Europe/Berlin") << TDateTime::Encode(2026, 12, 31, 23, 30) << now
            << QStringLiteral("01 Jan 2027 00:30 CET");
        QTest::newRow("not set") << QByteArray("UTC") << TDateTime() << now << QString();
    }
    void shortForm() {
        QFETCH(QByteArray, zone);
        QFETCH(TDateTime, utc);
        QFETCH(TDateTime, now);
        QFETCH(QString, text);
        TZoneGuard guard(zone);
        QCOMPARE(TTimeText::Short(utc, now), text);
    }

    void timeLeft_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 h 15 min") << qint64(2 * 3600 + 15 * 60) << QStringLiteral("due in 2 h 15 min");
        QTest::newRow("part of a minute counts")
            << qint64(2 * 3600 + 14 * 60 + 1) << QStringLiteral("due in 2 h 15 min");
        QTest::newRow("whole hour") << qint64(3600) << QStringLiteral("due in 1 h 0 min");
        QTest::newRow("last seconds") << qint64(1) << QStringLiteral("due in 1 min");
        QTest::newRow("days") << qint64(3 * 86400 + 4 * 3600 + 60) << QStringLiteral("due in 3 d 4 h");
        QTest::newRow("at the deadline") << qint64(0) << QStringLiteral("closed");
        QTest::newRow("past") << qint64(-60) << QStringLiteral("closed");
    }
    void timeLeft() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const TDateTime now = TDateTime::Encode(2026, 3, 29, 0, 30);
        QCOMPARE(TTimeText::TimeLeft(now.AddSeconds(seconds), now), text);
    }
};

QTEST_GUILESS_MAIN(tst_TimeText)
#include "tst_TimeText.moc"
