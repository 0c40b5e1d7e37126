// The service's store under the faults of an exam day: a data folder of the older layout imported once, a
// coupon's use and its event committed together or not at all (also when the process dies between them),
// simultaneous uploads of one student, and two service processes serving one store.
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"

#include "../net/TNetTestData.h"
#include "crypto/THash_SHA256.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TDO_UploadedFile.h"

#include <QDirIterator>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

QString URL(const TServiceFixture &AService, const char *APath) {
    return AService.BaseURL() + QLatin1String(APath);
}

TDO_Coupon_Transaction GrantCoupon(const TServiceFixture &AService, const QString &ACode) {
    TDO_Coupon_Transaction Granted;
    ServicePost(URL(AService, "/v1/coupon"), TNetTestData::MakeCouponRequest(ACode)).Read(Granted);
    return Granted;
}

TServiceTestReply CreateWithCoupon(const TServiceFixture &AService, const TDO_Coupon_Transaction &AGranted) {
    TDO_Event_Request Request = NewEventRequest({{QStringLiteral("s1"), QString()}});
    Request.CouponTransaction() = AGranted;
    return ServicePost(URL(AService, "/v1/event"), Request);
}

TServiceTestReply FetchWithUploads(const TServiceFixture &AService, const QString &AEventID) {
    TDO_Event_Request Fetch = NewInstructorFetch(AEventID, TDO_Event_Request::raFetchWithUploadedList);
    return ServicePost(URL(AService, "/v1/event"), Fetch);
}

TServiceTestReply Download(const TServiceFixture &AService, const QString &AEventID, const QString &AStudent,
                           const QString &AProtectedInfo, int ACopy) {
    TDO_UploadedFile_Request Request;
    Request.SetAction(TDO_UploadedFile_Request::ufaDownload);
    Request.SetClientVersion(ClientVersion);
    Request.SetEventID(AEventID);
    Request.SetStudentID(AStudent);
    Request.SetProtectedInfo(AProtectedInfo);
    Request.SetCopyNumber(ACopy);
    Request.SetPassword(QStringLiteral("Instructor-Secret"));
    return ServicePost(URL(AService, "/v1/event/upload"), Request);
}

// Every file under AFolder with its SHA-256.
QMap<QString, QByteArray> Digests(const QString &AFolder) {
    QMap<QString, QByteArray> Result;
    QDirIterator It(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        QFile File(It.next());
        File.open(QIODevice::ReadOnly);
        Result.insert(File.fileName(), THash_SHA256::Hex(File.readAll()));
    }
    return Result;
}

} // namespace

