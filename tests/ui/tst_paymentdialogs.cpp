// The payment dialogs: the method choice, the card and coupon dialogs' live validation, and their requests
// against the local service (tokens, a declined card, coupons granted and refused, cancelling).
#include "TScriptedUi.h"
#include "TServiceFixture.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Config_Payment.h"
#include "data/TDO_Coupon_Redeemer.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TProductID.h"
#include "data/TzovPayment_Stripe_Data_BaseResponse.h"
#include "net/TAgent_Client_Base.h"
#include "net/TzovPayment_StripeTool.h"
#include "ui/TStateComboBox.h"
#include "ui/TdlgCouponCode_PaymentInformation.h"
#include "ui/TdlgSelectPaymentMethod.h"
#include "ui/TdlgStripe_CardPaymentInformation.h"
#include "util/TDateTime.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

// Each test builds its own dialog, while FService and FConfig live for the whole run. The dialogs
// send their requests to the local service, and a test waits for the RequestFinished signal or for
// the modal loop to end. It then checks the result, the messages captured through FUi and
// FConfigChanges.
class TestPaymentDialogs : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase. Its base URL and certificate are given to the processor tool's
    // defaults and to FConfig, so every request in these tests reaches this service.
    TServiceFixture FService;
    // Shared by all tests. The server URL and the OnChanged hook are set once; only the billing
    // address and coupon redeemer are reset in init, so one test's stored data cannot prefill the
    // next test's dialog.
    TDO_ClientConfig FConfig;
    TScriptedUi *FUi = nullptr;
    // Counts FConfig.OnChanged calls and is reset in init. Tests expect 1 after a token or coupon
    // is granted, and 0 after a refusal or a cancel.
    int FConfigChanges = 0;
    // The amount is in cents: amountAndFocus expects 500 to show as "$5.00 USD".
    const TzovPayment_Data_PaymentRequirements FTestFee{TzovPaymentProcessor::ppStripeTest, 500,
                                                        QStringLiteral("Create one exam event")};

    // Finds a descendant by object name. On a miss it logs the name before returning null, so the
    // log shows which lookup failed.
    template <class T> static T *Child(QWidget &AParent, const char *AName) {
        T *child = AParent.findChild<T *>(QLatin1String(AName));
        if (!child)
            qWarning("no child %s", AName);
        return child;
    }
    // QLineEdit::setText does not run the line edit's validator. Rows such as "12a" for the CVC
    // therefore reach the dialog's own checks whatever input filter the field has.
    static void SetText(QWidget &ADlg, const char *AName, const QString &AText) {
        Child<QLineEdit>(ADlg, AName)->setText(AText);
    }
    // Selects by exact visible text. findText returns -1 when no item matches, and the failure
    // message is then the missing text, for example "Ohio - OH".
    static void SetItem(QWidget &ADlg, const char *AName, const QString &AText) {
        QComboBox *box = Child<QComboBox>(ADlg, AName);
        const int index = box->findText(AText);
        QVERIFY2(index >= 0, qPrintable(AText));
        box->setCurrentIndex(index);
    }

    // A card dialog with a valid address and the published test card typed in.
    void FillCard(TdlgStripe_CardPaymentInformation &ADlg,
                  const QString &ANumber = QStringLiteral("4242424242424242")) {
        SetText(ADlg, "txtName", QStringLiteral("Pat Tester"));
        SetText(ADlg, "txtAddress1", QStringLiteral("742 Evergreen Terrace"));
        SetText(ADlg, "txtAddress2", QString());
        SetText(ADlg, "txtCity", QStringLiteral("Springfield"));
        // The state list shows "Name - CODE", while the dialog keeps only the code;
        // cardLiveValidation expects "IL".
        SetItem(ADlg, "cboState", QStringLiteral("Illinois - IL"));
        SetText(ADlg, "txtZip", QStringLiteral("62704"));
        SetText(ADlg, "txtEMail", QStringLiteral("pat@example.com"));
        SetText(ADlg, "txtCardNumber", ANumber);
        SetItem(ADlg, "cboExpMonth", QStringLiteral("12"));
        // The year is read from TClock, so under a fixed 2026 clock this selects "2028". That
        // stays in the future and inside the offered range up to 2050.
        SetItem(ADlg, "cboExpYear", QString::number(TClock::NowUTC().Date().year() + 2));
        SetText(ADlg, "txtCVC", QStringLiteral("123"));
    }

    // Fills every field the coupon dialog needs to enable Redeem, with a United States address so
    // the state comes from the list. The code is a parameter so tests can vary its case and
    // spacing.
    void FillCoupon(TdlgCouponCode_PaymentInformation &ADlg, const QString &ACode) {
        SetText(ADlg, "txtCouponCode", ACode);
        SetText(ADlg, "txtInstitutionName", QStringLiteral("Northfield College"));
        SetItem(ADlg, "cboInstitutionKind", QStringLiteral("Law School"));
        SetItem(ADlg, "cboCountry", QStringLiteral("United States"));
        SetItem(ADlg, "cboState", QStringLiteral("Ohio - OH"));
        SetText(ADlg, "txtZip", QStringLiteral("44101"));
    }

