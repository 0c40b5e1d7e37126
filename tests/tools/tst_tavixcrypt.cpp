// The tavix-crypt support tool, run as a program.
#include "crypto/TzovCryptoTool.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Event.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run of the tool. Exit stays -1 when the process does not finish within 30 seconds
// or does not exit normally, so any comparison against 0, 1 or 2 then fails.
struct TRun {
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
};

// Starts the executable named by TAVIX_CRYPT_EXE and waits up to 30000 ms. Standard output and
// error are read only after the process has finished.
TRun Run(const QStringList &AArgs) {
    QProcess p;
    p.start(QStringLiteral(TAVIX_CRYPT_EXE), AArgs);
    TRun r;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.Exit = p.exitCode();
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

// Returns an empty array when the file cannot be opened, so a missing output file reads the same
// as an empty one.
QByteArray ReadFile(const QString &APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return only from this helper on failure; the calling test goes on running
// but is already marked failed.
void WriteFile(const QString &APath, const QByteArray &AData) {
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(AData), AData.size());
}

} // namespace

// Every slot runs the tool as a separate process on files in FDir. FDir is one directory for the
// whole object, so files from earlier rows remain. The checks that out.bin does not exist hold
// only while no earlier row leaves that file behind.
class tst_TavixCrypt : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and fails the function when the temporary directory could not
    // be created.
    void init() { QVERIFY(FDir.isValid()); }
    void roundTrip_data();
    void roundTrip();
    void show();
    void showStoredRecords();
    void errors_data();
    void errors();
    void damagedContainers_data();
    void damagedContainers();
    void fifoTargetStaysAFifo();

private:
    QString Path(const QString &AName) const { return FDir.filePath(AName); }
    QTemporaryDir FDir;
};

// Each row gives the code options for the tool and the start code the library must decrypt with.
// The sizes cover empty input and lengths that are not multiples of 16. The lower-case row expects
// --start-code to resolve a code regardless of case.
void tst_TavixCrypt::roundTrip_data() {
    QTest::addColumn<QStringList>("codeArgs");
    QTest::addColumn<QString>("startCode");
    QTest::addColumn<int>("size");
    const QString net = TzovCryptoTool::NetworkStartCode();
    QTest::newRow("default, empty") << QStringList() << TzovCryptoTool::ConfigurationStartCode() << 0;
    QTest::newRow("default, 1601") << QStringList() << TzovCryptoTool::ConfigurationStartCode() << 1601;
    QTest::newRow("--network") << QStringList{"--network"} << net << 3205;
    QTest::newRow("--start-code, lower case") << QStringList{"--start-code", net.toLower()} << net << 40;
}

void tst_TavixCrypt::roundTrip() {
    QFETCH(QStringList, codeArgs);
    QFETCH(QString, startCode);
    QFETCH(int, size);
    // The buffer is left uninitialized and then filled with random bytes 0..255, so every run uses
    // different content.
    QByteArray plain(size, Qt::Uninitialized);
    for (char &c : plain)
        c = char(QRandomGenerator::global()->bounded(256));
    WriteFile(Path("plain.bin"), plain);

    // The same input is encrypted twice under the same options, so the two outputs can be compared
    // below.
    QCOMPARE(Run(QStringList{"encrypt", Path("plain.bin"), Path("a.box")} + codeArgs).Exit, 0);
    QCOMPARE(Run(QStringList{"encrypt", Path("plain.bin"), Path("b.box")} + codeArgs).Exit, 0);
    const QByteArray a = ReadFile(Path("a.box")), b = ReadFile(Path("b.box"));
    QCOMPARE(a.left(4), QByteArray("QzC1"));
    // The container is 23 bytes plus the input rounded up to whole 16-byte blocks. For example,
    // size 1601 gives (1601+15)/16*16 = 1616, so 1639 bytes in all. Size 0 gives just 23 bytes.
    QCOMPARE(a.size(), 23 + (size + 15) / 16 * 16);
    QVERIFY(a != b); // fresh IV each time
    // Latin-1 maps each byte 0..255 to one character and back. This checks that the tool's output
    // decrypts through TzovCryptoTool::DecryptString under the expected start code.
    QCOMPARE(TzovCryptoTool::DecryptString(QString::fromLatin1(a), startCode).toLatin1(), plain);

    // Decrypting needs the same code options that were used to encrypt.
    QCOMPARE(Run(QStringList{"decrypt", Path("a.box"), Path("back.bin")} + codeArgs).Exit, 0);
    QCOMPARE(ReadFile(Path("back.bin")), plain);
}

