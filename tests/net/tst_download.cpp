// The bulk download agent: against the local service for the real exchange, against a stub for the replies
// the service never gives (unreadable bodies, hostile file names) and for a stop in the middle.
#include "TAgentTestTool.h"
#include "TNetTestData.h"
#include "TStubHttpServer.h"

#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "net/TAgent_Client_DownloadUploadedFiles.h"
#include "net/TDownloadReplyWriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace TNetTestData;

namespace {
// Collects one download run: the outcome, the positions Progress announced, and the folder, final
// position and failures read from the agent in its completion handler.
struct TRun {
    TAgentOutcome Outcome;
    QList<int> Progress; // positions announced
    QString Folder;
    // Stays -1 unless the completion handler ran.
    int Position = -1;
    std::vector<TDownloadFailure> Failures;
};

TRun RunDownload(TAgent_Client_DownloadUploadedFiles *AAgent,
                 const std::function<void(TAgent_Client_DownloadUploadedFiles *, int)> &AOnProgress = {}) {
    TRun run;
    // The connection uses this local object as context, so it is cut when RunDownload returns and
    // no later signal can reach run, which it captures by reference.
    QObject context;
    QObject::connect(AAgent, &TAgent_Client_DownloadUploadedFiles::Progress, &context,
                     [&](TAgent_Client_DownloadUploadedFiles *ASender, int APosition, int ATotal) {
                         // Each announcement carries the agent's total, which must equal Total().
                         QCOMPARE_EQ(ATotal, ASender->Total());
                         run.Progress << APosition;
                         // Lets a test act on the agent from inside the handler, as
                         // stopInTheMiddle does by asking it to stop.
                         if (AOnProgress)
                             AOnProgress(ASender, APosition);
                     });
    run.Outcome =
        RunAgent<TAgent_Client_DownloadUploadedFiles>(AAgent, [&](TAgent_Client_DownloadUploadedFiles *A) {
            // The folder ends in '/', since the tests append file names to it directly.
            run.Folder = A->Folder();
            run.Position = A->Position();
            run.Failures = A->Failures();
        });
    return run;
}

// The answer files of a run, without its manifest.
QStringList FilesIn(const QString &AFolder) {
    // Hidden is included so a name beginning with a dot, such as ".._x_y_p_1_a.txt", is listed;
    // the list is sorted by name.
    QStringList files = QDir(AFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll(QStringLiteral("manifest.csv"));
    return files;
}

QByteArray Content(int AIndex) {
    // Each content starts with its own number and runs over 3000 bytes.
    return QByteArray("answer number ") + QByteArray::number(AIndex) + QByteArray(3000, 'x');
}

// What the service would answer for a download request: the stored upload, encrypted.
QByteArray EncryptedUpload(const TDO_UploadedFile &AUpload) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writes the record in the stream form with NetworkStartCode, the form the stub handlers send
    // back as a reply.
    AUpload.SaveTo_Stream(&buffer, TzovCryptoTool::NetworkStartCode());
    return buffer.data();
}

// Reads the agent's encrypted request body, so a stub handler can build its reply from the entry
// asked for.
TDO_UploadedFile_Request ReadRequest(const QByteArray &ABody) {
    TDO_UploadedFile_Request request;
    QByteArray bytes = ABody;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    request.LoadFrom_Stream(&buffer, TzovCryptoTool::NetworkStartCode());
    return request;
}

// A list entry naming event, student, protected info and copy number, with no content; copy 1
// unless given.
std::unique_ptr<TDO_UploadedFile> Entry(const QString &AEventID, const QString &AStudent,
                                        const QString &AInfo, int ACopy = 1) {
    auto entry = std::make_unique<TDO_UploadedFile>();
    entry->SetEventID(AEventID);
    entry->SetStudentID(AStudent);
    entry->SetProtectedInfo(AInfo);
    entry->SetCopyNumber(ACopy);
    return entry;
}
} // namespace

