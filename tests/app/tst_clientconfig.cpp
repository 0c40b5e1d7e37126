// Client configuration record and its file: defaults, coupon address rules, plain-file fallback, auto save.
#include "app/TDO_ClientConfig_FileOnDisk.h"
#include "crypto/TzovCryptoTool.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Each test function works on TavixCorlan.xml inside one temporary folder. After every test
// function, cleanup deletes that file so Load and Save start without it, but cleanup leaves
// subfolders in place.
class TestClientConfig : public QObject {
    Q_OBJECT
private:
    // The folder is removed with its contents when the test object is destroyed.
    QTemporaryDir FDir;
    // The path ends in a slash, because paths here are built by appending file and subfolder names
    // to it.
    QString Folder() const { return FDir.path() + QLatin1Char('/'); }
    // Returns empty when the file cannot be opened, so a prefix check on the result then fails.
    QByteArray FileBytes(const QString &APath) {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QFile::remove(Folder() + QStringLiteral("TavixCorlan.xml")); }

    // The configuration folder must be a Tavix subfolder of the documents location, given with a
    // trailing slash.
    void configFolderIsDocumentsTavix() {
        const QString folder = TDO_ClientConfig::ConfigFolder();
        QVERIFY(folder.endsWith(QLatin1String("/Tavix/")));
        QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    }