void tst_TavixCrypt::show() {
    WriteFile(Path("r.xml"),
              "<?xml version=\"1.0\"?><Tavix><event code=\"X1\"><name>Quiz</name></event></Tavix>");
    QCOMPARE(Run({"encrypt", Path("r.xml"), Path("r.box")}).Exit, 0);
    const TRun r = Run({"show", Path("r.box")});
    QCOMPARE(r.Exit, 0);
    // The expected output shows that show re-indents the XML by two spaces per level and ends
    // every line, including the last, with a newline.
    QCOMPARE(r.Out, QByteArray("<?xml version=\"1.0\"?>\n<Tavix>\n  <event code=\"X1\">\n"
                               "    <name>Quiz</name>\n  </event>\n</Tavix>\n"));
    // Under the wrong start code the bytes are no XML; say so rather than print them.
    const TRun wrong = Run({"show", Path("r.box"), "--network"});
    QCOMPARE(wrong.Exit, 1);
    QVERIFY(wrong.Out.isEmpty());
    // The text is lower-cased so the match ignores capitalisation. On failure, QVERIFY2 prints the
    // whole standard error.
    QVERIFY2(wrong.Err.toLower().contains("wrong start code or damaged file"), wrong.Err.constData());
}

// Records the program itself wrote are named and shown.
void tst_TavixCrypt::showStoredRecords() {
    // The record is written by the library under the configuration start code, which the tool uses
    // when no code option is given.
    TDO_ClientConfig config;
    config.SetCustomerID(QStringLiteral("CUST-9"));
    QVERIFY(config.SaveTo_File(Path("TavixCorlan.xml"), TzovCryptoTool::ConfigurationStartCode()));
    const TRun c = Run({"show", Path("TavixCorlan.xml")});
    QCOMPARE(c.Exit, 0);
    QVERIFY(c.Out.contains("<customer_id>CUST-9</customer_id>"));
    // The record goes to standard output, while the line naming its kind goes to standard error.
    QVERIFY(c.Err.contains("of kind \"client configuration\""));

    TDO_Event event;
    event.SetName(QStringLiteral("Midterm"));
    // Saved under the network start code, so show needs --network to read it.
    QVERIFY(event.SaveTo_File(Path("event.xml"), TzovCryptoTool::NetworkStartCode()));
    const TRun e = Run({"show", Path("event.xml"), "--network"});
    QCOMPARE(e.Exit, 0);
    QVERIFY(e.Out.contains("Midterm"));
    QVERIFY(e.Err.contains("of kind \"event\""));
}

// An argument starting with '@' is turned into a path in the temporary directory by errors(). As
// the rows show, failures on files, contents or start codes exit with 1, and command-line usage
// errors exit with 2.
void tst_TavixCrypt::errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{"decrypt", "@missing.box", "@out.bin"} << 1
                                  << "File not found";
    QTest::newRow("not a container") << QStringList{"decrypt", "@plain.txt", "@out.bin"} << 1
                                     << "is not an encrypted container";
    QTest::newRow("show not a container")
        << QStringList{"show", "@plain.txt"} << 1 << "does not start with \"QzC1\"";
    QTest::newRow("unknown start code")
        << QStringList{"encrypt", "@plain.txt", "@out.bin", "--start-code", "NOPE1"} << 1
        << "does not resolve";
    QTest::newRow("no command") << QStringList{} << 2 << "No command";
    QTest::newRow("unknown command") << QStringList{"frob", "@plain.txt"} << 2 << "Unknown command";
    QTest::newRow("missing output") << QStringList{"encrypt", "@plain.txt"} << 2 << "input and an output";
    QTest::newRow("unknown option") << QStringList{"show", "@plain.txt", "--bogus"} << 2 << "bogus";
    // --network and --start-code name the start code twice, which is a usage error even though X
    // resolves to nothing.
    QTest::newRow("both code options")
        << QStringList{"show", "@plain.txt", "--network", "--start-code", "X"} << 2 << "not both";
}

void tst_TavixCrypt::errors() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Rewritten for every row. The text is longer than the four-byte "QzC1" prefix and is not a
    // container.
    WriteFile(Path("plain.txt"), "just some text, long enough to be more than four bytes");
    // '@missing.box' becomes a path that is never created, so that row reaches the file check.
    for (QString &a : args)
        if (a.startsWith('@'))
            a = Path(a.mid(1));
    const TRun r = Run(args);
    QCOMPARE(r.Exit, exitCode);
    QVERIFY2(r.Err.contains(message.toUtf8()), r.Err.constData());
    // No failing command may leave an output file behind, not even a partial one.
    QVERIFY(!QFile::exists(Path("out.bin")));
}