class TestDownload : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createChecks();
    void progressCadence_data();
    void progressCadence();
    void secondCopyBesideTheFirst();
    void refusedEntryAmongGoodOnes();
    void stopInTheMiddle();
    void abandonSilencesProgressOnItsWay();
    void unreadableReplyWritesNothing();
    void hostileFileNames_data();
    void hostileFileNames();
    void twoRunsTwoFolders();
    void collidingNamesBothKeptAndListed();
    void replyFormsReadOrRefused_data();
    void replyFormsReadOrRefused();

private:
    TServiceFixture FService;
    std::unique_ptr<TDO_Event> FEvent;
    TDO_UploadedFiles
        FUploads; // twelve answers of "s2" (copies 1 to 12), then two copies of one answer of "s1"
    // Shared by several slots; each run makes its own folder inside it, as twoRunsTwoFolders
    // checks.
    QTemporaryDir FTarget;
};

void TestDownload::initTestCase() {
    QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
    QString error;
    // The count limit applies per student ID, so "s2" needs room for all twelve answers.
    TDO_Event_Request request = MakeEventRequest(QStringLiteral("Downloads"));
    request.Covid19().SetUploadCountLimit(12);
    FEvent = CreateEvent(FService, request, &error);
    QVERIFY2(FEvent, qPrintable(error));
    // Uploads one answer and returns the stored record cloned from the agent, or null with the
    // status logged.
    auto upload = [&](const QString &AStudent, const QString &APassword, const QString &AInfo,
                      const QByteArray &AData) {
        auto request = MakeUploadRequest(*FEvent, AStudent, APassword, "answer.txt", AData);
        request.SetProtectedInfo(AInfo);
        std::unique_ptr<TDO_UploadedFile> stored;
        auto outcome = RunAgent<TAgent_Client_Upload>(new TAgent_Client_Upload(FService.BaseURL(), request),
                                                      [&](TAgent_Client_Upload *A) {
                                                          if (A->Upload())
                                                              stored = A->Upload()->Clone();
                                                      });
        if (!stored)
            qWarning() << outcome.StatusCode << outcome.StatusText;
        return stored;
    };
    for (int i = 0; i < 12; ++i) {
        // Protected info "p00" to "p11", zero padded to two digits, so the saved names sort in
        // upload order.
        auto stored = upload("s2", "", QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), Content(i));
        QVERIFY(stored);
        stored->SetFileData({}); // the dialog's list carries no content
        FUploads.push_back(std::move(stored));
    }
    for (int copy = 1; copy <= 2; ++copy) {
        auto stored = upload("s1", "apple", "4242", "copy " + QByteArray::number(copy));
        QVERIFY(stored);
        // The service numbers the two uploads of the same answer as copies 1 and 2.
        QCOMPARE(stored->CopyNumber(), copy);
        FUploads.push_back(std::move(stored));
    }
}

void TestDownload::createChecks() {
    QString error;
    // Create returns null with error set for a folder that does not exist and for an empty entry
    // list.
    QVERIFY(!TAgent_Client_DownloadUploadedFiles::Create(FService.BaseURL(), FTarget.filePath("missing"),
                                                         "pw", FUploads, error));
    QCOMPARE(error, QStringLiteral("Folder is required (must already exist)"));
    QVERIFY(!TAgent_Client_DownloadUploadedFiles::Create(FService.BaseURL(), FTarget.path(), "pw",
                                                         TDO_UploadedFiles{}, error));
    QCOMPARE(error, QStringLiteral("No entries specified."));
}

void TestDownload::progressCadence_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("9") << 9 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Nine entries announce every position; from ten on, every fifth, so twelve gives 5 and 10 and
    // never 12.
    QTest::newRow("10") << 10 << QList<int>{5, 10};
    QTest::newRow("12") << 12 << QList<int>{5, 10};
}

