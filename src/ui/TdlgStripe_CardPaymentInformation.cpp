/*
 * Collects a billing address and card details, then asks the payment processor, through a
 * background request, to turn the card into a token. Prepare resets the dialog for one payment: it
 * copies the configured billing address into FAddress, initializes the card record, picks the test
 * or live processor tool and writes both records into the controls. After that, every edit copies
 * all controls back into the records and re-evaluates Pay Now. Pay Now starts a create-card thread
 * held in FThread. On success, ThreadCompleted keeps the token reply, stores the address in the
 * configuration, emits RequestFinished and accepts the dialog.
 */
#include "TdlgStripe_CardPaymentInformation.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Config_Payment.h"
#include "data/TzovPayment_Data_BillingAddress.h"
#include "data/TzovPayment_Stripe_Data_BaseResponse.h"
#include "data/TzovPayment_Stripe_Data_CardInformation.h"
#include "flow/TFlowAgent.h"
#include "net/TzovPayment_StripeTool.h"
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TDialogLook.h"
#include "ui/TStateComboBox.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"
#include "util/TDateTime.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The card record accepts expiry years up to this one.
constexpr int LastExpiryYear = 2050;

// Selects the item equal to AText (letter case ignored), or "-" (the first item).
void SelectItem(QComboBox *ABox, const QString &AText) {
    // Empty text maps to index -1, which is treated like no match and selects item 0 ("-").
    // Matching covers the whole string and ignores case, so only a two-digit stored month such as
    // "07" finds its item.
    const int index = AText.isEmpty() ? -1 : ABox->findText(AText, Qt::MatchFixedString);
    ABox->setCurrentIndex(index < 0 ? 0 : index);
}

QString ItemValue(const QComboBox *ABox) {
    const QString text = ABox->currentText();
    // The "-" placeholder reads as an empty string, so an unchosen month or year leaves that card
    // field empty.
    return text == QLatin1String("-") ? QString() : text;
}

QLabel *BrandTile(const QString &AText, QWidget *AParent) {
    auto *tile = new QLabel(AText, AParent);
    tile->setFrameShape(QFrame::Box);
    tile->setAlignment(Qt::AlignCenter);
    tile->setMargin(3);
    TUiStyle::ScaleFont(tile, 0.8, true);
    return tile;
}

} // namespace

