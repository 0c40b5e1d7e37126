// The local service over loopback HTTPS: version check, the payment processor's test endpoints, refusals.
#include "TServiceFixture.h"
#include "TServiceTestHttp.h"
#include "TavixDeployment.h"

#include <QtTest>

namespace {

using TReply = TServiceTestReply;

TReply Send(const QString &AURL, const QByteArray *ABody,
            const QByteArray &AContentType = "application/octet-stream",
            const QByteArray &AAuthorization = QByteArray()) {
    return ServiceSend(AURL, ABody, AContentType, AAuthorization);
}

// Passes a null body pointer to ServiceSend; the tests use it for requests that carry nothing,
// such as the version check and the unknown endpoint.
TReply Get(const QString &AURL) { return Send(AURL, nullptr); }

// Builds an HTTP Basic header with the key as user name and an empty password, so the encoded text
// is "key:". The "wrong key" row passes a key of its own and expects 401.
QByteArray TestKeyAuth(const QByteArray &AKey = TavixDeployment::payment_test_secret_key) {
    return "Basic " + (AKey + ":").toBase64();
}

// Builds a form-encoded card with a fixed expiry, CVC and name, so only the number decides what
// the token endpoint does. "A+%26+B" is "A & B" encoded, so the ampersand stays inside the name
// and does not start a new field.
QByteArray CardForm(const QByteArray &ANumber) {
    return "card[number]=" + ANumber +
           "&card[exp_month]=12&card[exp_year]=2049&card[cvc]=123&card[name]=A+%26+B";
}

} // namespace

class tst_service : public QObject {
    Q_OBJECT

private:
    // One service process serves every test function in this class; initTestCase starts it and
    // restartKeepsCertificate restarts it. QtTest runs the slots in declaration order.
    TServiceFixture FService;

private slots:
    void initTestCase() {
        // The minimum client version given here is the value the checkVersion rows are measured
        // against, and the one a 426 refusal must name.
        QVERIFY2(FService.Start({QStringLiteral("--min-client-version"), QStringLiteral("1.2.0.0")}),
                 qPrintable(FService.ErrorText()));
        // The service listens on loopback over HTTPS; the port varies, so only the prefix is
        // checked.
        QVERIFY(FService.BaseURL().startsWith(QLatin1String("https://127.0.0.1:")));
        QVERIFY(QFileInfo::exists(FService.CertificatePath()));
    }

    void checkVersion_data() {
        QTest::addColumn<QString>("Version");
        QTest::addColumn<int>("Status");
        // 202 accepts a version at or above the minimum. 426 refuses an older version, an empty
        // string or text that is not a version.
        QTest::newRow("equal to the minimum") << "1.2.0.0" << 202;
        QTest::newRow("newer build") << "1.2.0.7" << 202;
        QTest::newRow("newer major") << "10.0.0.0" << 202;
        QTest::newRow("older release") << "1.1.9.9" << 426;
        QTest::newRow("empty") << "" << 426;
        QTest::newRow("not a version") << "abc" << 426;
    }
    void checkVersion() {
        QFETCH(QString, Version);
        QFETCH(int, Status);
        const TReply Reply = Get(FService.BaseURL() + "/v1/client/check_version/" + Version);
        QCOMPARE(Reply.Status, Status);
        // A refusal names the required minimum in its X-Reason header, so the client can tell the
        // user what to install.
        if (Status == 426)
            QVERIFY(Reply.XReason.contains("1.2.0.0"));
    }

    void tokenThenCharge() {
        // A number the test endpoint accepts; the declined and bad-check-digit numbers appear in
        // tokenRefused_data.
        const QByteArray Form = CardForm("4242424242424242");
        const TReply Token = Send(FService.BaseURL() + "/v1/tokens", &Form,
                                  "application/x-www-form-urlencoded", TestKeyAuth());
        QCOMPARE(Token.Status, 200);
        const QString TokenID = Token.Json().value("id").toString();
        QVERIFY(TokenID.startsWith(QLatin1String("tok_")));
        // A successful token reply carries an id and no error object.
        QVERIFY(!Token.Json().contains("error"));

        // The charge spends the token just issued. The receipt address is form-encoded ("%40" for
        // "@"), and the decoded form is checked in the reply below.
        const QByteArray ChargeForm =
            "source=" + TokenID.toUtf8() +
            "&amount=500&currency=usd&description=Tavix+Event+Fee&receipt_email=a%40b.example";
        const TReply Charge = Send(FService.BaseURL() + "/v1/charges", &ChargeForm,
                                   "application/x-www-form-urlencoded", TestKeyAuth());
        QCOMPARE(Charge.Status, 200);
        const QJsonObject C = Charge.Json();
        QVERIFY(C.value("id").toString().startsWith(QLatin1String("ch_")));
        QCOMPARE(C.value("amount").toInt(), 500);
        QCOMPARE(C.value("paid").toBool(), true);
        QCOMPARE(C.value("status").toString(), QStringLiteral("succeeded"));
        QCOMPARE(C.value("receipt_email").toString(), QStringLiteral("a@b.example"));
        QVERIFY(!C.value("receipt_url").toString().isEmpty());

        // A token is single-use.
        const TReply Again = Send(FService.BaseURL() + "/v1/charges", &ChargeForm,
                                  "application/x-www-form-urlencoded", TestKeyAuth());
        // Reusing a spent token gets 400 and an error object with a message, not a second charge.
        QCOMPARE(Again.Status, 400);
        QVERIFY(Again.Json().value("error").toObject().contains("message"));
    }