void TestDownload::progressCadence() {
    QFETCH(int, count);
    QFETCH(QList<int>, progress);
    std::vector<const TDO_UploadedFile *> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(FUploads[size_t(i)].get());
    QString error;
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(FService.BaseURL(), FTarget.path(),
                                                              InstructorPassword, entries, error);
    QVERIFY2(agent, qPrintable(error));
    const TRun run = RunDownload(agent);
    QVERIFY(run.Outcome.Completed);
    QVERIFY(run.Outcome.Success);
    QCOMPARE(run.Progress, progress);
    QCOMPARE(run.Position, count);
    QVERIFY(run.Failures.empty());
    const QStringList files = FilesIn(run.Folder);
    QCOMPARE(files.size(), count);
    for (int i = 0; i < count; ++i) {
        // The name joins student, protected info, copy and stored name; s2's uploads were copies 1
        // to 12, so i = 0 gives "s2_p00_1_answer.txt".
        QFile file(run.Folder +
                   QStringLiteral("s2_p%1_%2_answer.txt").arg(i, 2, 10, QLatin1Char('0')).arg(i + 1));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll(), Content(i));
    }
}

void TestDownload::secondCopyBesideTheFirst() {
    QString error;
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(
        FService.BaseURL(), FTarget.path(), InstructorPassword,
        std::vector<const TDO_UploadedFile *>{FUploads[12].get(), FUploads[13].get()}, error);
    QVERIFY(agent);
    const TRun run = RunDownload(agent);
    QVERIFY(run.Outcome.Success);
    // Both copies share student, info "4242" and name, so only the copy number tells the two files
    // apart.
    QCOMPARE(FilesIn(run.Folder), (QStringList{"s1_4242_1_answer.txt", "s1_4242_2_answer.txt"}));
    QFile second(run.Folder + "s1_4242_2_answer.txt");
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("copy 2"));
}

void TestDownload::refusedEntryAmongGoodOnes() {
    auto missing = Entry(FEvent->ID(), "s1", "4242", 7); // no seventh copy on the service
    QString error;
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(
        FService.BaseURL(), FTarget.path(), InstructorPassword,
        std::vector<const TDO_UploadedFile *>{FUploads[0].get(), missing.get(), FUploads[1].get()}, error);
    QVERIFY(agent);
    const TRun run = RunDownload(agent);
    QVERIFY(run.Outcome.Completed);
    QVERIFY(!run.Outcome.Success);
    // The refused entry does not end the run: the position reaches 3 and both good entries are
    // saved.
    QCOMPARE(run.Position, 3);
    QCOMPARE(FilesIn(run.Folder), (QStringList{"s2_p00_1_answer.txt", "s2_p01_2_answer.txt"}));
    QCOMPARE(run.Failures.size(), size_t(1));
    QCOMPARE(run.Failures[0].Index, 1);
    // The identifier joins student, info and copy number: "s1 (4242-7)".
    QCOMPARE(run.Failures[0].Identifier, QStringLiteral("s1 (4242-7)"));
    QCOMPARE(run.Failures[0].StatusCode, 404);
    QVERIFY(!run.Failures[0].StatusText.isEmpty());

    // A wrong event password refuses every entry, and each says so.
    agent = TAgent_Client_DownloadUploadedFiles::Create(FService.BaseURL(), FTarget.path(), "wrong", FUploads,
                                                        error);
    const TRun refused = RunDownload(agent);
    QVERIFY(!refused.Outcome.Success);
    // All fourteen entries fail, the last with 401, and no file is written.
    QCOMPARE(refused.Failures.size(), FUploads.size());
    QCOMPARE(refused.Failures.back().StatusCode, 401);
    QVERIFY(FilesIn(refused.Folder).isEmpty());
}