class tst_service_store : public QObject {
    Q_OBJECT

private slots:
    // A data folder as the one-file-per-record store left it: imported once at the first start, every answer
    // intact, the old files untouched, and never imported over later changes.
    void olderDataFolderImportedOnce() {
        TServiceFixture Service;
        const QString Data = Service.DataFolder();
        const TDateTime Now = TClock::NowUTC();
        TDO_Event Event(NewEventRequest(
            {{QStringLiteral("ann"), QStringLiteral("pw1")}, {QStringLiteral("bob"), QString()}}, 64, 3));
        Event.SetID(QStringLiteral("OLD234"));
        Event.SetPassword(QStringLiteral("Instructor-Secret"));
        Event.SetCreatedUTC(Now.AddDays(-1));
        Event.Students().FindEntry(QStringLiteral("ann"))->SetCheckedOutUTC(Now.AddMinutes(-30));
        const QString EventFolder = Data + QStringLiteral("/events/OLD234/");
        QVERIFY(QDir().mkpath(EventFolder + QStringLiteral("UploadedDocs")));
        QVERIFY(Event.SaveTo_File(EventFolder + QStringLiteral("OLD234.xml"),
                                  TzovCryptoTool::NetworkStartCode()));
        // One answer under today's name, one under the older one; the record inside says whose each is.
        struct {
            const char *Student, *Protected, *Name;
            int Copy;
            QByteArray Data;
        } Answers[] = {{"ann", "1111", "ann_1111_1.v2.xml", 1, QByteArray(40000, 'a') + "ann's essay"},
                       {"bob", "2222", "bob_2222_1.xml", 1, QByteArray("bob's answer\0with a zero", 24)},
                       {"ann", "1111", "ann_1111_2.v2.xml", 2, QByteArray("ann's second try")}};
        for (const auto &A : Answers) {
            TDO_UploadedFile Upload;
            Upload.SetEventID(Event.ID());
            Upload.SetStudentID(QString::fromLatin1(A.Student));
            Upload.SetProtectedInfo(QString::fromLatin1(A.Protected));
            Upload.SetCopyNumber(A.Copy);
            Upload.SetFilename(QStringLiteral("answer.pdf"));
            Upload.SetFileData(A.Data);
            Upload.SetCreatedUTC(Now.AddMinutes(-10 + A.Copy));
            QVERIFY(Upload.SaveTo_File(EventFolder + QStringLiteral("UploadedDocs/") + QLatin1String(A.Name),
                                       TzovCryptoTool::NetworkStartCode()));
        }
        TDO_Coupon_Entry Coupon;
        Coupon.CouponCode().SetCode(QStringLiteral("OLDC00000001"));
        Coupon.SetUsesRemaining(3);
        Coupon.SetProductID(TProductID::pidCreateEvent);
        QVERIFY(QDir().mkpath(Data + QStringLiteral("/coupons/transactions")));
        QVERIFY(Coupon.SaveTo_File(Data + QStringLiteral("/coupons/OLD.xml"),
                                   TzovCryptoTool::NetworkStartCode()));
        TDO_Coupon_Transaction Granted(QStringLiteral("OLDC00000001"), TProductID::pidCreateEvent);
        QVERIFY(Granted.SaveTo_File(Data + QStringLiteral("/coupons/transactions/t.xml"),
                                    TzovCryptoTool::NetworkStartCode()));
        const QMap<QString, QByteArray> Before = Digests(Data);

        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        QVERIFY2(Service.Output().contains(QLatin1String("3 answer files (each checked by SHA-256)")),
                 qPrintable(Service.Output()));
        TDO_Event_WithUploadedList Listed;
        QVERIFY(FetchWithUploads(Service, Event.ID()).Read(Listed));
        QCOMPARE(int(Listed.Uploads().size()), 3);
        QVERIFY(Listed.Students().FindEntry(QStringLiteral("ann"))->CheckedOutUTC().IsSet());
        for (const auto &A : Answers) {
            TDO_UploadedFile Got;
            QVERIFY(Download(Service, Event.ID(), QString::fromLatin1(A.Student),
                             QString::fromLatin1(A.Protected), A.Copy)
                        .Read(Got));
            QCOMPARE(Got.FileData(), A.Data);
        }
        // The transaction granted before the move still pays, once.
        QCOMPARE(CreateWithCoupon(Service, Granted).Status, 200);
        QCOMPARE(Service.QueryInt("SELECT uses_remaining FROM coupons"), qint64(2));

        // A later start does not import again over what changed since.
        QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
        QCOMPARE(Service.Output().count(QLatin1String("Imported")), 1);
        QCOMPARE(Service.QueryInt("SELECT uses_remaining FROM coupons"), qint64(2));
        QCOMPARE(CreateWithCoupon(Service, Granted).Status, 402);
        // The older files were read, never changed.
        QMap<QString, QByteArray> After = Digests(Data);
        for (auto It = Before.cbegin(); It != Before.cend(); ++It)
            QCOMPARE(After.value(It.key()), It.value());
    }

    // A coupon's use and the event it pays for are one transaction: a failure, or the process ending, between
    // the two leaves neither, and the same transaction pays later.
    void couponUseAndEventCommitTogether_data() {
        QTest::addColumn<QString>("Fault");
        QTest::newRow("failure") << QStringLiteral("create-after-coupon");
        QTest::newRow("process ends") << QStringLiteral("create-after-coupon:exit");
    }
    void couponUseAndEventCommitTogether() {
        QFETCH(QString, Fault);
        TServiceFixture Service;
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        QVERIFY(
            Service.SeedCoupon(QStringLiteral("PAIR00000001"), 2, TProductID::pidCreateEvent, TDateTime()));
        const TDO_Coupon_Transaction Granted = GrantCoupon(Service, QStringLiteral("PAIR00000001"));
        QVERIFY(Granted.IsValid());

        Service.SetEnvironment({QStringLiteral("TAVIX_SERVICE_FAULT=") + Fault});
        QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
        const TServiceTestReply Failed = CreateWithCoupon(Service, Granted);
        QVERIFY(Failed.Status != 200);
        Service.SetEnvironment({});
        QVERIFY2(Service.Restart(), qPrintable(Service.ErrorText()));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM events"), qint64(0));
        QCOMPARE(Service.QueryInt("SELECT uses_remaining FROM coupons"), qint64(2));
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM coupon_transactions WHERE redeemed = 1"), qint64(0));

        QCOMPARE(CreateWithCoupon(Service, Granted).Status, 200);
        QCOMPARE(Service.QueryInt("SELECT COUNT(*) FROM events"), qint64(1));
        QCOMPARE(Service.QueryInt("SELECT uses_remaining FROM coupons"), qint64(1));
    }

