// The service's options: the configuration file, the command line over it, and errors that say where the
// file is wrong.
#include "TServiceOptions.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Multiplier for the file's -mib keys, since the options hold bytes: "max-body-mib = 32" must come
// out as 32 * 1048576 = 33554432.
constexpr qint64 MiB = 1024 * 1024;

// Returns an empty string when the file cannot be opened or not every byte was written, so
// fileThenCommandLine can tell a setup failure from a parse failure before it parses.
QString WriteFile(const QTemporaryDir &ADir, const QByteArray &AText) {
    // The name can stay fixed because each test makes its own QTemporaryDir, which is removed when
    // it goes out of scope.
    const QString Path = ADir.filePath(QStringLiteral("tavix-service.conf"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(AText) != AText.size())
        return QString();
    return Path;
}

} // namespace

class tst_service_options : public QObject {
    Q_OBJECT

private slots:
    // Every key of the file lands in its option, relative paths are the file's folder's, and the command
    // line wins wherever both say something, before or after --config.
    void fileThenCommandLine() {
        QTemporaryDir Dir;
        // The text covers the spacing the parser must accept: a comment line, a blank line, no
        // spaces around "=" (port), and padding around cert. The database value holds further "="
        // signs and must come back whole, so only the first "=" splits key from value.
        const QString Path = WriteFile(Dir, "# the service's settings\n"
                                            "\n"
                                            "listen = 0.0.0.0\n"
                                            "port=8443\n"
                                            "  cert = tls/site.crt  \n"
                                            "key = /etc/tavix/site.key\n"
                                            "data = state\n"
                                            "database = host=/run/postgresql dbname=tavix\n"
                                            "max-body-mib = 32\n"
                                            "body-budget-mib = 512\n"
                                            "threads = 40\n"
                                            "header-seconds = 15\n"
                                            "min-client-version = 1.2.0.0\n");
        QVERIFY(!Path.isEmpty());
        TServiceOptions Options;
        QString Error;
        // The file says threads 40 and port 8443. Here --threads comes before --config and --port
        // after it, so each order must still win over the file.
        QVERIFY2(TServiceOptions::Parse({QStringLiteral("tavix-service"), QStringLiteral("--threads"),
                                         QStringLiteral("12"), QStringLiteral("--config"), Path,
                                         QStringLiteral("--port"), QStringLiteral("9443")},
                                        Options, Error),
                 qPrintable(Error));
        QCOMPARE(Options.ConfigPath, Path);
        QCOMPARE(Options.Listen, QStringLiteral("0.0.0.0"));
        QCOMPARE(Options.Port, 9443);
        QCOMPARE(Options.Threads, 12);
        // The relative cert path resolves against the file's folder, while the absolute key path
        // stays as written.
        QCOMPARE(Options.CertPath, Dir.filePath(QStringLiteral("tls/site.crt")));
        QCOMPARE(Options.KeyPath, QStringLiteral("/etc/tavix/site.key"));
        QCOMPARE(Options.DataFolder, Dir.filePath(QStringLiteral("state")));
        QCOMPARE(Options.Database, QStringLiteral("host=/run/postgresql dbname=tavix"));
        QCOMPARE(Options.MaxBodyBytes, 32 * MiB);
        QCOMPARE(Options.BodyBudgetBytes, 512 * MiB);
        QCOMPARE(Options.HeaderSeconds, 15);
        QCOMPARE(Options.MinClientVersion, QStringLiteral("1.2.0.0"));
    }

    void fileErrors_data() {
        QTest::addColumn<QByteArray>("Text");
        QTest::addColumn<int>("Line");
        QTest::addColumn<QString>("Names");
        QTest::newRow("unknown key") << QByteArray("port = 1\n# fine\nthread = 4\n") << 3 << "thread";
        QTest::newRow("not a number") << QByteArray("threads = many\n") << 1 << "many";
        QTest::newRow("out of range") << QByteArray("\nthreads = 300\n") << 2 << "300";
        QTest::newRow("no equals sign") << QByteArray("port 8443\n") << 1 << "port 8443";
        // seed-demo appears only as a test name here. The file must refuse it as an unknown key
        // rather than take it as a switch.
        QTest::newRow("a flag is not a key") << QByteArray("seed-demo = 1\n") << 1 << "seed-demo";
    }
    void fileErrors() {
        QFETCH(QByteArray, Text);
        QFETCH(int, Line);
        QFETCH(QString, Names);
        QTemporaryDir Dir;
        const QString Path = WriteFile(Dir, Text);
        TServiceOptions Options;
        QString Error;
        QVERIFY(!TServiceOptions::Parse({QStringLiteral("tavix-service"), QStringLiteral("--config"), Path},
                                        Options, Error));
        // The error must begin with the file's path and line, as in "<path>:3: ", and then name
        // the offending key or value.
        QVERIFY2(Error.startsWith(QStringLiteral("%1:%2: ").arg(Path).arg(Line)), qPrintable(Error));
        QVERIFY2(Error.contains(Names), qPrintable(Error));
    }

    void commandLineErrors_data() {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<QString>("Names");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("--config"), QStringLiteral("/nonexistent/t.conf")}
            << "/nonexistent/t.conf";
        QTest::newRow("config without a file") << QStringList{QStringLiteral("--config")} << "--config";
        // 257 is refused while the file's 40 and the command line's 12 pass, which puts the upper
        // bound at 256.
        QTest::newRow("threads over 256")
            << QStringList{QStringLiteral("--threads"), QStringLiteral("257")} << "--threads";
        QTest::newRow("budget not a number")
            << QStringList{QStringLiteral("--body-budget-mib"), QStringLiteral("lots")} << "lots";
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--thread"), QStringLiteral("4")} << "--thread";
    }
    void commandLineErrors() {
        QFETCH(QStringList, Args);
        QFETCH(QString, Names);
        TServiceOptions Options;
        QString Error;
        // Each argument list starts with a program name, as a process's arguments do, so the first
        // test argument is never mistaken for it.
        QVERIFY(!TServiceOptions::Parse(QStringList{QStringLiteral("tavix-service")} + Args, Options, Error));
        QVERIFY2(Error.contains(Names), qPrintable(Error));
    }
};

// The options need no GUI, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(tst_service_options)
#include "tst_service_options.moc"