void tst_TavixCrypt::damagedContainers_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QStringList>("codeArgs");
    QTest::addColumn<QString>("message");
    const QString truncated = QStringLiteral("Truncated container");
    const QString wrong = QStringLiteral("rong start code or damaged file");
    // The deep document is 7 + 30000 + 40000 + 8 bytes of nested <n> elements. It stresses the
    // tool's nesting limit of 64.
    QByteArray deep = "<Tavix>";
    for (int i = 0; i < 10000; ++i)
        deep += "<n>";
    for (int i = 0; i < 10000; ++i)
        deep += "</n>";
    deep += "</Tavix>";
    // Each command gets a truncation row and a wrong-code row.
    for (const QString &command : {QStringLiteral("decrypt"), QStringLiteral("show")}) {
        // "<Tavix/>" is 8 bytes, so the container is 23 + 16 = 39 bytes; cutting one leaves 38,
        // which is not a whole last block.
        QTest::addRow("%s, one byte cut", qPrintable(command))
            << command << QByteArray("<Tavix/>") << 1 << QStringList() << truncated;
        // One plain byte: 15 pad bytes that the other key turns into noise.
        QTest::addRow("%s, other start code", qPrintable(command))
            << command << QByteArray("x") << 0 << QStringList{"--network"} << wrong;
    }
    // This decrypts correctly, but the root element is not Tavix, and show reports it with the
    // same message as a wrong code.
    QTest::newRow("show, not a Tavix document")
        << QStringLiteral("show") << QByteArray("<Other/>") << 0 << QStringList() << wrong;
    QTest::newRow("show, 10000 levels deep") << QStringLiteral("show") << deep << 0 << QStringList()
                                             << QStringLiteral("nested deeper than 64 levels");
}

// A container that is cut, made under another start code or not a record is refused with a reason.
void tst_TavixCrypt::damagedContainers() {
    QFETCH(QString, command);
    QFETCH(QByteArray, plain);
    QFETCH(int, cut);
    QFETCH(QStringList, codeArgs);
    QFETCH(QString, message);
    WriteFile(Path("plain.bin"), plain);
    // Encryption always uses the default start code; codeArgs apply only to the second run.
    QCOMPARE(Run({"encrypt", Path("plain.bin"), Path("c.box")}).Exit, 0);
    const QByteArray box = ReadFile(Path("c.box"));
    // The container is overwritten in place with its last cut bytes dropped; a cut of 0 keeps it
    // whole.
    WriteFile(Path("c.box"), box.left(box.size() - cut));
    QStringList args{command, Path("c.box")};
    if (command == QLatin1String("decrypt"))
        args << Path("out.bin");
    const TRun r = Run(args + codeArgs);
    QCOMPARE(r.Exit, 1);
    QVERIFY2(r.Err.contains(message.toUtf8()), r.Err.constData());
    // On failure nothing may reach standard output, so no part of the decrypted bytes is printed.
    QVERIFY(r.Out.isEmpty());
    QVERIFY(!QFile::exists(Path("out.bin")));
}

// Writing to a FIFO writes into it; the node is never replaced by a regular file.
void tst_TavixCrypt::fifoTargetStaysAFifo() {
    const QByteArray plain("bytes for whoever reads the pipe");
    WriteFile(Path("plain.bin"), plain);
    QCOMPARE(Run({"encrypt", Path("plain.bin"), Path("f.box")}).Exit, 0);
    const QByteArray fifo = QFile::encodeName(Path("pipe"));
    // The FIFO is created with owner read and write permission only. mkfifo fails if the name
    // already exists, which would fail this comparison.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // Opened for reading first (without waiting for a writer), so the tool's open does not block.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // Run waits for the tool to exit. The short message fits in the pipe's buffer, so the write
    // completes before anything reads it.
    const TRun r = Run({"decrypt", Path("f.box"), Path("pipe")});
    QByteArray got(4096, '\0');
    // The read does not block; n is -1 if nothing was written, and qMax clamps it to 0 so left()
    // gets a valid length.
    const ssize_t n = ::read(reader, got.data(), size_t(got.size()));
    ::close(reader);
    QCOMPARE(r.Exit, 0);
    QCOMPARE(got.left(int(qMax<ssize_t>(0, n))), plain);
    struct stat info {};
    // stat runs after the tool has finished, so it shows what the tool left at the path.
    QCOMPARE(::stat(fifo.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

QTEST_GUILESS_MAIN(tst_TavixCrypt)
#include "tst_tavixcrypt.moc"
