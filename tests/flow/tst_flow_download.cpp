// The instructor's bulk download against the service, through a proxy that loses or damages replies: every
// answer arrives byte for byte, a lost reply is asked again, a damaged one is named and the others kept.
#include "TFaultProxy.h"
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "flow/TFlow_Download.h"
#include "net/TNetHTTPClient.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

class tst_flow_download : public QObject {
    Q_OBJECT

private:
    static constexpr int Count = 6;
    TServiceFixture FService;
    std::unique_ptr<TFaultProxy> FProxy;
    TDO_Event FEvent;
    TDO_UploadedFiles FUploads; // as the upload list gives them: identifiers, no content
    QTemporaryDir FTarget;

    // Different sizes, so that Base64 ends with each of its paddings and one answer spans many reads.
    static QByteArray Content(int AIndex) {
        QByteArray data;
        for (int i = 0; data.size() < 20000 + AIndex * 70001; ++i)
            data += QByteArray::number(AIndex * 1000003 + i * 7919) + char(i % 251);
        return data.left(20000 + AIndex * 70001);
    }
    static QString Student(int AIndex) { return QStringLiteral("s%1").arg(AIndex); }

    std::vector<const TDO_UploadedFile *> Entries() const {
        std::vector<const TDO_UploadedFile *> entries;
        for (const auto &upload : FUploads)
            entries.push_back(upload.get());
        return entries;
    }
    static bool Run(TFlow_Download &AFlow, const QString &ABaseURL,
                    const std::vector<const TDO_UploadedFile *> &AEntries, const QString &AFolder) {
        QSignalSpy finished(&AFlow, &TFlow_Download::Finished);
        return AFlow.Start(ABaseURL, AFolder, QStringLiteral("Instructor-Secret"), AEntries) &&
               finished.wait(60000);
    }
    // The saved files hold exactly the answers uploaded, and the manifest and the flow give their SHA-256.
    static void VerifySaved(const TFlow_Download &AFlow, const QList<int> &AExpected) {
        QCOMPARE(int(AFlow.Saved().size()), AExpected.size());
        QFile manifest(AFlow.Folder() + QStringLiteral("manifest.csv"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        const QByteArray manifestText = manifest.readAll();
        for (size_t i = 0; i < AFlow.Saved().size(); ++i) {
            const TDownloadSaved &saved = AFlow.Saved()[i];
            const int index = AExpected[int(i)];
            QCOMPARE(saved.Index, index);
            QFile file(AFlow.Folder() + saved.SavedName);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QByteArray bytes = file.readAll();
            QCOMPARE(bytes.size(), Content(index).size());
            QVERIFY2(bytes == Content(index), qPrintable(saved.SavedName));
            const QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            QCOMPARE(saved.Sha256, sha);
            QCOMPARE(saved.Size, qint64(bytes.size()));
            QVERIFY(manifestText.contains("," + sha));
            QCOMPARE(saved.SavedName, QStringLiteral("%1_1234_1_answer.pdf").arg(Student(index)));
        }
        // Nothing half-written is left behind.
        QCOMPARE(QDir(AFlow.Folder()).entryList(QDir::Files | QDir::Hidden).size(), AExpected.size() + 1);
    }

private slots:
    void initTestCase() {
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        FProxy = std::make_unique<TFaultProxy>(FService);
        QVERIFY(FProxy->Start());
        TNetHTTPClient::SetDefaultTimeouts(5000, 5000);
        TDO_Event_Request request = NewEventRequest({}, 1024, 1);
        request.SetCardToken(ServiceCardToken(FService.BaseURL()));
        request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        ServicePost(FService.BaseURL() + QStringLiteral("/v1/event"), request).Read(FEvent);
        QVERIFY(!FEvent.ID().isEmpty());
        for (int i = 0; i < Count; ++i) {
            TDO_UploadedFile stored;
            ServicePost(
                FService.BaseURL() + QStringLiteral("/v1/event/upload"),
                NewSubmit(FEvent.ID(), Student(i), QString(), QStringLiteral("answer.pdf"), Content(i)))
                .Read(stored);
            QCOMPARE(stored.StudentID(), Student(i));
            stored.SetFileData(QByteArray());
            FUploads.push_back(stored.Clone());
        }
    }
    void init() {
        FProxy->ClearFaults();
        FProxy->ResetCounts();
    }

    // Straight from the service: every answer's bytes and hash, one request each, with progress after each.
    void everyAnswerArrives() {
        TFlow_Download flow;
        QSignalSpy progress(&flow, &TFlow_Download::Progress);
        QVERIFY(Run(flow, FService.BaseURL(), Entries(), FTarget.path()));
        QVERIFY(flow.Success());
        QVERIFY(flow.Failures().empty());
        VerifySaved(flow, {0, 1, 2, 3, 4, 5});
        // Entries handled only ever grow, each is announced, and the byte total comes with the last.
        int files = 0;
        qint64 bytes = 0;
        QSet<int> announced;
        for (const QList<QVariant> &signal : progress) {
            QVERIFY(signal.value(2).toInt() >= files);
            files = signal.value(2).toInt();
            bytes = signal.value(0).toLongLong();
            announced.insert(files);
            QCOMPARE(signal.value(3).toInt(), Count);
        }
        QCOMPARE(announced.size(), Count + (announced.contains(0) ? 1 : 0));
        qint64 content = 0;
        for (int i = 0; i < Count; ++i)
            content += Content(i).size();
        QCOMPARE(progress.last().value(2).toInt(), Count);
        QCOMPARE(progress.last().value(1).toLongLong(), bytes);
        QVERIFY(bytes > content);
        QCOMPARE(flow.Entries()[2]->Filename(), QStringLiteral("answer.pdf"));
    }

    // The replies for the third answer lost more often than the transport sends again by itself (once, when
    // a kept connection turns out closed): the flow asks again, and every answer arrives.
    void lostReplyAskedAgain() {
        FProxy->AddFault(TFaultProxy::fPass);
        FProxy->AddFault(TFaultProxy::fPass);
        for (int i = 0; i < 4; ++i)
            FProxy->AddFault(TFaultProxy::fDropReply);
        TFlow_Download flow;
        flow.SetBounds({4, 50, 5000});
        QVERIFY(Run(flow, FProxy->BaseURL(), Entries(), FTarget.path()));
        QVERIFY2(flow.Failures().empty(),
                 qPrintable(flow.Failures().empty() ? QString() : flow.Failures()[0].StatusText));
        VerifySaved(flow, {0, 1, 2, 3, 4, 5});
        QVERIFY(FProxy->Seen().size() >= Count + 4);
    }

    // Lost more often than the bounds allow: that answer is named with the reason, the others saved.
    void lostBeyondBoundsNamed() {
        FProxy->AddFault(TFaultProxy::fPass);
        for (int i = 0; i < 40; ++i)
            FProxy->AddFault(TFaultProxy::fDropReply);
        TFlow_Download flow;
        flow.SetBounds({2, 50, 5000});
        // The transport's own resends take the faults too; the entries after the second wait for them.
        QVERIFY(Run(flow, FProxy->BaseURL(), {Entries()[0], Entries()[1]}, FTarget.path()));
        QVERIFY(!flow.Success());
        QCOMPARE(flow.Failures().size(), size_t(1));
        QCOMPARE(flow.Failures()[0].Index, 1);
        QVERIFY(flow.Failures()[0].StatusText.startsWith(QStringLiteral("Cannot reach server")));
        VerifySaved(flow, {0});
    }

    // A reply damaged on its way cannot be decrypted into the answer: it is named, no file is left for it,
    // and the answers around it are saved.
    void damagedReplyNamedOthersKept_data() {
        QTest::addColumn<qint64>("Offset");
        QTest::newRow("in the content") << qint64(30000);
        QTest::newRow("in the last block") << qint64(-5);
    }
    void damagedReplyNamedOthersKept() {
        QFETCH(qint64, Offset);
        FProxy->AddFault(TFaultProxy::fPass);
        FProxy->AddFault(TFaultProxy::fPass);
        FProxy->AddFault(TFaultProxy::fPass);
        FProxy->AddFault(TFaultProxy::fCorruptReply, Offset);
        TFlow_Download flow;
        QVERIFY(Run(flow, FProxy->BaseURL(), Entries(), FTarget.path()));
        QVERIFY(!flow.Success());
        QCOMPARE(flow.Failures().size(), size_t(1));
        QCOMPARE(flow.Failures()[0].Index, 3);
        QCOMPARE(flow.Failures()[0].StatusCode, 4);
        VerifySaved(flow, {0, 1, 2, 4, 5});
    }
};

QTEST_GUILESS_MAIN(tst_flow_download)
#include "tst_flow_download.moc"