    // Simultaneous uploads of one student take the copy numbers one by one up to the limit, never one twice,
    // never one more; the list is rows and reads no answer file.
    void simultaneousUploadsOfOneStudent() {
        TServiceFixture Service;
        QVERIFY2(Service.Start(), qPrintable(Service.ErrorText()));
        TDO_Event_Request Request = NewEventRequest({{QStringLiteral("s1"), QString()}}, 64, 3);
        Request.SetCardToken(ServiceCardToken(Service.BaseURL()));
        Request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        TDO_Event Created;
        QVERIFY(ServicePost(URL(Service, "/v1/event"), Request).Read(Created));

        constexpr int Senders = 12;
        std::atomic<int> Stored{0}, Refused{0}, Other{0};
        std::vector<std::thread> Threads;
        for (int i = 0; i < Senders; ++i)
            Threads.emplace_back([&, i] {
                const TServiceTestReply Reply =
                    ServicePost(URL(Service, "/v1/event/upload"),
                                NewSubmit(Created.ID(), QStringLiteral("s1"), QString(),
                                          QStringLiteral("a.pdf"), QByteArray(1000, char('a' + i))));
                (Reply.Status == 200 ? Stored : Reply.Status == 409 ? Refused : Other)++;
            });
        for (std::thread &Thread : Threads)
            Thread.join();
        QCOMPARE(Other.load(), 0);
        QCOMPARE(Stored.load(), 3);
        QCOMPARE(Refused.load(), Senders - 3);
        QCOMPARE(Service.QueryInt("SELECT COUNT(DISTINCT copy_number) FROM uploads"), qint64(3));
        QCOMPARE(Service.QueryInt("SELECT MAX(copy_number) FROM uploads"), qint64(3));

        // The list needs no answer file: with the answers' files gone (the question's kept), it lists all
        // three.
        const QString Question =
            QString::fromLatin1(THash_SHA256::Hex(Request.Covid19().ResourceFileData())).toLower();
        QDirIterator It(Service.DataFolder() + QStringLiteral("/files"), QDir::Files,
                        QDirIterator::Subdirectories);
        int Removed = 0;
        while (It.hasNext())
            if (QFileInfo(It.next()).fileName() != Question)
                Removed += QFile::remove(It.filePath());
        QVERIFY(Removed >= 3); // uploads refused in the race may leave files for the sweep
        TDO_Event_WithUploadedList Listed;
        QVERIFY(FetchWithUploads(Service, Created.ID()).Read(Listed));
        QCOMPARE(int(Listed.Uploads().size()), 3);
    }

    // Two service processes on one store: creates and uploads through both are all kept, and a coupon with
    // fewer uses than the creates asking for it is never spent twice.
    void twoInstancesServeOneStore() {
        TServiceFixture First;
        QVERIFY2(First.Start(), qPrintable(First.ErrorText()));
        TServiceFixture Second(&First);
        QVERIFY2(Second.Start(), qPrintable(Second.ErrorText()));
        QVERIFY(First.SeedCoupon(QStringLiteral("TWIN00000001"), 3, TProductID::pidCreateEvent, TDateTime()));
        std::vector<TDO_Coupon_Transaction> Granted;
        for (int i = 0; i < 8; ++i)
            Granted.push_back(GrantCoupon(i % 2 ? Second : First, QStringLiteral("TWIN00000001")));

        std::atomic<int> Created{0}, Refused{0}, Other{0};
        std::vector<std::thread> Threads;
        for (int i = 0; i < 8; ++i)
            Threads.emplace_back([&, i] {
                const int Status = CreateWithCoupon(i % 2 ? First : Second, Granted[size_t(i)]).Status;
                (Status == 200 ? Created : Status == 402 ? Refused : Other)++;
            });
        for (std::thread &Thread : Threads)
            Thread.join();
        QCOMPARE(Other.load(), 0);
        QCOMPARE(Created.load(), 3);
        QCOMPARE(First.QueryInt("SELECT uses_remaining FROM coupons"), qint64(0));
        QCOMPARE(First.QueryInt("SELECT COUNT(*) FROM coupon_transactions WHERE redeemed = 1"), qint64(3));

        // An event made through one is served by the other; uploads through both land in one list.
        TDO_Event_Request Request = NewEventRequest({}, 64, 1);
        Request.SetCardToken(ServiceCardToken(First.BaseURL()));
        Request.SetReceiptEmail(QStringLiteral("teacher@school.example"));
        TDO_Event Event;
        QVERIFY(ServicePost(URL(First, "/v1/event"), Request).Read(Event));
        std::atomic<int> Stored{0};
        Threads.clear();
        for (int i = 0; i < 20; ++i)
            Threads.emplace_back([&, i] {
                const TServiceTestReply Reply =
                    ServicePost(URL(i % 2 ? First : Second, "/v1/event/upload"),
                                NewSubmit(Event.ID(), QStringLiteral("st%1").arg(i), QString(),
                                          QStringLiteral("a.pdf"), QByteArray(2000, char('a' + i))));
                Stored += Reply.Status == 200;
            });
        for (std::thread &Thread : Threads)
            Thread.join();
        QCOMPARE(Stored.load(), 20);
        TDO_Event_WithUploadedList Listed;
        QVERIFY(FetchWithUploads(Second, Event.ID()).Read(Listed));
        QCOMPARE(int(Listed.Uploads().size()), 20);
    }
};

QTEST_GUILESS_MAIN(tst_service_store)
#include "tst_service_store.moc"