// FAddress and FCardNbr exist from construction on, so Address(), CardNbr(), Email() and the slots
// can dereference them even before Prepare. FStripe stays null until Prepare, and FCard until a
// successful token.
TdlgStripe_CardPaymentInformation::TdlgStripe_CardPaymentInformation(QWidget *AParent)
    : QDialog(AParent), FAddress(std::make_unique<TzovPayment_Data_BillingAddress>()),
      FCardNbr(std::make_unique<TzovPayment_Stripe_Data_CardInformation>()) {
    setObjectName(QStringLiteral("dlgStripe_CardPaymentInformation"));
    setWindowTitle(tr("Payment Information"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    QFrame *band = TDialogLook::CreateTopBand(this, &lblDescription, &rectBrand);

    // The grey amount box: what is paid for and how much.
    auto *amountBox = new QFrame(this);
    amountBox->setObjectName(QStringLiteral("pnlAmount"));
    TUiStyle::SetBackground(amountBox, TUiColor::AmountBox);
    lblAmountDescription = new QLabel(amountBox);
    lblAmountDescription->setObjectName(QStringLiteral("lblAmountDescription"));
    lblAmountDescription->setTextFormat(Qt::PlainText);
    lblAmountDescription->setWordWrap(true);
    lblAmount = new QLabel(amountBox);
    lblAmount->setObjectName(QStringLiteral("lblAmount"));
    lblAmount->setTextFormat(Qt::PlainText);
    TUiStyle::ScaleFont(lblAmount, 1.2, true);
    lblAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *amountLayout = new QHBoxLayout(amountBox);
    amountLayout->setContentsMargins(12, 8, 12, 8);
    amountLayout->addWidget(lblAmountDescription, 1);
    amountLayout->addWidget(lblAmount);

    // Every line edit in the form is made here, so any text change runs ControlChanged.
    auto makeEdit = [this](const char *AName) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(AName));
        connect(edit, &QLineEdit::textChanged, this, &TdlgStripe_CardPaymentInformation::ControlChanged);
        return edit;
    };
    txtName = makeEdit("txtName");
    txtAddress1 = makeEdit("txtAddress1");
    txtAddress2 = makeEdit("txtAddress2");
    txtCity = makeEdit("txtCity");
    cboState = new TStateComboBox(this);
    cboState->setObjectName(QStringLiteral("cboState"));
    txtZip = makeEdit("txtZip");
    txtEMail = makeEdit("txtEMail");
    txtCardNumber = makeEdit("txtCardNumber");
    txtCardNumber->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Digits, grouped with spaces as printed on the card; nothing else can be typed or pasted.
    txtCardNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,32}")), txtCardNumber));
    cboExpMonth = new QComboBox(this);
    cboExpMonth->setObjectName(QStringLiteral("cboExpMonth"));
    cboExpMonth->addItem(QStringLiteral("-"));
    for (int month = 1; month <= 12; ++month)
        cboExpMonth->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    cboExpYear = new QComboBox(this);
    cboExpYear->setObjectName(QStringLiteral("cboExpYear"));
    txtCVC = makeEdit("txtCVC");
    // At most four characters; there is no validator here, so whether the CVC is acceptable is
    // decided by FCardNbr->IsValid() through Pay Now.
    txtCVC->setMaxLength(4);
    txtCVC->setMaximumWidth(70);
    txtCVC->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    // The state box is cast to QComboBox so that all three boxes fit one list; each index change
    // runs ControlChanged, just as the edits do.
    for (QComboBox *box : {static_cast<QComboBox *>(cboState), cboExpMonth, cboExpYear})
        connect(box, &QComboBox::currentIndexChanged, this,
                &TdlgStripe_CardPaymentInformation::ControlChanged);

    auto *form = new QGridLayout;
    form->setContentsMargins(20, 12, 20, 6);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    int row = 0;
    // Each call puts the label in column 0 and the field across columns 1 to 3, then advances row.
    // After the eight calls below, row is 8, and the expiry row uses that value.
    auto addRow = [&](const QString &ALabel, QWidget *AField, const char *ALabelName) {
        auto *label = new QLabel(ALabel, this);
        label->setObjectName(QLatin1String(ALabelName));
        label->setBuddy(AField);
        form->addWidget(label, row, 0);
        form->addWidget(AField, row, 1, 1, 3);
        ++row;
    };
    addRow(tr("Cardholder name*"), txtName, "lblName");
    addRow(tr("Address 1* (Street address / PO Box)"), txtAddress1, "lblAddress1");
    addRow(tr("Address 2 (Apartment / Suite)"), txtAddress2, "lblAddress2");
    addRow(tr("City*"), txtCity, "lblCity");
    addRow(tr("State / Province*"), cboState, "lblState");
    addRow(tr("ZIP / Postcode*"), txtZip, "lblZip");
    addRow(tr("Email* (for receipt)"), txtEMail, "lblEMail");
    addRow(tr("Credit Card Number*"), txtCardNumber, "lblCardNumber");
    auto *lblExpiration = new QLabel(tr("Expiration* (mm/yyyy)"), this);
    lblExpiration->setObjectName(QStringLiteral("lblExpiration"));
    lblExpiration->setBuddy(cboExpMonth);
    auto *expiry = new QHBoxLayout;
    expiry->addWidget(cboExpMonth);
    expiry->addWidget(new QLabel(QStringLiteral("/"), this));
    expiry->addWidget(cboExpYear);
    expiry->addStretch(1);
    auto *lblCVC = new QLabel(tr("CVC*"), this);
    lblCVC->setObjectName(QStringLiteral("lblCVC"));
    lblCVC->setBuddy(txtCVC);
    expiry->addWidget(lblCVC);
    expiry->addWidget(txtCVC);
    form->addWidget(lblExpiration, row, 0);
    form->addLayout(expiry, row, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnMinimumWidth(1, 280);

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnPayNow = new QPushButton(tr("Pay Now"), this);
    btnPayNow->setObjectName(QStringLiteral("btnPayNow"));
    // Pay Now is the default button, so Enter in a field presses it whenever it is enabled. The
    // other buttons have autoDefault off, so taking focus does not give them that role.
    btnPayNow->setDefault(true);
    btnPayNow->setMinimumWidth(110);
    connect(btnPayNow, &QPushButton::clicked, this, &TdlgStripe_CardPaymentInformation::btnPayNowClick);
    TButtonBacking *payBacking =
        TUiStyle::CreateBacking(btnPayNow, this, QStringLiteral("pnlPayNow"), TUiColor::ActionGreen);
    btnTest = new QPushButton(tr("Test"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAutoDefault(false);
    // The test button is hidden from construction on and is left out of the tab order below.
    btnTest->setVisible(false);
    connect(btnTest, &QPushButton::clicked, this, &TdlgStripe_CardPaymentInformation::btnTestClick);
    aniBusy = new TBusyIndicator(this);
    aniBusy->setObjectName(QStringLiteral("aniBusy"));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 6, 20, 6);
    buttons->addWidget(btnTest);
    buttons->addWidget(aniBusy);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(payBacking);

    // Which cards are taken; names only, the processor decides.
    auto *brands = new QHBoxLayout;
    brands->setContentsMargins(20, 4, 20, 14);
    brands->addStretch(1);
    for (const QString &name :
         {QStringLiteral("VISA"), QStringLiteral("Mastercard"), QStringLiteral("AMEX"),
          QStringLiteral("Discover"), QStringLiteral("JCB"), QStringLiteral("Diners Club")})
        brands->addWidget(BrandTile(name, this));
    brands->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addWidget(amountBox);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addLayout(brands);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget *order[] = {txtName,       txtAddress1, txtAddress2, txtCity, cboState,  txtZip,   txtEMail,
                        txtCardNumber, cboExpMonth, cboExpYear,  txtCVC,  btnCancel, btnPayNow};
    // Links each widget to the next: 13 widgets give 12 links, from the name field to Pay Now.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Adding the first item to the empty year box makes that item current and emits
    // currentIndexChanged. FUpdatingUI stops ControlChanged from copying the still-empty controls
    // into the records at this point.
    FUpdatingUI = true;
    cboExpYear->addItem(QStringLiteral("-"));
    cboExpYear->addItems(ExpiryYears());
    FUpdatingUI = false;
    // FStripe is still null here, so Pay Now starts disabled until a successful Prepare.
    UpdatePayNow();
}

// A request that is still running is abandoned before the dialog and its records are destroyed.
TdlgStripe_CardPaymentInformation::~TdlgStripe_CardPaymentInformation() { AbandonRequest(); }

QStringList TdlgStripe_CardPaymentInformation::ExpiryYears() {
    QStringList years;
    // Runs from the current local year up to LastExpiryYear inclusive. If the clock's year is past
    // that limit, the list is empty and the box holds only "-".
    for (int year = TClock::NowLocal().Date().year(); year <= LastExpiryYear; ++year)
        years << QString::number(year);
    return years;
}

QString TdlgStripe_CardPaymentInformation::AmountText(qint32 ACents) {
    // "%0.2f" with the user's decimal separator: no thousands grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return tr("$%1 USD").arg(locale.toString(ACents / 100.0, 'f', 2));
}

QString TdlgStripe_CardPaymentInformation::Email() const { return FAddress->EMail(); }

bool TdlgStripe_CardPaymentInformation::Prepare(
    TDO_ClientConfig &AClientConfig, const TzovPayment_Data_PaymentRequirements &APaymentRequirements) {
    // Any earlier request is abandoned before the records and the processor tool are reset for
    // this payment.
    AbandonRequest();
    TDialogLook::ApplyBranding(*rectBrand, AClientConfig);
    // Only pointers are kept, so the configuration and the requirements must outlive the dialog's
    // use. ThreadCompleted later writes the billing address into this configuration.
    FClientConfig = &AClientConfig;
    FPaymentRequirements = &APaymentRequirements;
    FCard.reset();
    // FStripe is cleared before the switch, so with ppNone it stays null and IsPayNowEnabled stays
    // false.
    FStripe.reset();

    lblDescription->setText(APaymentRequirements.ProductDescription());
    lblAmountDescription->setText(APaymentRequirements.ProductDescription());
    lblAmount->setText(AmountText(APaymentRequirements.ProductAmount_inCents()));

    // The form starts from the configured billing address, the one ThreadCompleted stores after a
    // token, and from a freshly initialized card record.
    FAddress->Duplicate(AClientConfig.BillingAddress());
    FCardNbr->Initialize();

    switch (APaymentRequirements.PaymentProcessor()) {
    case TzovPaymentProcessor::ppStripeTest:
        FStripe = TzovPayment_StripeTool::CreateQuenmark_TEST();
        break;
    case TzovPaymentProcessor::ppStripeLive:
        FStripe = TzovPayment_StripeTool::CreateQuenmark_LIVE();
        break;
    case TzovPaymentProcessor::ppNone:
        // Returns before WriteControls and SetBusy, leaving the controls as they were.
        Ui().ShowError(this, tr("Unable to proceed."), tr("Payment services unavailable"));
        return false;
    }

    WriteControls();
    SetBusy(false);
    return true;
}

bool TdlgStripe_CardPaymentInformation::Execute(
    TDO_ClientConfig &AClientConfig, const TzovPayment_Data_PaymentRequirements &APaymentRequirements) {
    if (!Prepare(AClientConfig, APaymentRequirements))
        return false;
    return exec() == QDialog::Accepted;
}

void TdlgStripe_CardPaymentInformation::WriteControls() {
    // FUpdatingUI stops each setText and SelectItem from running ControlChanged partway through
    // the fill. That would copy the later controls, still holding old text, back over the records
    // being written. Pay Now is then evaluated once, at the end.
    FUpdatingUI = true;
    txtName->setText(FAddress->Name());
    txtAddress1->setText(FAddress->Address1());
    txtAddress2->setText(FAddress->Address2());
    txtCity->setText(FAddress->City());
    cboState->SelectCode(FAddress->State());
    txtZip->setText(FAddress->Zip());
    txtEMail->setText(FAddress->EMail());
    txtCardNumber->setText(FCardNbr->Number());
    SelectItem(cboExpMonth, FCardNbr->ExpMonth());
    SelectItem(cboExpYear, FCardNbr->ExpYear());
    txtCVC->setText(FCardNbr->CVC());
    FUpdatingUI = false;
    UpdatePayNow();
}

void TdlgStripe_CardPaymentInformation::ControlChanged() {
    // Changes made by WriteControls, or while the constructor fills the year box, are not copied
    // back.
    if (FUpdatingUI)
        return;
    // Every field is copied, not just the one that changed, so after a user edit the records
    // always match the controls.
    FAddress->SetName(txtName->text());
    FAddress->SetAddress1(txtAddress1->text());
    FAddress->SetAddress2(txtAddress2->text());
    FAddress->SetCity(txtCity->text());
    FAddress->SetState(cboState->Code());
    FAddress->SetZip(txtZip->text());
    FAddress->SetEMail(txtEMail->text());
    FCardNbr->SetNumber(txtCardNumber->text());
    FCardNbr->SetExpMonth(ItemValue(cboExpMonth));
    FCardNbr->SetExpYear(ItemValue(cboExpYear));
    FCardNbr->SetCVC(txtCVC->text());
    UpdatePayNow();
}

bool TdlgStripe_CardPaymentInformation::IsPayNowEnabled() const {
    // All four conditions must hold: no request running, a processor tool from Prepare, and an
    // address and a card that their own records accept.
    return !IsBusy() && FStripe && FAddress->IsValid_forClient_US(true) && FCardNbr->IsValid();
}

void TdlgStripe_CardPaymentInformation::UpdatePayNow() { btnPayNow->setEnabled(IsPayNowEnabled()); }

void TdlgStripe_CardPaymentInformation::SetBusy(bool ABusy) {
    // Inputs and the test button are locked while busy, but Cancel stays enabled. Pay Now follows
    // IsPayNowEnabled, which reads busy from FThread rather than from ABusy.
    aniBusy->SetBusy(ABusy);
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtName, txtAddress1, txtAddress2, txtCity, cboState, txtZip,
                                          txtEMail, txtCardNumber, cboExpMonth, cboExpYear, txtCVC, btnTest})
        w->setEnabled(!ABusy);
    UpdatePayNow();
}

