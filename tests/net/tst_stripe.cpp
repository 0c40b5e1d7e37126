// The payment-processor client: its form bodies, and tokens against the local service's test endpoints.
#include "TAgentTestTool.h"
#include "TServiceFixture.h"
#include "TStubHttpServer.h"

#include "net/TzovPayment_StripeTool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Only the number varies; expiry 12/2034 and CVC 123 are fixed, and the expected bodies in
// cardBody_data spell out exactly these values.
TzovPayment_Stripe_Data_CardInformation Card(const char *ANumber) {
    return TzovPayment_Stripe_Data_CardInformation(QString::fromLatin1(ANumber), "12", "2034", "123");
}
} // namespace

// Every slot shares the one local service started in initTestCase and the temporary data folder;
// cardBody and chargeBody need neither, as they only build form bodies.
class TestStripe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cardBody_data();
    void cardBody();
    void chargeBody_data();
    void chargeBody();
    void nothingToSend();
    void tokens_data();
    void tokens();
    void noNetwork();
    void selfSignedServerNotTrustedByDefault();
    void cardThread();
    void deploymentCertificatePublishedAndTrusted();

private:
    // A test-mode tool aimed at the local service that trusts each certificate read from the
    // service's certificate file; without them the TLS handshake is refused, as
    // selfSignedServerNotTrustedByDefault shows.
    std::unique_ptr<TzovPayment_StripeTool> TestTool() const {
        auto tool = TzovPayment_StripeTool::CreateQuenmark_TEST();
        tool->SetBaseURL(FService.BaseURL());
        for (const QSslCertificate &c :
             TzovPayment_StripeTool::CertificatesFromFile(FService.CertificatePath()))
            tool->AddTrustedCertificate(c);
        return tool;
    }

    // Its path becomes XDG_DATA_HOME, so anything published to the user's data folder lands here
    // and is deleted with the test object.
    QTemporaryDir FDataHome;
    TServiceFixture FService;
};

void TestStripe::initTestCase() {
    // The user's data folder (where the deployment's processor certificate lies) is a temporary one here,
    // for this process and the services it starts.
    QVERIFY(FDataHome.isValid());
    // This must come before FService.Start, so that the started service inherits the variable.
    qputenv("XDG_DATA_HOME", QFile::encodeName(FDataHome.path()));
    QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
    // An empty file would leave TestTool trusting nothing, and every networked test would fail at
    // the handshake.
    QVERIFY(!TzovPayment_StripeTool::CertificatesFromFile(FService.CertificatePath()).isEmpty());
}

void TestStripe::cardBody_data() {
    QTest::addColumn<bool>("withAddress");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QByteArray>("expected");
    // Every expected row begins with these card fields, in this order.
    const QByteArray card =
        "card[number]=4242424242424242&card[exp_month]=12&card[exp_year]=2034&card[cvc]=123";
    QTest::newRow("no address") << false << QString() << QString() << card;
    // The whitespace-only second line yields no address_line2 field, and the address's e-mail
    // never reaches the card body; spaces become "+".
    QTest::newRow("blank second line, no e-mail")
        << true << "Ann Lee"
        << "   "
        << card + "&card[name]=Ann+Lee&card[address_line1]=1+Main+St&card[address_city]=Troy&card[address_"
                  "state]=NY"
                  "&card[address_zip]=12180&card[address_country]=US";
    // Reserved form characters are percent-encoded: "&" as %26, "+" as %2B, "=" as %3D, so the
    // name stays one field.
    QTest::newRow("ampersand and plus survive")
        << true << "A&B+C=D"
        << "Apt 5"
        << card + "&card[name]=A%26B%2BC%3DD&card[address_line1]=1+Main+St&card[address_line2]=Apt+5"
                  "&card[address_city]=Troy&card[address_state]=NY&card[address_zip]=12180&card[address_"
                  "country]=US";
    // The name is encoded as UTF-8 bytes, so the one non-ASCII letter becomes two escapes.
    QTest::newRow("non-ASCII as UTF-8") << true << QString::fromUtf8("Zo\u00eb") << QString()
                                        << card + "&card[name]=Zo%C3%AB&card[address_line1]=1+Main+St&card["
                                                  "address_city]=Troy&card[address_state]=NY"
                                                  "&card[address_zip]=12180&card[address_country]=US";
}

