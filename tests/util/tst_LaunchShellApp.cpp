// Launch requests: what reaches the launcher, folder checks, exit codes and waiting.
#include "util/TLaunchShellApp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

// Test fixture that swaps the launcher for a recorder, so most cases check the request data that
// would reach the desktop without starting anything; the cases that pass nullptr to SetLauncher
// run real programs instead.
class TestLaunchShellApp : public QObject {
    Q_OBJECT

    std::vector<TLaunchShellAppData> FCalls;
    // The value the recording launcher returns for every call; cases set it to 0, 3 or -1 to steer
    // how the callers judge success, and init puts it back to 0.
    int FAnswer = 0;

    // Clears FCalls so each case sees only its own requests, then installs a lambda that captures
    // this, which is why cleanup must drop it after every case.
    void Intercept() {
        FCalls.clear();
        TLaunchShellApp::SetLauncher([this](const TLaunchShellAppData &AData) {
            FCalls.push_back(AData);
            return FAnswer;
        });
    }

private slots:
    // Runs before every test function, so each case starts with a zero answer and an empty
    // recorder, even the ones that later switch to the real launcher.
    void init() {
        FAnswer = 0;
        Intercept();
    }
    void cleanup() { TLaunchShellApp::SetLauncher(nullptr); }

    // InitializeWithHandle is expected to reset what it does not take: handle 7 back to 0, the
    // working directory to empty and the verb "print" back to "open", while Wait takes the passed
    // true.
    void dataInitialize() {
        TLaunchShellAppData d;
        d.Handle = 7;
        d.WorkingDirectory = "/tmp";
        d.Verb = "print";
        d.InitializeWithHandle("doc.pdf", "-x", true);
        QCOMPARE(d.Handle, quintptr(0));
        QCOMPARE(d.Command, QString("doc.pdf"));
        QCOMPARE(d.Parameters, QString("-x"));
        QCOMPARE(d.WorkingDirectory, QString());
        QCOMPARE(d.Verb, QString("open"));
        QVERIFY(d.Wait);
    }