void TdlgStripe_CardPaymentInformation::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    if (AEvent->spontaneous())
        return;
    // A user with a stored name starts at the card number; otherwise focus starts at the name.
    if (FAddress->Name().isEmpty())
        txtName->setFocus();
    else
        txtCardNumber->setFocus();
}

void TdlgStripe_CardPaymentInformation::AbandonRequest() { TAgent_Client_Base::Abandon(FThread); }

void TdlgStripe_CardPaymentInformation::btnPayNowClick() {
    // Re-evaluated first, so a click that arrives while a request runs, or while the inputs are
    // not valid, does nothing.
    UpdatePayNow();
    if (!btnPayNow->isEnabled())
        return;
    FCard.reset();
    AbandonRequest();
    // One press is one payment action: its requests share a key the processor answers repeats with.
    FStripe->SetIdempotencyKey(TAgent_Client_Base::NewIdempotencyKey());
    // The thread reads FAddress through a pointer and the tool and card by reference. SetBusy
    // locks the inputs so those records stay unchanged while it runs.
    auto *thread = new TzovPayment_StripeTool_CreateCardThread(*FStripe, FAddress.get(), *FCardNbr);
    TFlowAgent::Run(FThread, thread, this, [this](auto &AThread) { ThreadCompleted(&AThread); });
    // SetBusy comes after Run, which is handed FThread, so IsBusy already reports the new request
    // when Pay Now is re-evaluated.
    SetBusy(true);
}