// The stub is served by this thread, so the worker cannot run far ahead of the progress handler.
void TestDownload::stopInTheMiddle() {
    TStubHttpServer stub;
    // Answers each request with a stored upload whose content comes from its protected info.
    stub.SetHandler([](const QByteArray &, const QByteArray &ABody) {
        TDO_UploadedFile stored(ReadRequest(ABody));
        stored.SetFilename("answer.txt");
        stored.SetFileData("content of " + stored.ProtectedInfo().toUtf8());
        return TStubHttpServer::TReply{200, "OK", EncryptedUpload(stored), false};
    });
    TDO_UploadedFiles entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back(Entry("EV1", "s", QString::number(i)));
    QString error;
    auto *agent =
        TAgent_Client_DownloadUploadedFiles::Create(stub.BaseURL(), FTarget.path(), "pw", entries, error);
    QVERIFY(agent);
    // Asks the agent to stop at the first announcement, which comes at position 5.
    const TRun run =
        RunDownload(agent, [](TAgent_Client_DownloadUploadedFiles *A, int) { A->requestInterruption(); });
    QVERIFY(run.Outcome.Completed);
    QCOMPARE(run.Progress, QList<int>{5});
    // The entries under way when the stop came (the one being written and the one fetched ahead) are
    // finished, then the run ends.
    QVERIFY2(run.Position >= 5 && run.Position <= 7, qPrintable(QString::number(run.Position)));
    // Files written and requests served both equal the final position, so no entry was fetched
    // without being saved.
    QCOMPARE(FilesIn(run.Folder).size(), run.Position);
    QCOMPARE(stub.Paths().size(), run.Position);
}

// The worker does not wait for the UI thread, so progress may still be on its way when the dialog abandons
// the agent; the abandoned agent must tell nobody, not even what it announced before.
void TestDownload::abandonSilencesProgressOnItsWay() {
    std::vector<const TDO_UploadedFile *> entries;
    // Nine entries, few enough that each position would be announced, which makes the single one
    // expected below telling.
    for (int i = 0; i < 9; ++i)
        entries.push_back(FUploads[size_t(i)].get());
    QString error;
    QPointer<TAgent_Client_DownloadUploadedFiles> agent = TAgent_Client_DownloadUploadedFiles::Create(
        FService.BaseURL(), FTarget.path(), InstructorPassword, entries, error);
    QVERIFY(agent);
    QList<int> progress;
    bool completed = false;
    QObject context;
    QObject::connect(agent, &TAgent_Client_DownloadUploadedFiles::Progress, &context,
                     [&](TAgent_Client_DownloadUploadedFiles *ASender, int APosition, int) {
                         progress << APosition;
                         // Hold the UI thread until the whole run has been announced, then give the agent up.
                         QElapsedTimer timer;
                         timer.start();
                         // Holds the UI thread for up to 20000 ms while the worker finishes and
                         // queues its later reports.
                         while (!ASender->isFinished() && timer.elapsed() < 20000)
                             QThread::msleep(5);
                         // Abandoned from inside the first report, so the queued reports 2 to 9
                         // and the completion must all be dropped.
                         TAgent_Client_Base::Abandon(agent);
                     });
    QObject::connect(agent, &TAgent_Client_Base::Completed, &context, [&] { completed = true; });
    QPointer<TAgent_Client_DownloadUploadedFiles> watch = agent;
    agent->start();
    // 30000 ms leaves room for the 20000 ms hold inside the handler.
    QVERIFY(WaitUntil([&] { return watch.isNull(); }, 30000));
    // Delivers anything still queued, so a leaked report or completion would show in the checks.
    QCoreApplication::processEvents();
    QCOMPARE(progress, QList<int>{1});
    QVERIFY(!completed);
}

void TestDownload::unreadableReplyWritesNothing() {
    TStubHttpServer stub;
    stub.SetHandler([](const QByteArray &, const QByteArray &ABody) {
        const TDO_UploadedFile_Request request = ReadRequest(ABody);
        // Only the entry with info "bad" gets a body that is not encrypted; the other gets a
        // proper record.
        if (request.ProtectedInfo() == "bad")
            return TStubHttpServer::TReply{200, "OK", "this is not an encrypted record", false};
        TDO_UploadedFile stored(request);
        stored.SetFilename("good.txt");
        stored.SetFileData("good");
        return TStubHttpServer::TReply{200, "OK", EncryptedUpload(stored), false};
    });
    TDO_UploadedFiles entries;
    entries.push_back(Entry("EV1", "s", "bad"));
    entries.push_back(Entry("EV1", "s", "fine"));
    QString error;
    auto *agent =
        TAgent_Client_DownloadUploadedFiles::Create(stub.BaseURL(), FTarget.path(), "pw", entries, error);
    const TRun run = RunDownload(agent);
    QVERIFY(!run.Outcome.Success);
    // The unreadable entry leaves no file, not even a partial one, and the good entry after it is
    // saved.
    QCOMPARE(FilesIn(run.Folder), QStringList{"s_fine_1_good.txt"});
    QCOMPARE(run.Failures.size(), size_t(1));
    QCOMPARE(run.Failures[0].StatusCode, 4);
    QVERIFY(run.Failures[0].StatusText.startsWith("Unable to read response ("));
}