void TestStripe::cardBody() {
    QFETCH(bool, withAddress);
    QFETCH(QString, name);
    QFETCH(QString, line2);
    QFETCH(QByteArray, expected);
    const auto card = Card("4242424242424242");
    const TzovPayment_Data_BillingAddress address(name, "1 Main St", line2, "Troy", "NY", "12180", "US",
                                                  "ann@example.com");
    // With no address, the body holds the card fields alone.
    const auto body =
        TzovPayment_StripeTool::CreatePostStream_forCreateCard(&card, withAddress ? &address : nullptr);
    QVERIFY(body);
    QCOMPARE(*body, expected);
}

void TestStripe::chargeBody_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QByteArray>("expected");
    // The token " tok_1 " is trimmed to tok_1, and an empty description or e-mail adds no field.
    QTest::newRow("three fields") << QString() << QString()
                                  << QByteArray("source=tok_1&amount=500&currency=usd");
    // Description is trimmed, so " Event fee " becomes Event+fee, and the e-mail's "+" and "@" are
    // escaped as %2B and %40.
    QTest::newRow("five fields") << " Event fee "
                                 << "a+b@example.com"
                                 << QByteArray("source=tok_1&amount=500&currency=usd&description=Event+fee"
                                               "&receipt_email=a%2Bb%40example.com");
}

void TestStripe::chargeBody() {
    QFETCH(QString, description);
    QFETCH(QString, email);
    QFETCH(QByteArray, expected);
    QCOMPARE(
        TzovPayment_StripeTool::CreatePostStream_forCreateCharge(" tok_1 ", 500, "usd", description, email),
        expected);
}

// Without a card there is no body and no request; the tool reports status 1 with "Unknown error",
// and an empty base URL fails the same way even with a card.
void TestStripe::nothingToSend() {
    auto tool = TestTool();
    QVERIFY(!TzovPayment_StripeTool::CreatePostStream_forCreateCard(nullptr, nullptr));
    QVERIFY(!tool->CreateCard(nullptr, nullptr));
    QCOMPARE(tool->StatusCode(), 1);
    QCOMPARE(tool->StatusText(), QStringLiteral("Unknown error"));
    tool->SetBaseURL(QString());
    const auto card = Card("4242424242424242");
    QVERIFY(!tool->CreateCard(&card, nullptr));
    QCOMPARE(tool->StatusCode(), 1);
}

// An empty secret key means the test tool's own key is kept; each row names the HTTP status and
// service message that row expects.
void TestStripe::tokens_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("secretKey");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorMessage");
    QTest::newRow("good card") << "4242424242424242" << QString() << 200 << QString();
    QTest::newRow("declined") << "4000000000000002" << QString() << 402 << "Your card was declined.";
    QTest::newRow("wrong key") << "4242424242424242"
                               << "sk_test_wrong" << 401 << "Invalid API Key provided.";
}

void TestStripe::tokens() {
    QFETCH(QString, number);
    QFETCH(QString, secretKey);
    QFETCH(int, status);
    QFETCH(QString, errorMessage);
    auto tool = TestTool();
    // The replacement keeps the publishable key, base URL and trusted certificates, so the secret
    // key is the only difference.
    if (!secretKey.isEmpty()) {
        auto other = std::make_unique<TzovPayment_StripeTool>(tool->PublishableKey(), secretKey);
        other->SetBaseURL(tool->BaseURL());
        for (const auto &c : tool->TrustedCertificates())
            other->AddTrustedCertificate(c);
        tool = std::move(other);
    }
    const TzovPayment_Stripe_Data_CardInformation card(number, "12", "2034", "123");
    const TzovPayment_Data_BillingAddress address("Ann Lee", "1 Main St", "", "Troy", "NY", "12180", "US",
                                                  "");
    const auto reply = tool->CreateCard(&card, &address);
    // A reply object comes back even for 401 and 402; the service's error is read from it through
    // Error().
    QVERIFY(reply);
    QCOMPARE(tool->StatusCode(), status);
    if (errorMessage.isEmpty()) {
        QVERIFY(!reply->Error());
        QVERIFY(reply->Token().startsWith("tok_"));
    } else {
        QVERIFY(reply->Error());
        QCOMPARE(reply->Error()->AMessage(), errorMessage);
        QVERIFY(reply->Token().isEmpty());
    }
}