private slots:
    // Runs once before all tests. If the service cannot start, the whole run fails with the
    // service's error text.
    void initTestCase() {
        QVERIFY2(FService.Start(), qPrintable(FService.ErrorText()));
        // The dialogs' processor tools talk to the local service's test endpoints and trust its certificate.
        TzovPayment_StripeTool::SetDefaultBaseURL(FService.BaseURL());
        TzovPayment_StripeTool::SetDefaultTrustedCertificates(
            TzovPayment_StripeTool::CertificatesFromFile(FService.CertificatePath()));
        // Coupon requests use the configuration's server URL instead of the processor tool's
        // default, so both are pointed at the service.
        FConfig.SetServerBaseURL(FService.BaseURL());
        FConfig.OnChanged = [this](TDOX_Base *) { ++FConfigChanges; };
    }
    // Clears the process-wide defaults so nothing that runs later in the process still targets the
    // stopped service.
    void cleanupTestCase() {
        TzovPayment_StripeTool::SetDefaultBaseURL(QString());
        TzovPayment_StripeTool::SetDefaultTrustedCertificates({});
    }
    // Installed before each test; tests expect FUi->Messages() to hold only the current test's
    // messages.
    void init() {
        FUi = &TScriptedUi::Install();
        FConfigChanges = 0;
        // Without this reset, the address stored by cardTokenStoresAddress would prefill the
        // dialogs of later tests.
        FConfig.BillingAddress().Initialize();
        FConfig.CouponRedeemer().Initialize();
    }
    // TClock::Reset undoes the fixed clock set in expiryYears. The wait of up to 20 s lets every
    // client agent end, so a late reply cannot land in the next test.
    void cleanup() {
        TClock::Reset();
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
    }

    void selectMethod_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("method");
        QTest::newRow("coupon") << "btnCouponCode" << true << int(TdlgSelectPaymentMethod::pmCouponCode);
        QTest::newRow("card") << "btnPayByCreditCard" << true << int(TdlgSelectPaymentMethod::pmStripe);
        // The method column is only compared when the dialog is accepted, so the cancel row's
        // value is never checked.
        QTest::newRow("cancel") << "btnCancel" << false << int(TdlgSelectPaymentMethod::pmStripe);
    }
    void selectMethod() {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QFETCH(int, method);
        TdlgSelectPaymentMethod dlg;
        // pmStripe is preselected, yet the focus check below still expects the coupon button.
        dlg.SetPaymentMethod(TdlgSelectPaymentMethod::pmStripe);
        // The window says what it is for and what will be paid.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Payment Method"));
        // 750 cents becomes "$7.50 USD", with the description in parentheses after it.
        dlg.SetFee(750, QStringLiteral("Exam event fee"));
        QCOMPARE(Child<QLabel>(dlg, "lblFee")->text(), QStringLiteral("Fee: $7.50 USD (Exam event fee)"));
        // Execute runs a modal loop, so the scripted clicks are queued to run once that loop is
        // spinning. The QTRY_ macros keep processing events while they wait.
        QTimer::singleShot(0, &dlg, [&] {
            QVERIFY(Child<QLabel>(dlg, "lblFee")->isVisible());
            QTRY_VERIFY(dlg.isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), Child<QPushButton>(dlg, "btnCouponCode"));
            Child<QPushButton>(dlg, qPrintable(button))->click();
        });
        // Ends the modal loop after 10 s if the lambda stops before clicking, so Execute always
        // returns.
        QTimer::singleShot(10000, &dlg, &QDialog::reject);
        // Execute returns true only when the dialog is accepted.
        QCOMPARE(dlg.Execute(FConfig), accepted);
        if (accepted)
            QCOMPARE(int(dlg.PaymentMethod()), method);
    }

    // Offered years follow the clock: the current year up to the card record's limit.
    void expiryYears_data() {
        QTest::addColumn<int>("year");
        QTest::newRow("2026") << 2026;
        QTest::newRow("2049") << 2049;
    }
    // The list is "-" followed by the clock's year up to 2050. A fixed 2026 gives 1 + 2050 - 2026
    // + 1 = 26 items; a fixed 2049 gives 3: "-", "2049" and "2050".
    void expiryYears() {
        QFETCH(int, year);
        // Noon on 15 June UTC keeps the date inside the same year under any time zone shift.
        TClock::SetFixedUTC(TDateTime::Encode(year, 6, 15, 12));
        TdlgStripe_CardPaymentInformation dlg;
        QComboBox *years = Child<QComboBox>(dlg, "cboExpYear");
        QCOMPARE(years->itemText(0), QStringLiteral("-"));
        QCOMPARE(years->itemText(1), QString::number(year));
        QCOMPARE(years->itemText(years->count() - 1), QStringLiteral("2050"));
        QCOMPARE(years->count(), 1 + 2050 - year + 1);
    }

    // With no processor, Execute returns false without ever showing the dialog and raises exactly
    // one error message.
    void processorNone() {
        TdlgStripe_CardPaymentInformation dlg;
        const TzovPayment_Data_PaymentRequirements none(TzovPaymentProcessor::ppNone, 500,
                                                        QStringLiteral("Fee"));
        QVERIFY(!dlg.Execute(FConfig, none));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Text,
                 QStringLiteral("Unable to proceed.\nPayment services unavailable"));
        QCOMPARE(FUi->Messages().first().Kind, mkError);
    }

    // An empty control keeps FillCard's values. The two-space name shows that whitespace-only text
    // counts as empty. Dashes in the card number still enable Pay Now.
    void cardLiveValidation_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all valid") << ""
                                   << "" << true;
        QTest::newRow("address 2 empty") << "txtAddress2"
                                         << "" << true;
        QTest::newRow("name empty") << "txtName"
                                    << "  " << false;
        QTest::newRow("city empty") << "txtCity"
                                    << "" << false;
        QTest::newRow("state -") << "cboState"
                                 << "-" << false;
        QTest::newRow("zip empty") << "txtZip"
                                   << "" << false;
        QTest::newRow("e-mail empty") << "txtEMail"
                                      << "" << false;
        QTest::newRow("month -") << "cboExpMonth"
                                 << "-" << false;
        QTest::newRow("year -") << "cboExpYear"
                                << "-" << false;
        QTest::newRow("cvc letters") << "txtCVC"
                                     << "12a" << false;
        QTest::newRow("cvc empty") << "txtCVC"
                                   << "" << false;
        QTest::newRow("number with dashes") << "txtCardNumber"
                                            << "4242-4242-4242-4242" << true;
        QTest::newRow("number empty") << "txtCardNumber"
                                      << "" << false;
    }
    void cardLiveValidation() {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        TdlgStripe_CardPaymentInformation dlg;
        QVERIFY(dlg.Prepare(FConfig, FTestFee));
        QPushButton *payNow = Child<QPushButton>(dlg, "btnPayNow");
        QVERIFY(!payNow->isEnabled());
        FillCard(dlg);
        // Names starting with "cbo" are combo boxes and are selected by text; all other controls
        // are line edits.
        if (control.startsWith(QLatin1String("cbo")))
            SetItem(dlg, qPrintable(control), value);
        else if (!control.isEmpty())
            SetText(dlg, qPrintable(control), value);
        QCOMPARE(payNow->isEnabled(), enabled);
        // Even when typed with dashes, CardNbr keeps only the digits.
        if (control == QLatin1String("txtCardNumber") && enabled)
            QCOMPARE(dlg.CardNbr().Number(), QStringLiteral("4242424242424242"));
        // The stored state is the code "IL" unless the row chose "-", which yields an empty state.
        QCOMPARE(dlg.Address().State(),
                 control == QLatin1String("cboState") ? QString() : QStringLiteral("IL"));
    }

    // Typed or pasted, the card number takes digits and the spaces that group them, nothing else.
    void cardNumberDigitsAndSpaces() {
        // keyClicks sends one key at a time. The field drops the 'x' and '-' keys and keeps
        // spaces: "4242 x4242-4242 4242" becomes "4242 42424242 4242". CardNbr strips the spaces.
        TdlgStripe_CardPaymentInformation dlg;
        QVERIFY(dlg.Prepare(FConfig, FTestFee));
        auto *number = Child<QLineEdit>(dlg, "txtCardNumber");
        QTest::keyClicks(number, QStringLiteral("4242 x4242-4242 4242"));
        QCOMPARE(number->text(), QStringLiteral("4242 42424242 4242"));
        QCOMPARE(dlg.CardNbr().Number(), QStringLiteral("4242424242424242"));
        number->clear();
        // insert() validates the whole pasted string at once. A paste that contains letters is
        // refused entirely, not filtered, so the field stays empty.
        number->insert(QStringLiteral("4242abcd"));
        QCOMPARE(number->text(), QString());
    }

    void amountAndFocus() {
        TdlgStripe_CardPaymentInformation dlg;
        QVERIFY(dlg.Prepare(FConfig, FTestFee));
        QCOMPARE(Child<QLabel>(dlg, "lblAmount")->text(), QStringLiteral("$5.00 USD"));
        // AmountText divides cents by 100 and shows two decimals with no thousands separator:
        // 123456 gives "$1234.56 USD" and 5 gives "$0.05 USD".
        QCOMPARE(TdlgStripe_CardPaymentInformation::AmountText(123456), QStringLiteral("$1234.56 USD"));
        QCOMPARE(TdlgStripe_CardPaymentInformation::AmountText(5), QStringLiteral("$0.05 USD"));
        // btnTest is checked before and after the dialog is shown; showing the dialog does not
        // reveal it.
        QVERIFY(!Child<QPushButton>(dlg, "btnTest")->isVisible());
        dlg.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(!Child<QPushButton>(dlg, "btnTest")->isVisible());
        // With no stored address, the focus starts in the name field. Compare
        // cardTokenStoresAddress, where a stored address moves it to the card number.
        QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(dlg, "txtName"));
    }

    // Codes match regardless of case. An empty value, an unknown code or a full province name all
    // leave "-" selected.
    void stateList_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code") << "AL"
                              << "Alabama - AL";
        QTest::newRow("lower case") << "wy"
                                    << "Wyoming - WY";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("unknown") << "ZZ"
                                 << "-";
        QTest::newRow("province") << "Ontario"
                                  << "-";
    }
    void stateList() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TStateComboBox box;
        // 51 entries, the "-" placeholder included.
        QCOMPARE(box.count(), 51);
        box.SelectCode(stored);
        QCOMPARE(box.currentText(), shown);
        // Code returns the upper-case code ("wy" gives "WY") and is empty while "-" is selected.
        QCOMPARE(box.Code(), shown == QLatin1String("-") ? QString() : stored.toUpper());
    }
    void stateListKeys() {
        TStateComboBox box;
        // A letter key moves the box to the entry whose label starts with that letter, as the two
        // comparisons expect.
        QTest::keyClick(&box, Qt::Key_N, Qt::NoModifier);
        QCOMPARE(box.currentText(), QStringLiteral("Nebraska - NE"));
        QTest::keyClick(&box, Qt::Key_W, Qt::NoModifier);
        QCOMPARE(box.currentText(), QStringLiteral("Washington - WA"));
    }

    // A token comes back, the address is stored in the configuration, and the next dialog offers it with the
    // focus in the card number box.
    void cardTokenStoresAddress() {
        {
            // The block scope destroys the dialog before the configuration checks. This shows the
            // address was written to FConfig, not merely held by the dialog.
            TdlgStripe_CardPaymentInformation dlg;
            QVERIFY(dlg.Prepare(FConfig, FTestFee));
            FillCard(dlg);
            QSignalSpy finished(&dlg, &TdlgStripe_CardPaymentInformation::RequestFinished);
            dlg.open();
            Child<QPushButton>(dlg, "btnPayNow")->click();
            // While the request runs, the inputs and Pay Now are disabled, so a second click
            // cannot start another request.
            QVERIFY(dlg.IsBusy());
            QVERIFY(!Child<QLineEdit>(dlg, "txtCardNumber")->isEnabled());
            QVERIFY(!Child<QPushButton>(dlg, "btnPayNow")->isEnabled());
            // RequestFinished carries the success flag as its first argument.
            QVERIFY(finished.wait(20000));
            QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
            QCOMPARE(finished.first().first().toBool(), true);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(dlg.Card());
            QVERIFY(dlg.Card()->Token().startsWith(QLatin1String("tok_")));
            QCOMPARE(dlg.Email(), QStringLiteral("pat@example.com"));
        }
        QCOMPARE(FConfig.BillingAddress().Name(), QStringLiteral("Pat Tester"));
        QCOMPARE(FConfig.BillingAddress().State(), QStringLiteral("IL"));
        // Exactly one change: the address is stored once, on success.
        QCOMPARE(FConfigChanges, 1);

        TdlgStripe_CardPaymentInformation again;
        QVERIFY(again.Prepare(FConfig, FTestFee));
        QCOMPARE(Child<QLineEdit>(again, "txtName")->text(), QStringLiteral("Pat Tester"));
        QCOMPARE(Child<QComboBox>(again, "cboState")->currentText(), QStringLiteral("Illinois - IL"));
        // The card number is never stored. Because the stored address fills the rest, the focus
        // goes to the card number.
        QCOMPARE(Child<QLineEdit>(again, "txtCardNumber")->text(), QString());
        again.open();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(QApplication::focusWidget(), Child<QLineEdit>(again, "txtCardNumber"));
    }

    // Both refusals show the service's own reason after the "Something went wrong:" line.
    void cardRefused_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("declined") << "4000000000000002"
                                  << "Something went wrong:\nYour card was declined.";
        QTest::newRow("wrong digit") << "4242424242424241"
                                     << "Something went wrong:\nYour card number is incorrect.";
    }
    void cardRefused() {
        QFETCH(QString, number);
        QFETCH(QString, message);
        TdlgStripe_CardPaymentInformation dlg;
        QVERIFY(dlg.Prepare(FConfig, FTestFee));
        FillCard(dlg, number);
        QSignalSpy finished(&dlg, &TdlgStripe_CardPaymentInformation::RequestFinished);
        dlg.open();
        Child<QPushButton>(dlg, "btnPayNow")->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Text, message);
        // Open again as it was, so the user can correct the card.
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.Card());
        QVERIFY(Child<QLineEdit>(dlg, "txtCardNumber")->isEnabled());
        QVERIFY(Child<QPushButton>(dlg, "btnPayNow")->isEnabled());
        // A refusal stores no address and fires no configuration change.
        QCOMPARE(FConfig.BillingAddress().Name(), QString());
        QCOMPARE(FConfigChanges, 0);
    }

    void cardUnreachable() {
        // Port 1 on loopback is unreachable. The default is restored right after Prepare, yet the
        // click still fails, so the URL in effect is the one taken at Prepare. Restoring before
        // QVERIFY means a failed check cannot leave the default on the dead port.
        TzovPayment_StripeTool::SetDefaultBaseURL(QStringLiteral("https://127.0.0.1:1"));
        TdlgStripe_CardPaymentInformation dlg;
        const bool prepared = dlg.Prepare(FConfig, FTestFee);
        TzovPayment_StripeTool::SetDefaultBaseURL(FService.BaseURL());
        QVERIFY(prepared);
        FillCard(dlg);
        QSignalSpy finished(&dlg, &TdlgStripe_CardPaymentInformation::RequestFinished);
        // The dialog is never opened here, and the click still sends the request. A connection
        // failure gets a fixed text instead of a service reason.
        Child<QPushButton>(dlg, "btnPayNow")->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(FUi->Messages().size(), 1);
        QCOMPARE(FUi->Messages().first().Text,
                 QStringLiteral("Something went wrong:\nUnable to verify card"));
    }

    // Cancelling while the token request runs closes at once; the late reply stores nothing.
    void cardCancelWhileBusy() {
        TdlgStripe_CardPaymentInformation dlg;
        QVERIFY(dlg.Prepare(FConfig, FTestFee));
        FillCard(dlg);
        QSignalSpy finished(&dlg, &TdlgStripe_CardPaymentInformation::RequestFinished);
        dlg.open();
        Child<QPushButton>(dlg, "btnPayNow")->click();
        QVERIFY(dlg.IsBusy());
        // Cancel closes the dialog and rejects at once, without waiting for the reply.
        Child<QPushButton>(dlg, "btnCancel")->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The test waits for all agents to end, then processes events so any queued signal would
        // arrive before checking that none did.
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QVERIFY(!dlg.Card());
        QCOMPARE(FConfigChanges, 0);
        QVERIFY(FUi->Messages().isEmpty());
    }

    // The code drops spaces and is upper-cased: "abcd 1234 ef" becomes "ABCD1234EF". For the
    // United States, stkState shows the state list.
    void couponLiveValidation() {
        TdlgCouponCode_PaymentInformation dlg;
        dlg.Prepare(FConfig, QStringLiteral("Create one exam event"));
        QPushButton *redeem = Child<QPushButton>(dlg, "btnRedeem");
        QStackedWidget *state = Child<QStackedWidget>(dlg, "stkState");
        QVERIFY(!redeem->isEnabled());
        FillCoupon(dlg, QStringLiteral("abcd 1234 ef"));
        QVERIFY(redeem->isEnabled());
        QCOMPARE(dlg.CouponCode().Code(), QStringLiteral("ABCD1234EF"));
        QCOMPARE(dlg.Redeemer().State(), QStringLiteral("OH"));
        QCOMPARE(state->currentWidget()->objectName(), QStringLiteral("cboState"));

        // Another country: the state becomes free text, state and postcode are emptied.
        SetItem(dlg, "cboCountry", QStringLiteral("Canada"));
        QCOMPARE(state->currentWidget()->objectName(), QStringLiteral("txtState"));
        QCOMPARE(Child<QLineEdit>(dlg, "txtZip")->text(), QString());
        QCOMPARE(dlg.Redeemer().State(), QString());
        QCOMPARE(dlg.Redeemer().Zip(), QString());
        QCOMPARE(dlg.Redeemer().Country(), QStringLiteral("Canada"));
        QVERIFY(!redeem->isEnabled());
        // The free-text state is trimmed: " Ontario " is stored as "Ontario".
        SetText(dlg, "txtState", QStringLiteral(" Ontario "));
        SetText(dlg, "txtZip", QStringLiteral("K1A 0B1"));
        QVERIFY(redeem->isEnabled());
        QCOMPARE(dlg.Redeemer().State(), QStringLiteral("Ontario"));

        // A country of "-" disables Redeem even with the other fields filled.
        SetItem(dlg, "cboCountry", QStringLiteral("-"));
        QVERIFY(!redeem->isEnabled());
        SetItem(dlg, "cboCountry", QStringLiteral("Japan"));
        SetText(dlg, "txtState", QStringLiteral("Tokyo"));
        SetText(dlg, "txtZip", QStringLiteral("100-0001"));
        QVERIFY(redeem->isEnabled());
        // "-" maps to ikInvalid and disables Redeem; any real kind, such as "Other/Unspecified",
        // enables it again.
        SetItem(dlg, "cboInstitutionKind", QStringLiteral("-"));
        QVERIFY(!redeem->isEnabled());
        QCOMPARE(dlg.Redeemer().InstitutionKind(), TDO_Coupon_Redeemer::TInstitutionKind::ikInvalid);
        SetItem(dlg, "cboInstitutionKind", QStringLiteral("Other/Unspecified"));
        QVERIFY(redeem->isEnabled());
        // A code of only spaces counts as empty.
        SetText(dlg, "txtCouponCode", QStringLiteral("   "));
        QVERIFY(!redeem->isEnabled());
    }

    void couponCodeShownInGroups() {
        TdlgCouponCode_PaymentInformation dlg;
        dlg.Prepare(FConfig, QStringLiteral("Fee"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit *code = Child<QLineEdit>(dlg, "txtCouponCode");
        QTRY_COMPARE(QApplication::focusWidget(), code);
        // While typing, the text stays exactly as entered. Regrouping happens only when the field
        // loses focus, hence QTRY_COMPARE after the focus moves.
        QTest::keyClicks(code, QStringLiteral("ab12 cd34ef56 g"));
        QCOMPARE(code->text(), QStringLiteral("ab12 cd34ef56 g"));
        Child<QLineEdit>(dlg, "txtInstitutionName")->setFocus();
        // The code is upper-cased and regrouped in fours, with the remainder last: "ab12 cd34ef56
        // g" becomes "AB12 CD34 EF56 G". CouponCode holds it without spaces.
        QTRY_COMPARE(code->text(), QStringLiteral("AB12 CD34 EF56 G"));
        QCOMPARE(dlg.CouponCode().Code(), QStringLiteral("AB12CD34EF56G"));
    }

    // A stored institution is offered again, the state list or box chosen by its country.
    void couponRedeemerPrefilled_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("control");
        // The stored country is matched regardless of case, so "united states" still selects the
        // list entry and shows the state list.
        QTest::newRow("united states") << "united states"
                                       << "IL"
                                       << "cboState";
        QTest::newRow("canada") << "Canada"
                                << "Quebec"
                                << "txtState";
    }
    void couponRedeemerPrefilled() {
        QFETCH(QString, country);
        QFETCH(QString, state);
        QFETCH(QString, control);
        FConfig.CouponRedeemer().SetInstitutionName(QStringLiteral("Northfield College"));
        FConfig.CouponRedeemer().SetInstitutionKind(TDO_Coupon_Redeemer::TInstitutionKind::ikTertiary);
        FConfig.CouponRedeemer().SetCountry(country);
        FConfig.CouponRedeemer().SetState(state);
        FConfig.CouponRedeemer().SetZip(QStringLiteral("12345"));
        TdlgCouponCode_PaymentInformation dlg;
        dlg.Prepare(FConfig, QStringLiteral("Fee"));
        QCOMPARE(Child<QStackedWidget>(dlg, "stkState")->currentWidget()->objectName(), control);
        // The stored ikTertiary appears as index 2 in the kind list.
        QCOMPARE(Child<QComboBox>(dlg, "cboInstitutionKind")->currentIndex(), 2);
        QCOMPARE(Child<QComboBox>(dlg, "cboCountry")->currentText().toLower(), country.toLower());
        if (control == QLatin1String("cboState"))
            QCOMPARE(Child<QComboBox>(dlg, "cboState")->currentText(), QStringLiteral("Illinois - IL"));
        else
            QCOMPARE(Child<QLineEdit>(dlg, "txtState")->text(), state);
        QVERIFY(!Child<QPushButton>(dlg, "btnRedeem")->isEnabled()); // no code yet
        // Any non-empty code, even the two characters "X1", enables Redeem.
        SetText(dlg, "txtCouponCode", QStringLiteral("X1"));
        QVERIFY(Child<QPushButton>(dlg, "btnRedeem")->isEnabled());
    }

    void couponAgainstService_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("uses");
        QTest::addColumn<QString>("message");
        // A uses value of -1 means the code is not seeded at all.
        QTest::newRow("granted") << "GOODCODE0001" << 3 << "";
        QTest::newRow("used up") << "USEDCODE0001" << 0
                                 << "Unable to process transaction\nThe coupon code has no uses left";
        QTest::newRow("unknown") << "NOSUCHCODE99" << -1
                                 << "Unable to process transaction\nThe coupon code is not known";
    }
    void couponAgainstService() {
        QFETCH(QString, code);
        QFETCH(int, uses);
        QFETCH(QString, message);
        // Coupons are seeded for the create-event product and expire 30 days after the test
        // clock's now.
        if (uses >= 0)
            QVERIFY(
                FService.SeedCoupon(code, uses, TProductID::pidCreateEvent, TClock::NowUTC().AddDays(30)));
        TdlgCouponCode_PaymentInformation dlg;
        dlg.Prepare(FConfig, QStringLiteral("Create one exam event"));
        // The code is sent in lower case; the granted transaction must carry the seeded upper-case
        // code.
        FillCoupon(dlg, code.toLower());
        QSignalSpy finished(&dlg, &TdlgCouponCode_PaymentInformation::RequestFinished);
        dlg.open();
        Child<QPushButton>(dlg, "btnRedeem")->click();
        QVERIFY(dlg.IsBusy());
        QVERIFY(!Child<QLineEdit>(dlg, "txtCouponCode")->isEnabled());
        QVERIFY(finished.wait(20000));
        if (message.isEmpty()) {
            QVERIFY2(FUi->Messages().isEmpty(), qPrintable(FUi->Messages().value(0).Text));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(dlg.Transaction());
            QVERIFY(!dlg.Transaction()->Token().isEmpty());
            QCOMPARE(dlg.Transaction()->CouponCode().Code(), code);
            QCOMPARE(FConfig.CouponRedeemer().InstitutionName(), QStringLiteral("Northfield College"));
            // On success the redeemer from FillCoupon is stored, state "OH" included, with one
            // change notification.
            QCOMPARE(FConfig.CouponRedeemer().State(), QStringLiteral("OH"));
            QCOMPARE(FConfigChanges, 1);
        } else {
            QCOMPARE(FUi->Messages().size(), 1);
            QCOMPARE(FUi->Messages().first().Text, message);
            // On refusal the dialog stays open with its inputs enabled again, so the code can be
            // corrected.
            QVERIFY(dlg.isVisible());
            QVERIFY(!dlg.Transaction());
            QVERIFY(Child<QLineEdit>(dlg, "txtCouponCode")->isEnabled());
            QCOMPARE(FConfigChanges, 0);
        }
    }

    void couponCancelWhileBusy() {
        QVERIFY(FService.SeedCoupon(QStringLiteral("LATECODE0001"), 3, TProductID::pidCreateEvent,
                                    TClock::NowUTC().AddDays(30)));
        TdlgCouponCode_PaymentInformation dlg;
        dlg.Prepare(FConfig, QStringLiteral("Fee"));
        FillCoupon(dlg, QStringLiteral("LATECODE0001"));
        QSignalSpy finished(&dlg, &TdlgCouponCode_PaymentInformation::RequestFinished);
        dlg.open();
        Child<QPushButton>(dlg, "btnRedeem")->click();
        QVERIFY(dlg.IsBusy());
        // reject() is called directly instead of clicking a button; the outcome matches
        // cardCancelWhileBusy.
        dlg.reject();
        QTRY_COMPARE_WITH_TIMEOUT(TAgent_Client_Base::RunningCount(), 0, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QVERIFY(!dlg.Transaction());
        // The late reply stores no redeemer.
        QCOMPARE(FConfig.CouponRedeemer().InstitutionName(), QString());
        QCOMPARE(FConfigChanges, 0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. Including the
// .moc file is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPaymentDialogs)
#include "tst_paymentdialogs.moc"