void TdlgStripe_CardPaymentInformation::ThreadCompleted(TAgent_Client_Base *ASender) {
    auto *thread = qobject_cast<TzovPayment_StripeTool_CreateCardThread *>(ASender);
    // A reply from any thread other than the current one, such as an abandoned request, is dropped
    // without emitting RequestFinished.
    if (!thread || thread != FThread)
        return;
    // FThread is cleared before SetBusy(false), so IsBusy is false and Pay Now can be enabled
    // again.
    FThread.clear();
    FCard.reset();
    const TzovPayment_Stripe_Data_CreateCardResponse *reply = thread->Card();
    bool success = false;
    if (!reply) {
        // Each branch calls SetBusy(false) before showing an error, so the form is unlocked when
        // the user returns to it. A reply with no error and no token falls to the last branch.
        SetBusy(false);
        Ui().ShowError(this, tr("Unable to process transaction"), thread->Stripe().StatusText());
    } else if (reply->Error()) {
        SetBusy(false);
        Ui().ShowError(this, tr("Something went wrong:"), reply->Error()->AMessage());
    } else if (!reply->Token().isEmpty()) {
        // The reply is copied, so FCard stays valid after the thread is gone.
        FCard = std::make_unique<TzovPayment_Stripe_Data_CreateCardResponse>(*reply);
        if (FClientConfig) {
            // The entered address replaces the configured one, and its change is triggered, so the
            // next Prepare starts from it.
            FClientConfig->BillingAddress().Duplicate(*FAddress);
            FClientConfig->BillingAddress().Trigger_OnChanged();
        }
        success = true;
        SetBusy(false);
    } else {
        SetBusy(false);
        Ui().ShowError(this, tr("Something went wrong:"), tr("Unable to verify card"));
    }
    // RequestFinished is emitted before accept, so a listener sees the outcome while the dialog is
    // still open.
    emit RequestFinished(success);
    if (success)
        accept();
}

void TdlgStripe_CardPaymentInformation::btnTestClick() {
    // Both records are replaced and then written to the controls, which also re-evaluates Pay Now.
    FAddress->Duplicate(*TzovPayment_Data_BillingAddress::CreateTest());
    FCardNbr->Duplicate(*TzovPayment_Stripe_Data_CardInformation::CreateTest_OK_Visa());
    WriteControls();
}

void TdlgStripe_CardPaymentInformation::done(int AResult) {
    // accept, reject and closing the window all pass through done. Here a running request is
    // abandoned and the controls are unlocked, so a reopened dialog does not start out busy.
    AbandonRequest();
    SetBusy(false);
    QDialog::done(AResult);
}