void TestDownload::hostileFileNames_data() {
    QTest::addColumn<QString>("student");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Each row gives the student ID and stored name the stub returns, and the one file name
    // expected: student, "p", copy 1, then the cleaned name.
    QTest::newRow("plain") << "s"
                           << "answer.pdf"
                           << "s_p_1_answer.pdf";
    // Only the last path part is kept: "../../outside.txt" becomes "outside.txt".
    QTest::newRow("parent folders") << "s"
                                    << "../../outside.txt"
                                    << "s_p_1_outside.txt";
    QTest::newRow("windows path") << "s"
                                  << "C:\\Users\\x\\..\\evil.txt"
                                  << "s_p_1_evil.txt";
    // A name of only dots, or an empty one, falls back to "answer" with no extension.
    QTest::newRow("only dots") << "s"
                               << ".."
                               << "s_p_1_answer";
    QTest::newRow("empty") << "s"
                           << ""
                           << "s_p_1_answer";
    // Each of < > : " | ? * becomes '_'.
    QTest::newRow("refused characters") << "s"
                                        << "a<b>c:d\"e|f?g*h.txt"
                                        << "s_p_1_a_b_c_d_e_f_g_h.txt";
    // Trailing dots and spaces are dropped, leaving "answer.txt".
    QTest::newRow("trailing dots") << "s"
                                   << "answer.txt. . "
                                   << "s_p_1_answer.txt";
    // The student's '/' characters become '_' while its dots stay, giving ".._x_y".
    QTest::newRow("student with separators") << "../x/y"
                                             << "a.txt"
                                             << ".._x_y_p_1_a.txt";
}

void TestDownload::hostileFileNames() {
    QFETCH(QString, student);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TStubHttpServer stub;
    stub.SetHandler([&](const QByteArray &, const QByteArray &ABody) {
        TDO_UploadedFile stored(ReadRequest(ABody));
        // The student ID comes from the row, replacing the one in the request.
        stored.SetStudentID(student);
        stored.SetFilename(name);
        stored.SetFileData("data");
        return TStubHttpServer::TReply{200, "OK", EncryptedUpload(stored), false};
    });
    QTemporaryDir target;
    // A subfolder is chosen so that a file escaping it would show up in its parent in the checks
    // below.
    QDir(target.path()).mkdir("chosen");
    TDO_UploadedFiles entries;
    entries.push_back(Entry("EV1", "s", "p"));
    QString error;
    auto *agent = TAgent_Client_DownloadUploadedFiles::Create(stub.BaseURL(), target.filePath("chosen"), "pw",
                                                              entries, error);
    const TRun run = RunDownload(agent);
    QVERIFY(run.Outcome.Success);
    QCOMPARE(FilesIn(run.Folder), QStringList{expected});
    // Nothing anywhere else: the chosen folder holds the run's folder only, its parent the chosen folder
    // only.
    QCOMPARE(QDir(target.filePath("chosen")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"chosen"});
}

