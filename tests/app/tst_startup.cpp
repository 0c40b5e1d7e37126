// Start-up of the program: --help and --version without a display, and one instance per configuration.
#include "app/TSingleInstance.h"
#include "data/TDO_ClientConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FHome;

    // The program as a user starts it from a terminal: this test's home, no display of any kind.
    static QProcessEnvironment ProgramEnvironment(bool AOffscreen) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (AOffscreen)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    static void Start(QProcess &AProcess, const QStringList &AArguments, bool AOffscreen) {
        AProcess.setProcessEnvironment(ProgramEnvironment(AOffscreen));
        AProcess.start(QStringLiteral(TAVIX_CORLAN_EXE), AArguments);
    }
    static void Stop(QProcess &AProcess) {
        AProcess.kill();
        AProcess.waitForFinished(5000);
    }

private slots:
    void initTestCase() {
        QVERIFY(FHome.isValid());
        // The program started from here reads the same home, runtime folder and so configuration folder.
        qputenv("HOME", FHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (FHome.path() + QStringLiteral("/.config")).toUtf8());
        const QString runtime = FHome.path() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        QVERIFY(TDO_ClientConfig::ConfigFolder().startsWith(FHome.path()));
    }

    void answersWithoutDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--version") << QStringList{"--version"} << "tavix-corlan 1.";
        QTest::newRow("-v") << QStringList{"-v"} << "tavix-corlan 1.";
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: ";
        QTest::newRow("--help-all") << QStringList{"--help-all"} << "Usage: ";
        QTest::newRow("-h with an unknown option") << QStringList{"--no-such-option", "-h"} << "--version";
    }
    void answersWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QProcess program;
        Start(program, arguments, false);
        // Without a display, a program that made its application object first would abort instead.
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(out.contains(expected), qPrintable(out));
        QVERIFY2(program.readAllStandardError().isEmpty(), "nothing on standard error");
    }

    // A later start on the same configuration hands over to the running instance and ends.
    void secondStartRaisesFirst() {
        TSingleInstance first(TDO_ClientConfig::ConfigFolder());
        QVERIFY(first.Claim());
        QSignalSpy activated(&first, &TSingleInstance::Activated);
        QProcess second;
        Start(second, {}, true);
        QVERIFY(second.waitForStarted(5000));
        // The request arrives while the second start waits for its delivery: keep this loop running.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(activated.size(), 1);
    }

    // Two real starts: the first keeps running with its window, the second ends at once.
    void twoProgramsOneInstance() {
        QProcess first;
        Start(first, {}, true);
        QVERIFY(first.waitForStarted(5000));
        const QString socket = TSingleInstance::ServerName(TDO_ClientConfig::ConfigFolder());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 15000);
        QProcess second;
        Start(second, {}, true);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        Stop(first);
    }

    void separateConfigurationsAndLeftovers() {
        QTemporaryDir other;
        TSingleInstance a(FHome.path() + QStringLiteral("/a"));
        QVERIFY(a.Claim());
        // Another configuration folder is another instance.
        TSingleInstance b(other.path());
        QVERIFY(b.Claim());
        // The same folder is not.
        TSingleInstance again(FHome.path() + QStringLiteral("/a"));
        QVERIFY(!again.Claim());

        // A socket file left by a crashed instance (bound, then its process gone) does not stop the next one.
        const QString leftover = TSingleInstance::ServerName(FHome.path() + QStringLiteral("/crashed"));
        QCOMPARE(QProcess::execute(
                     QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])"),
                      leftover}),
                 0);
        QVERIFY(QFileInfo(leftover).exists());
        TSingleInstance afterCrash(FHome.path() + QStringLiteral("/crashed"));
        QVERIFY(afterCrash.Claim());
        // ... and the new one is found by the start after it.
        TSingleInstance later(FHome.path() + QStringLiteral("/crashed"));
        QVERIFY(!later.Claim());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