    // A missing path and an empty one must both get the same refusal, with the fixed text and the
    // path joined by CR LF.
    void missingFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "/no/such/folder/anywhere";
        QTest::newRow("empty") << "";
    }
    void missingFolder() {
        QFETCH(QString, path);
        QCOMPARE(TLaunchShellApp::OpenFolder(path), "Unable to find directory:\r\n" + path);
        QVERIFY(FCalls.empty());
    }

    // A path that exists but names a file counts as a missing folder; the empty FCalls shows the
    // check runs before anything is launched.
    void fileIsNotAFolder() {
        QTemporaryDir dir;
        const QString file = dir.filePath("f.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(TLaunchShellApp::OpenFolder(file), "Unable to find directory:\r\n" + file);
        QVERIFY(FCalls.empty());
    }

    // A real folder goes to the launcher as the command itself, with no parameters, the "open"
    // verb and no waiting; an empty string means success.
    void existingFolder() {
        QTemporaryDir dir;
        QCOMPARE(TLaunchShellApp::OpenFolder(dir.path()), QString());
        QCOMPARE(FCalls.size(), size_t(1));
        QCOMPARE(FCalls[0].Command, dir.path());
        QCOMPARE(FCalls[0].Parameters, QString());
        QCOMPARE(FCalls[0].Verb, QString("open"));
        QVERIFY(!FCalls[0].Wait);

        // With the launcher answering -1 the same call reports a failure to open.
        FAnswer = -1;
        QCOMPARE(TLaunchShellApp::OpenFolder(dir.path()), "Failed to open directory:\r\n" + dir.path());
    }

    // The browser address passes unchanged, while the mail link percent-encodes address and
    // subject, so "Event 12 & more" becomes "Event%2012%20%26%20more"; the body is left out, and
    // an empty subject leaves no query part.
    void browserAndEmail() {
        QVERIFY(TLaunchShellApp::OpenBrowser("https://example.com/a?b=c"));
        QVERIFY(TLaunchShellApp::OpenEmail("help desk@example.com", "Event 12 & more", "ignored body"));
        QVERIFY(TLaunchShellApp::OpenEmail("a@example.com", "", "body"));
        QCOMPARE(FCalls.size(), size_t(3));
        QCOMPARE(FCalls[0].Command, QString("https://example.com/a?b=c"));
        QCOMPARE(FCalls[1].Command,
                 QString("mailto:help%20desk@example.com?subject=Event%2012%20%26%20more"));
        QCOMPARE(FCalls[2].Command, QString("mailto:a@example.com"));
        for (const auto &c : FCalls) {
            QCOMPARE(c.Verb, QString("open"));
            QVERIFY(!c.Wait);
        }
        FAnswer = -1;
        QVERIFY(!TLaunchShellApp::OpenBrowser("https://example.com"));
    }

    // With the launcher answering 3, Perform with waiting returns false while PerformAndWait hands
    // the 3 back; the handle-taking overloads must carry the handle into the request.
    void resultsThroughLauncher() {
        FAnswer = 3;
        QVERIFY(!TLaunchShellApp::Perform("prog", "", "open", true));
        QCOMPARE(TLaunchShellApp::PerformAndWait(5, "prog", "-a", "open"), 3);
        QCOMPARE(FCalls.back().Handle, quintptr(5));
        QVERIFY(FCalls.back().Wait);
        QCOMPARE(FCalls.back().Parameters, QString("-a"));
        FAnswer = 0;
        QVERIFY(TLaunchShellApp::Perform(9, "prog", "", "open", false));
        QCOMPARE(FCalls.back().Handle, quintptr(9));
        QVERIFY(!FCalls.back().Wait);
    }

    // The real launcher, with programs that are sure to exist; nothing goes to the desktop.
    void realExitCodes() {
        TLaunchShellApp::SetLauncher(nullptr);
        // The quoted part must reach sh as one argument for its exit code 3 to come back.
        QCOMPARE(TLaunchShellApp::PerformAndWait("/bin/sh", "-c \"exit 3\"", "open"), 3);
        QVERIFY(TLaunchShellApp::Perform("/bin/sh", "-c \"exit 0\"", "open", true));
        QVERIFY(!TLaunchShellApp::Perform("/bin/sh", "-c \"exit 1\"", "open", true));
        // A program that cannot start gives -1 from PerformAndWait and false from Perform, even
        // without waiting.
        QCOMPARE(TLaunchShellApp::PerformAndWait("/no/such/program", "-x", "open"), -1);
        QVERIFY(!TLaunchShellApp::Perform("/no/such/program", "-x", "open", false));
        // The real launcher answers the "print" verb with -1 even for a program that would run.
        QCOMPARE(TLaunchShellApp::PerformAndWait("/bin/sh", "-c true", "print"), -1);

        // WorkingDirectory is set after Initialize, which would clear it; exit code 0 proves the
        // script ran in /tmp.
        TLaunchShellAppData d;
        d.Initialize("/bin/sh", "-c \"test $(pwd) = /tmp\"", true);
        d.WorkingDirectory = "/tmp";
        QCOMPARE(TLaunchShellApp::Perform(d), 0);
        d.Wait = false;
        QCOMPARE(TLaunchShellApp::Perform(d), 0);
    }

    // The desktop's opener accepts the launch at once and tells only through its exit code whether it found
    // a program for the address: a non-zero end is reported to the one who asked, a clean one is not.
    void openerFailureReportedLate_data() {
        // Each row is the body of a fake opener script; "kill -9 $$" ends it by a signal instead
        // of an exit code, which must also count as a failure.
        QTest::addColumn<QString>("openerScript");
        QTest::addColumn<bool>("reported");
        QTest::newRow("no browser") << "echo 'xdg-open: no method available' >&2; exit 3" << true;
        QTest::newRow("killed") << "kill -9 $$" << true;
        QTest::newRow("opened") << "exit 0" << false;
    }
    // A fake opener placed first on PATH stands in for the desktop's; PATH is restored right after
    // OpenBrowser returns, so the lookup must have happened by then.
    void openerFailureReportedLate() {
        QFETCH(QString, openerScript);
        QFETCH(bool, reported);
        TLaunchShellApp::SetLauncher(nullptr);
        QTemporaryDir bin;
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\n" + openerScript + "\n").toUtf8());
        opener.close();
        // Owner execute permission is needed for the shebang script to run.
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + oldPath);
        int failures = 0;
        // The callback must arrive later through the event loop, which QTRY_COMPARE and qWait keep
        // running.
        const bool accepted = TLaunchShellApp::OpenBrowser("https://example.invalid/", [&] { ++failures; });
        qputenv("PATH", oldPath);
        QVERIFY(accepted);
        QCOMPARE(failures, 0); // never before the opener has ended
        // QTRY_COMPARE polls until failures reaches 1 or times out; for a clean exit half a second
        // gives a late call time to appear, and the last compare also catches a second call.
        if (reported)
            QTRY_COMPARE(failures, 1);
        else
            QTest::qWait(500);
        QCOMPARE(failures, reported ? 1 : 0);
    }

    // The 20 ms timer can only fire if PerformAndWait keeps processing events during the 0.3 s
    // sleep, while the exit code 4 still comes back.
    void waitingKeepsEventsFlowing() {
        TLaunchShellApp::SetLauncher(nullptr);
        bool fired = false;
        QTimer::singleShot(20, this, [&fired] { fired = true; });
        QCOMPARE(TLaunchShellApp::PerformAndWait("/bin/sh", "-c \"sleep 0.3; exit 4\"", "open"), 4);
        QVERIFY(fired);
    }
};

QTEST_GUILESS_MAIN(TestLaunchShellApp)
#include "tst_LaunchShellApp.moc"