void TestDownload::twoRunsTwoFolders() {
    QString error;
    std::vector<const TDO_UploadedFile *> one{FUploads[0].get()};
    // A fixed moment, so the folder's time stamp can be checked against the local time of this zone.
    const TDateTime moment = TDateTime::Encode(2026, 7, 4, 3, 20, 45);
    // Both agents run while the clock is fixed, so both folders share the same stamp and the
    // second must be told apart by the " (n)" suffix the pattern allows.
    TClock::SetFixedUTC(moment);
    auto *first = TAgent_Client_DownloadUploadedFiles::Create(FService.BaseURL(), FTarget.path(),
                                                              InstructorPassword, one, error);
    auto *second = TAgent_Client_DownloadUploadedFiles::Create(FService.BaseURL(), FTarget.path(),
                                                               InstructorPassword, one, error);
    const TRun a = RunDownload(first);
    const TRun b = RunDownload(second);
    // Reset before the checks, so a failed check cannot leave the clock fixed for later slots.
    TClock::Reset();
    QVERIFY(a.Outcome.Success && b.Outcome.Success);
    QVERIFY(a.Folder != b.Folder);
    static const QRegularExpression form(
        QStringLiteral("/Tavix Event %1 \\d{8}-\\d{6}( \\(\\d+\\))?/$").arg(FEvent->ID()));
    QVERIFY2(form.match(a.Folder).hasMatch(), qPrintable(a.Folder));
    QVERIFY2(form.match(b.Folder).hasMatch(), qPrintable(b.Folder));
    // The stamp is the fixed moment in the system's local zone as yyyyMMdd-HHmmss; the first
    // folder carries it with no suffix.
    const QString stamp = moment.ToQDateTimeUTC()
                              .toTimeZone(QTimeZone::systemTimeZone())
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QVERIFY2(a.Folder.endsWith(QStringLiteral("/Tavix Event %1 %2/").arg(FEvent->ID(), stamp)),
             qPrintable(a.Folder));
    QCOMPARE(FilesIn(b.Folder), QStringList{"s2_p00_1_answer.txt"});
}