    // The server address is set with spaces around it, so each row expecting the server also shows
    // that it is trimmed. A loopback coupon address, in any letter case of its scheme, reads as
    // the server.
    void couponAddressRules_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString server = QStringLiteral("https://exams.example:443");
        QTest::newRow("empty reads the server") << QString() << server;
        QTest::newRow("other host kept, trimmed") << " https://coupons.example "
                                                  << "https://coupons.example";
        QTest::newRow("loopback") << "https://127.0.0.1:8443/x" << server;
        QTest::newRow("loopback any case and scheme") << "HTTP://127.0.0.1" << server;
    }
    void couponAddressRules() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TDO_ClientConfig config;
        config.SetServerBaseURL(QStringLiteral(" https://exams.example:443 "));
        config.SetCouponServerBaseURL(value);
        QCOMPARE(config.CouponServerBaseURL(), expected);
    }

    // Load fails when there is no file. Save then creates the missing "new/" folder and a file
    // starting with "QzC1", and a second object reads the defaults back.
    void firstStartWritesEncryptedDefaults() {
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"),
                                         Folder() + QStringLiteral("new/"));
        QVERIFY(!file.Load());
        QVERIFY(file.Save());
        const QByteArray bytes = FileBytes(file.FQFilename());
        QVERIFY(bytes.startsWith("QzC1"));
        TDO_ClientConfig_FileOnDisk again(QStringLiteral("TavixCorlan.xml"),
                                          Folder() + QStringLiteral("new/"));
        QVERIFY(again.Load());
        QCOMPARE(again.Config().ServerBaseURL(), TDO_ClientConfig::DefaultServerBaseURL());
        QVERIFY(again.Config().Brand().Label_Text().isEmpty());
        QCOMPARE(again.Config().Brand().Rect_FillColor(), 0xFFE1AF00u);
    }

    // Every saved field survives a Save and a Load through a second object, with the customer ID
    // trimmed. The coupon address is the exception: after loading it reads as the server.
    void roundTripAndCouponAddressClearedOnLoad() {
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"), Folder());
        TDO_ClientConfig &c = file.Config();
        c.SetServerBaseURL(QStringLiteral("https://exams.example:443"));
        c.SetCouponServerBaseURL(QStringLiteral("https://coupons.example"));
        c.SetCustomerID(QStringLiteral("  CUST-7  "));
        c.Brand().SetLabel_Text(QStringLiteral("Faculty of Law"));
        c.Brand().SetLabel_ForeColor(0xFF112233u);
        c.BillingAddress().SetName(QStringLiteral("Ann Lee"));
        c.BillingAddress().SetZip(QStringLiteral("02139"));
        c.CouponRedeemer().SetInstitutionName(QStringLiteral("North College"));
        QVERIFY(file.Save());

        TDO_ClientConfig_FileOnDisk back(QStringLiteral("TavixCorlan.xml"), Folder());
        QVERIFY(back.Load());
        const TDO_ClientConfig &b = back.Config();
        QCOMPARE(b.ServerBaseURL(), QStringLiteral("https://exams.example:443"));
        QCOMPARE(b.CustomerID(), QStringLiteral("CUST-7"));
        QCOMPARE(b.CouponServerBaseURL(), b.ServerBaseURL()); // never kept across a load
        QCOMPARE(b.Brand().Label_Text(), QStringLiteral("Faculty of Law"));
        QCOMPARE(b.Brand().Label_ForeColor(), 0xFF112233u);
        QCOMPARE(b.BillingAddress().Name(), QStringLiteral("Ann Lee"));
        QCOMPARE(b.BillingAddress().Zip(), QStringLiteral("02139"));
        QCOMPARE(b.CouponRedeemer().InstitutionName(), QStringLiteral("North College"));
    }

    // A file written as plain XML loads with no encryption key and with trimmed values. Saving it
    // writes the "QzC1" form, which LoadFrom_File reads with the configuration start code.
    void plainFileAcceptedAndWrittenBackEncrypted() {
        const QString path = Folder() + QStringLiteral("TavixCorlan.xml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // There is no "QzC1" marker at the start, so this content is read as plain XML.
        f.write("<?xml version=\"1.0\"?><Tavix><tavix_client_configuration>"
                "<server_base_url>https://plain.example</server_base_url>"
                "<customer_id>  C-1  </customer_id></tavix_client_configuration></Tavix>");
        f.close();
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"), Folder());
        QVERIFY(file.Load());
        QVERIFY(file.EncryptionKey().isEmpty());
        QCOMPARE(file.Config().ServerBaseURL(), QStringLiteral("https://plain.example"));
        QCOMPARE(file.Config().CustomerID(), QStringLiteral("C-1"));
        QVERIFY(file.Save());
        QVERIFY(FileBytes(path).startsWith("QzC1"));
        TDO_ClientConfig check;
        QVERIFY(check.LoadFrom_File(path, TzovCryptoTool::ConfigurationStartCode()));
        QCOMPARE(check.ServerBaseURL(), QStringLiteral("https://plain.example"));
    }

    // The file holds the customer ID and the billing address: owner-only, the file and its folder, also
    // when an older one was readable by others.
    void savedFileAndFolderArePrivate_data() {
        QTest::addColumn<bool>("existedWide");
        QTest::newRow("first save") << false;
        QTest::newRow("file 0644 and folder 0755 before") << true;
    }
    void savedFileAndFolderArePrivate() {
        QFETCH(bool, existedWide);
        const QString folder = Folder() + QStringLiteral("private/");
        // Removes whatever the previous row left behind, since cleanup only deletes the file in
        // the top folder.
        QDir(folder).removeRecursively();
        const QString path = folder + QStringLiteral("TavixCorlan.xml");
        if (existedWide) {
            QVERIFY(QDir().mkpath(folder));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            // Sets 0644 on the file and, with all execute bits added, 0755 on the folder.
            const auto wide = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                              QFile::ReadGroup | QFile::ReadOther;
            QVERIFY(QFile::setPermissions(path, wide));
            QVERIFY(QFile::setPermissions(folder, wide | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup |
                                                      QFile::ExeOther));
        }
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"), folder);
        // The customer ID is read back below to show that the restricted file still loads.
        file.Config().SetCustomerID(QStringLiteral("CUST-9"));
        QVERIFY(file.Save());
        const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        // Expects exactly 0600 on the file and 0700 on the folder. The User flags appear next to
        // the Owner ones because the test runs as the file's owner.
        QCOMPARE(QFile::permissions(path), owner);
        QCOMPARE(QFile::permissions(folder), owner | QFile::ExeOwner | QFile::ExeUser);
        TDO_ClientConfig_FileOnDisk back(QStringLiteral("TavixCorlan.xml"), folder);
        QVERIFY(back.Load());
        QCOMPARE(back.Config().CustomerID(), QStringLiteral("CUST-9"));
    }

    // A save that cannot be made says why, and leaves no file behind.
    void unwritableSaveSaysWhy() {
        // A plain file stands where the folder has to be created, so Save cannot make the folder.
        // The error must name that path, and the blocking file must still be a file afterwards.
        const QString blocked = Folder() + QStringLiteral("blocked");
        QFile blocker(blocked);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"), blocked + QStringLiteral("/"));
        QString error;
        QVERIFY(!file.Save(&error));
        QVERIFY2(error.contains(blocked), qPrintable(error));
        QVERIFY(QFileInfo(blocked).isFile());
    }

    void damagedFileFailsToLoad() {
        const QString path = Folder() + QStringLiteral("TavixCorlan.xml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The start marker alone does not make a valid file, and an empty file name never loads.
        f.write("QzC1 this is not a configuration");
        f.close();
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"), Folder());
        QVERIFY(!file.Load());
        QVERIFY(!TDO_ClientConfig_FileOnDisk(QString(), Folder()).Load());
    }

    void changeNotificationsSaveWhileAutoSave() {
        const QString path = Folder() + QStringLiteral("TavixCorlan.xml");
        TDO_ClientConfig_FileOnDisk file(QStringLiteral("TavixCorlan.xml"), Folder());
        file.Config().BillingAddress().SetCity(QStringLiteral("Springfield"));
        // Auto save is on from construction, so a sub-record's change notice by itself writes the
        // file.
        file.Config().BillingAddress().Trigger_OnChanged();
        QVERIFY(QFile::exists(path));
        TDO_ClientConfig check;
        QVERIFY(check.LoadFrom_File(path, TzovCryptoTool::ConfigurationStartCode()));
        QCOMPARE(check.BillingAddress().City(), QStringLiteral("Springfield"));

        QFile::remove(path);
        // With auto save off, a change writes nothing; turning auto save back on lets the next
        // change write again.
        file.SetAutoSave(false);
        file.Config().CouponRedeemer().Trigger_OnChanged();
        QVERIFY(!QFile::exists(path));
        file.SetAutoSave(true);
        file.Config().CouponRedeemer().Trigger_OnChanged();
        QVERIFY(QFile::exists(path));
    }

    // A copy takes the values and the sub-records, and its sub-records then report to the copy's
    // own OnChanged. The original's sub-records never reach that handler, so fired stays at 1
    // after both triggers.
    void duplicateCopiesSubRecordsNotHandlers() {
        TDO_ClientConfig a;
        a.SetCustomerID(QStringLiteral("X"));
        a.BillingAddress().SetName(QStringLiteral("Bo"));
        int fired = 0;
        TDO_ClientConfig b(a);
        b.OnChanged = [&](TDOX_Base *) { ++fired; };
        QCOMPARE(b.CustomerID(), QStringLiteral("X"));
        QCOMPARE(b.BillingAddress().Name(), QStringLiteral("Bo"));
        b.BillingAddress().Trigger_OnChanged(); // the copy's own sub-record reports to the copy
        QCOMPARE(fired, 1);
        a.BillingAddress().Trigger_OnChanged();
        QCOMPARE(fired, 1);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestClientConfig)
#include "tst_clientconfig.moc"