    void tokenRefused_data() {
        QTest::addColumn<QByteArray>("Form");
        QTest::addColumn<QByteArray>("Authorization");
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Code");
        QTest::addColumn<QString>("Message");
        // Card problems get 402 with a code. Key problems get 401 with an empty code, and only the
        // message tells a wrong key from a missing one.
        QTest::newRow("declined") << CardForm("4000000000000002") << TestKeyAuth() << 402 << "card_declined"
                                  << "Your card was declined.";
        QTest::newRow("fails the check digit")
            << CardForm("4242424242424241") << TestKeyAuth() << 402 << "incorrect_number"
            << "Your card number is incorrect.";
        // Written out by hand because CardForm always sets an expiry far ahead. This row also
        // leaves out the name field.
        QTest::newRow("expired")
            << QByteArray("card[number]=4242424242424242&card[exp_month]=1&card[exp_year]=2001&card[cvc]=123")
            << TestKeyAuth() << 402 << "expired_card"
            << "Your card has expired.";
        QTest::newRow("wrong key") << CardForm("4242424242424242") << TestKeyAuth("sk_test_wrong") << 401
                                   << ""
                                   << "Invalid API Key provided.";
        // An empty Authorization value sends the request with no key at all.
        QTest::newRow("no key") << CardForm("4242424242424242") << QByteArray() << 401 << ""
                                << "You did not provide an API key.";
    }
    void tokenRefused() {
        QFETCH(QByteArray, Form);
        QFETCH(QByteArray, Authorization);
        QFETCH(int, Status);
        QFETCH(QString, Code);
        QFETCH(QString, Message);
        const TReply Reply = Send(FService.BaseURL() + "/v1/tokens", &Form,
                                  "application/x-www-form-urlencoded", Authorization);
        QCOMPARE(Reply.Status, Status);
        const QJsonObject Error = Reply.Json().value("error").toObject();
        QCOMPARE(Error.value("code").toString(), Code);
        QCOMPARE(Error.value("message").toString(), Message);
        // Every refusal, whatever its status, carries an error type and never a token id.
        QVERIFY(!Error.value("type").toString().isEmpty());
        QVERIFY(!Reply.Json().contains("id"));
    }

    void chargeUnknownToken() {
        // A token that was never issued gets 400 with "resource_missing", the same status as a
        // spent token but with its own code.
        const QByteArray Form = "source=tok_doesnotexist&amount=500&currency=usd";
        const TReply Reply = Send(FService.BaseURL() + "/v1/charges", &Form,
                                  "application/x-www-form-urlencoded", TestKeyAuth());
        QCOMPARE(Reply.Status, 400);
        QCOMPARE(Reply.Json().value("error").toObject().value("code").toString(),
                 QStringLiteral("resource_missing"));
    }

    void tooLargeBodyRefused() {
        // One byte over 64 MiB. It is sent to the event endpoint with the default octet-stream
        // type, and the reply must give both the reason phrase and X-Reason.
        const QByteArray Body(64 * 1024 * 1024 + 1, 'x');
        const TReply Reply = Send(FService.BaseURL() + "/v1/event", &Body);
        QCOMPARE(Reply.Status, 413);
        QCOMPARE(Reply.Reason, QByteArray("Payload Too Large"));
        QCOMPARE(Reply.XReason, QByteArray("Request body is too large"));
    }

    // An instructor's bulk download sends one request per answer file: the connection must outlast a few
    // dozen of them rather than be closed every few requests (a new TLS handshake each time).
    void connectionKeptForManyRequests() {
        // One manager for all 30 requests, so Qt can reuse one connection when the service keeps
        // it open.
        QNetworkAccessManager Manager;
        for (int i = 1; i <= 30; ++i) {
            QNetworkRequest Request{QUrl(FService.BaseURL() + "/v1/client/check_version/1.2.0.0")};
            QNetworkReply *Reply = Manager.get(Request);
            // Each reply ignores its TLS errors, so the fixture's loopback certificate does not
            // fail the request.
            QObject::connect(Reply, &QNetworkReply::sslErrors, Reply, [Reply] { Reply->ignoreSslErrors(); });
            // A local event loop waits for each reply in turn, which keeps the requests strictly
            // one after another on the same connection.
            QEventLoop Loop;
            QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
            Loop.exec();
            QCOMPARE(Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 202);
            // The failure message gives the request number, showing after how many requests the
            // service began closing the connection.
            QVERIFY2(Reply->rawHeader("Connection").toLower() != "close", qPrintable(QString::number(i)));
            // The reply is deleted before the next request because the manager does not delete
            // finished replies.
            delete Reply;
        }
    }

    void unknownEndpoint() {
        const TReply Reply = Get(FService.BaseURL() + "/v1/nothing");
        QCOMPARE(Reply.Status, 404);
        QVERIFY(!Reply.XReason.isEmpty());
    }

    // Restarting the service must reuse the certificate file, byte for byte, and not generate a
    // new one.
    void restartKeepsCertificate() {
        QFile File(FService.CertificatePath());
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray Before = File.readAll();
        File.close();
        QVERIFY2(FService.Restart(), qPrintable(FService.ErrorText()));
        // The file is opened again after the restart, so the second read sees what the restarted
        // service left on disk.
        QVERIFY(File.open(QIODevice::ReadOnly));
        QCOMPARE(File.readAll(), Before);
        // The restarted service must still answer on the new base URL.
        QCOMPARE(Get(FService.BaseURL() + "/v1/client/check_version/1.2.0.0").Status, 202);
    }
};

// No GUI is needed. The core application still gives the network code the event loop it runs on.
QTEST_GUILESS_MAIN(tst_service)
#include "tst_service.moc"