// "a_b" with "c" and "a" with "b_c" reduce to one file name; both answers stay, and the manifest names each
// with its own size, hash and times. A refused entry is not listed.
void TestDownload::collidingNamesBothKeptAndListed() {
    const TDateTime due = TDateTime::Encode(2026, 3, 29, 0, 30);
    TStubHttpServer stub;
    stub.SetHandler([&](const QByteArray &, const QByteArray &ABody) {
        TDO_UploadedFile stored(ReadRequest(ABody));
        if (stored.ProtectedInfo() == "gone")
            return TStubHttpServer::TReply{404, "Not Found", {}, false};
        stored.SetFilename("x.txt");
        stored.SetFileData("answer of " + stored.StudentID().toUtf8() + ", " +
                           stored.ProtectedInfo().toUtf8());
        stored.SetSubmitDueUTC(due);
        // "a" is received 90 min 30 s after the due time and "a_b" 60 s before it; the manifest
        // gives 90 and 0 minutes late.
        stored.SetCreatedUTC(due.AddSeconds(stored.StudentID() == "a" ? 90 * 60 + 30 : -60));
        return TStubHttpServer::TReply{200, "OK", EncryptedUpload(stored), false};
    });
    TDO_UploadedFiles entries;
    // The first entry gets the plain name; the third reduces to the same name and gets " (2)".
    entries.push_back(Entry("EV1", "a_b", "c"));
    entries.push_back(Entry("EV1", "s", "gone"));
    entries.push_back(Entry("EV1", "a", "b_c"));
    QString error;
    auto *agent =
        TAgent_Client_DownloadUploadedFiles::Create(stub.BaseURL(), FTarget.path(), "pw", entries, error);
    const TRun run = RunDownload(agent);
    QVERIFY(!run.Outcome.Success);
    // Sorted by name, " (2)" comes first, since a space sorts before '.'.
    QCOMPARE(FilesIn(run.Folder), (QStringList{"a_b_c_1_x (2).txt", "a_b_c_1_x.txt"}));

    QFile manifest(run.Folder + "manifest.csv");
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = manifest.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // title, two rows, the empty rest after the last line break
    QCOMPARE(lines[0].trimmed(), TAgent_Client_DownloadUploadedFiles::ManifestHeader().toUtf8());
    const QStringList names{"a_b_c_1_x.txt", "a_b_c_1_x (2).txt"};
    const QStringList students{"a_b", "a"};
    const QStringList minutesLate{"0", "90"};
    for (int row = 0; row < 2; ++row) {
        // Each row holds ten cells; the checks use cells 0 and 3 to 9.
        const QStringList cells = QString::fromUtf8(lines[row + 1].trimmed()).split(',');
        QCOMPARE(cells.size(), 10);
        QCOMPARE(cells[0], students[row]);
        QCOMPARE(cells[3], QStringLiteral("x.txt"));
        QCOMPARE(cells[4], names[row]);
        QFile saved(run.Folder + names[row]);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray data = saved.readAll();
        QCOMPARE(cells[8], QString::number(data.size()));
        // Cell 9 is the lower-case hex SHA-256 of the bytes saved in the file.
        QCOMPARE(cells[9].toLatin1(), QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        // The due time in UTC, ISO form with milliseconds and "Z".
        QCOMPARE(cells[6], QStringLiteral("2026-03-29T00:30:00.000Z"));
        QCOMPARE(cells[7], minutesLate[row]);
        // The received time as modification time.
        const QDateTime received = QDateTime::fromString(cells[5], Qt::ISODateWithMs);
        QVERIFY(received.isValid());
        // The file's modification time is the received time from cell 5.
        QCOMPARE(QFileInfo(saved).lastModified().toUTC(), received);
    }
}

// The reply is read in one pass as it is decrypted; the content goes to the file without the record being
// parsed as a whole. Every way the service writes the record reads back byte for byte, with the hash of what
// was written; a form that is not Base64 lines, or a record cut short or damaged, is refused.
void TestDownload::replyFormsReadOrRefused_data() {
    QTest::addColumn<QByteArray>("Content");
    // Applied to the plain document before it is encrypted.
    QTest::addColumn<std::function<QByteArray(QByteArray)>>("Change");
    QTest::addColumn<bool>("Read");
    // Leaves the document unchanged, for the rows that vary only the content.
    const std::function<QByteArray(QByteArray)> same = [](QByteArray ADoc) { return ADoc; };
    QByteArray large;
    // Builds at least 300000 bytes of varied content, of which each row takes a prefix.
    for (int i = 0; large.size() < 300000; ++i)
        large += QByteArray::number(i * 2654435761u) + char(i);
    // 0 to 3 and 56 to 58 bytes cover each remainder mod 3: remainder 0 needs no Base64 padding, 1
    // needs "==", 2 needs "=".
    for (const int size : {0, 1, 2, 3, 56, 57, 58, 100})
        QTest::addRow("%d bytes", size) << large.left(size) << same << true;
    // The whole content, the largest record of all the rows.
    QTest::newRow("large, in many reads") << large << same << true;
    QTest::newRow("CR LF line breaks")
        << large.left(1000) << std::function([](QByteArray ADoc) { return ADoc.replace("\n", "\r\n"); })
        << true;
    // Removes the line breaks inside the filedata element only; the rest of the document keeps its
    // own.
    QTest::newRow("one long line") << large.left(1000) << std::function([](QByteArray ADoc) {
        const qsizetype open = ADoc.indexOf("<filedata");
        const qsizetype end = ADoc.indexOf("</filedata>");
        return ADoc.left(open) + ADoc.mid(open, end - open).replace("\n", "") + ADoc.mid(end);
    }) << true;
    QTest::newRow("a \">\" in the file name") << large.left(10) << std::function([](QByteArray ADoc) {
        // An escaped '>' in the name and a raw one in another attribute must not end the tag
        // early; the name reads back as "a>b.txt".
        return ADoc.replace("name=\"answer.txt\"", "name=\"a&gt;b.txt\" other='>'");
    }) << true;
    QTest::newRow("padding inside") << large.left(1000) << std::function([](QByteArray ADoc) {
        // Puts '=' 40 bytes past the start of "<filedata", inside the Base64 data, which must be
        // refused.
        return ADoc.replace(ADoc.indexOf("<filedata") + 40, 1, "=");
    }) << false;
    QTest::newRow("text after the padding") << large.left(1000) << std::function([](QByteArray ADoc) {
        return ADoc.replace("</filedata>", "\nQUJD</filedata>");
    }) << false;
    QTest::newRow("a group cut short") << large.left(1000) << std::function([](QByteArray ADoc) {
        // 1000 bytes leave a remainder of 1, so the data ends in "==", which this turns into a
        // single '='.
        return ADoc.replace("==</filedata>", "=</filedata>");
    }) << false;
    QTest::newRow("an entity in the text") << large.left(1000) << std::function([](QByteArray ADoc) {
        // The same "==" ending, with its second '=' written as a character reference.
        return ADoc.replace("==</filedata>", "=&#61;</filedata>");
    }) << false;
    // 999 bytes is a multiple of 3, so the text has no padding; wrapping it in CDATA must still be
    // refused.
    QTest::newRow("CDATA") << large.left(999) << std::function([](QByteArray ADoc) {
        const qsizetype open = ADoc.indexOf('>', ADoc.indexOf("<filedata")) + 1;
        ADoc.insert(ADoc.indexOf("</filedata>"), "]]>");
        return ADoc.insert(open, "<![CDATA[");
    }) << false;
    // Keeps "</fi" and drops the rest, so the closing tag and the end of the record are missing.
    QTest::newRow("the record cut short")
        << large.left(999)
        << std::function([](QByteArray ADoc) { return ADoc.left(ADoc.indexOf("</filedata>") + 4); }) << false;
    QTest::newRow("another record") << large.left(999) << std::function([](QByteArray ADoc) {
        // Renames the record element, so the document is a different record type.
        return ADoc.replace("<uploadedfile", "<uploadedfilex").replace("</uploadedfile>", "</uploadedfilex>");
    }) << false;
}

void TestDownload::replyFormsReadOrRefused() {
    QFETCH(QByteArray, Content);
    QFETCH(std::function<QByteArray(QByteArray)>, Change);
    QFETCH(bool, Read);
    TDO_UploadedFile record;
    record.SetStudentID("s1");
    record.SetFilename("answer.txt");
    record.SetFileData(Content);
    record.SetCreatedUTC(TDateTime::Encode(2026, 3, 29, 0, 30));
    // DocumentBytes gives the plain document the row changes; it is then encrypted in the network
    // form a reply uses.
    QByteArray plain = Change(record.DocumentBytes());
    QBuffer plainIn(&plain);
    plainIn.open(QIODevice::ReadOnly);
    QBuffer cipher;
    cipher.open(QIODevice::WriteOnly);
    QVERIFY(TzovCryptoStreamTool::Encrypt(&plainIn, &cipher, TzovCryptoTool::NetworkStartCode()));

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    TDO_UploadedFile read;
    QByteArray sha;
    QString error;
    QByteArray reply = cipher.data();
    // Write decrypts the reply, streams the content into file, fills read with the other fields
    // and sha with the hex hash.
    const bool ok = TDownloadReplyWriter::Write(reply, &file, read, sha, error);
    QVERIFY2(ok == Read, qPrintable(error));
    if (!Read) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(file.data().size(), Content.size());
    QVERIFY(file.data() == Content);
    QCOMPARE(sha, QCryptographicHash::hash(Content, QCryptographicHash::Sha256).toHex());
    QCOMPARE(read.StudentID(), QStringLiteral("s1"));
    QCOMPARE(read.CreatedUTC(), record.CreatedUTC());
    // The content goes only to the file; the record read back keeps FileData empty.
    QVERIFY(read.FileData().isEmpty());
    // Only the row whose tag contains "file name" changed the name.
    if (!QByteArray(QTest::currentDataTag()).contains("file name"))
        QCOMPARE(read.Filename(), QStringLiteral("answer.txt"));
    else
        QCOMPARE(read.Filename(), QStringLiteral("a>b.txt"));
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