// The stub is destroyed when the block ends, so its address is no longer served by it; switching
// to https sends the request down the TLS path.
void TestStripe::noNetwork() {
    QString closed;
    {
        TStubHttpServer stub;
        closed = stub.BaseURL().replace("http:", "https:");
    }
    auto tool = TestTool();
    tool->SetBaseURL(closed);
    const auto card = Card("4242424242424242");
    const auto reply = tool->CreateCard(&card, nullptr);
    QVERIFY(reply);
    QVERIFY(reply->Token().isEmpty());
    // With no HTTP reply there is neither a service error nor a JSON object, and the status text
    // carries the transport reason instead of "Unknown error".
    QVERIFY(!reply->Error());
    QVERIFY(!reply->JObj());
    QCOMPARE(tool->StatusCode(), 1);
    QVERIFY(!tool->StatusText().isEmpty());
    QVERIFY(tool->StatusText() != QStringLiteral("Unknown error"));
}

// No certificate is added here, so this passes only while no deployment certificate is published;
// deploymentCertificatePublishedAndTrusted removes its file at the end.
void TestStripe::selfSignedServerNotTrustedByDefault() {
    auto tool = TzovPayment_StripeTool::CreateQuenmark_TEST();
    tool->SetBaseURL(FService.BaseURL());
    const auto card = Card("4242424242424242");
    const auto reply = tool->CreateCard(&card, nullptr);
    QVERIFY(reply);
    QCOMPARE(tool->StatusCode(), 1); // the TLS handshake is refused: no reply at all
    QVERIFY(reply->Token().isEmpty());
}

// RunAgent runs the agent and calls the lambda with it; the checks require completion on the UI
// thread, status 200, and a status text read in the callback equal to the one in the outcome.
void TestStripe::cardThread() {
    const auto tool = TestTool();
    // Only the name is given; every other address field is empty.
    const TzovPayment_Data_BillingAddress address("Ann Lee", "", "", "", "", "", "", "");
    QString token;
    QString statusText = "unset";
    auto outcome = RunAgent<TzovPayment_StripeTool_CreateCardThread>(
        new TzovPayment_StripeTool_CreateCardThread(*tool, &address, Card("4242424242424242")),
        [&](TzovPayment_StripeTool_CreateCardThread *A) {
            token = A->Card() ? A->Card()->Token() : QString();
            statusText = A->Stripe().StatusText();
        });
    QVERIFY(outcome.Completed);
    QVERIFY(outcome.OnUIThread);
    QVERIFY(outcome.Success);
    QCOMPARE(outcome.StatusCode, 200);
    QVERIFY(token.startsWith("tok_"));
    QCOMPARE(statusText, outcome.StatusText);
}

// The development deployment names the processor's certificate; the local service publishes its own there on
// request, and a tool made without any certificate of its own then reaches it.
void TestStripe::deploymentCertificatePublishedAndTrusted() {
    const QString published = TzovPayment_StripeTool::DeploymentCertificatePath();
    QVERIFY(published.startsWith(FDataHome.path() + QLatin1Char('/')));
    // The file must be absent first, so that the comparison below proves this run's service wrote
    // it.
    QVERIFY(!QFile::exists(published));
    TServiceFixture publisher;
    // A second service started with this flag writes its own certificate to the deployment path.
    QVERIFY2(publisher.Start({QStringLiteral("--publish-certificate")}), qPrintable(publisher.ErrorText()));
    QFile mine(publisher.CertificatePath()), there(published);
    QVERIFY(mine.open(QIODevice::ReadOnly) && there.open(QIODevice::ReadOnly));
    QCOMPARE(there.readAll(), mine.readAll());

    // This tool adds no certificate, so reaching the service relies on the published deployment
    // file alone.
    auto tool = TzovPayment_StripeTool::CreateQuenmark_TEST();
    tool->SetBaseURL(publisher.BaseURL());
    const auto card = Card("4242424242424242");
    const auto reply = tool->CreateCard(&card, nullptr);
    QVERIFY(reply);
    QCOMPARE(tool->StatusCode(), 200);
    QVERIFY(reply->Token().startsWith("tok_"));
    // Removing the file keeps later runs starting without a deployment certificate; remove returns
    // true only if the file existed and was deleted.
    QVERIFY(QFile::remove(published));
}

QTEST_GUILESS_MAIN(TestStripe)
#include "tst_stripe.moc"
