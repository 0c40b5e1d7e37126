/*
 * Collects a coupon code and the redeeming institution, then asks the coupon server to create a
 * transaction for them. The change handlers write each field into the dialog's own FRedeemer and
 * FCouponCode, while WriteControls goes the other way, with FUpdatingUI set so the handlers skip
 * their writes. The Redeem button stays enabled only while no agent runs and both objects report
 * themselves valid. Prepare must run before the dialog shows. Redeem starts a coupon agent, and
 * AgentCompleted keeps the returned transaction, copies the redeemer back into the client
 * configuration and accepts, but only when the transaction carries a token.
 */
#include "TdlgCouponCode_PaymentInformation.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_CouponCode.h"
#include "data/TDO_Coupon_Redeemer.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "flow/TFlowAgent.h"
#include "net/TAgent_Client_Coupon.h"
#include "ui/TBrandingStrip.h"
#include "ui/TBusyIndicator.h"
#include "ui/TDialogLook.h"
#include "ui/TStateComboBox.h"
#include "ui/TUiServices.h"
#include "ui/TUiStyle.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
using TKind = TDO_Coupon_Redeemer::TInstitutionKind;
// The institution list shows "-" at index 0 and then these kinds in this order. WriteControls
// matches the stored kind by its text, not by its position in this array.
constexpr TKind Kinds[] = {TKind::ikLawSchool,  TKind::ikTertiary,     TKind::ikSecondary,
                           TKind::ikPrimary,    TKind::ikProfessional, TKind::ikCorporate,
                           TKind::ikGovernment, TKind::ikUnspecified};
} // namespace

// FRedeemer and FCouponCode exist from construction, so the handlers and IsRedeemEnabled can
// dereference them before Prepare. FClientConfig stays null until Prepare, and btnRedeemClick does
// nothing while it is null.
TdlgCouponCode_PaymentInformation::TdlgCouponCode_PaymentInformation(QWidget *AParent)
    : QDialog(AParent), FRedeemer(std::make_unique<TDO_Coupon_Redeemer>()),
      FCouponCode(std::make_unique<TDO_CouponCode>()) {
    setObjectName(QStringLiteral("dlgCouponCode_PaymentInformation"));
    setWindowTitle(tr("Payment Information"));
    // Together with SetFixedSize on the layout, this keeps the window at the size its layout asks
    // for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    // CreateTopBand fills lblDescription and rectBrand through its out-parameters. Prepare writes
    // to both, so the band must be built before any Prepare call.
    QFrame *band = TDialogLook::CreateTopBand(this, &lblDescription, &rectBrand);

    auto *lblCouponCode = new QLabel(tr("Coupon Code"), this);
    lblCouponCode->setObjectName(QStringLiteral("lblCouponCode"));
    TUiStyle::ScaleFont(lblCouponCode, 1.6, true);
    TUiStyle::SetTextColor(lblCouponCode, TUiColor::TextGreen);
    txtCouponCode = new QLineEdit(this);
    txtCouponCode->setObjectName(QStringLiteral("txtCouponCode"));
    txtCouponCode->setAlignment(Qt::AlignCenter);
    TUiStyle::ScaleFont(txtCouponCode, 1.4, true);
    txtCouponCode->setMinimumWidth(300);
    // The filter lets eventFilter rewrite the typed code in its pretty form when the field loses
    // focus.
    txtCouponCode->installEventFilter(this);
    lblCouponCode->setBuddy(txtCouponCode);

    txtInstitutionName = new QLineEdit(this);
    txtInstitutionName->setObjectName(QStringLiteral("txtInstitutionName"));
    cboInstitutionKind = new QComboBox(this);
    cboInstitutionKind->setObjectName(QStringLiteral("cboInstitutionKind"));
    // The "-" entry means no choice. InstitutionKindChanged reads any index up to 0 as an empty
    // kind.
    cboInstitutionKind->addItem(QStringLiteral("-"));
    for (TKind kind : Kinds)
        cboInstitutionKind->addItem(TDO_Coupon_Redeemer::InstitutionKind_ToString(kind));
    cboCountry = new QComboBox(this);
    cboCountry->setObjectName(QStringLiteral("cboCountry"));
    cboCountry->addItems(Countries());
    cboCountry->setMaxVisibleItems(16);
    // The stack holds the state list and a free-text field. ShowStateControl shows the list only
    // for the United States; both widgets write the same FRedeemer state through their own
    // handlers.
    stkState = new QStackedWidget(this);
    stkState->setObjectName(QStringLiteral("stkState"));
    cboState = new TStateComboBox(stkState);
    cboState->setObjectName(QStringLiteral("cboState"));
    txtState = new QLineEdit(stkState);
    txtState->setObjectName(QStringLiteral("txtState"));
    stkState->addWidget(cboState);
    stkState->addWidget(txtState);
    stkState->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    txtZip = new QLineEdit(this);
    txtZip->setObjectName(QStringLiteral("txtZip"));

    connect(txtCouponCode, &QLineEdit::textChanged, this,
            &TdlgCouponCode_PaymentInformation::CouponCodeChanged);
    connect(txtInstitutionName, &QLineEdit::textChanged, this,
            &TdlgCouponCode_PaymentInformation::InstitutionNameChanged);
    connect(cboInstitutionKind, &QComboBox::currentIndexChanged, this,
            &TdlgCouponCode_PaymentInformation::InstitutionKindChanged);
    connect(cboCountry, &QComboBox::currentIndexChanged, this,
            &TdlgCouponCode_PaymentInformation::CountryChanged);
    connect(cboState, &QComboBox::currentIndexChanged, this,
            &TdlgCouponCode_PaymentInformation::StateListChanged);
    connect(txtState, &QLineEdit::textChanged, this, &TdlgCouponCode_PaymentInformation::StateTextChanged);
    connect(txtZip, &QLineEdit::textChanged, this, &TdlgCouponCode_PaymentInformation::ZipChanged);

    auto *form = new QGridLayout;
    form->setContentsMargins(20, 14, 20, 6);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    form->addWidget(lblCouponCode, 0, 0, 1, 2, Qt::AlignHCenter);
    form->addWidget(txtCouponCode, 1, 0, 1, 2);
    form->setRowMinimumHeight(2, 10);
    int row = 3;
    // The lambda captures row by reference. Each call puts the caption in column 0 and the field
    // in column 1, then moves down a row, so the fields appear from row 3 in the order of the
    // calls below.
    auto addRow = [&](const QString &ALabel, QWidget *AField, const char *ALabelName) {
        auto *label = new QLabel(ALabel, this);
        label->setObjectName(QLatin1String(ALabelName));
        label->setBuddy(AField);
        // A list reads its current entry as its name; the caption is what says which list it is.
        if (qobject_cast<QComboBox *>(AField))
            AField->setAccessibleName(QString(ALabel).remove(QLatin1Char('*')));
        form->addWidget(label, row, 0);
        form->addWidget(AField, row, 1);
        ++row;
    };
    addRow(tr("Institution name*"), txtInstitutionName, "lblInstitutionName");
    addRow(tr("Institution type*"), cboInstitutionKind, "lblInstitutionKind");
    addRow(tr("Country*"), cboCountry, "lblCountry");
    addRow(tr("State / Province*"), stkState, "lblState");
    addRow(tr("ZIP / Postcode*"), txtZip, "lblZip");
    // The caption labels the page that holds them, not the list or the field themselves.
    cboState->setAccessibleName(tr("State / Province"));
    txtState->setAccessibleName(tr("State / Province"));
    // Screen readers on Linux name a list by the label it is the buddy of, found beside the list; the shown
    // caption sits outside the page that holds it, so a hidden one stands beside it.
    auto *stateName = new QLabel(tr("State / Province"), stkState);
    stateName->setObjectName(QStringLiteral("lblStateName"));
    stateName->setBuddy(cboState);
    stateName->hide();
    form->setColumnStretch(1, 1);
    form->setColumnMinimumWidth(1, 260);

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Only Redeem is the default button, so Enter in a field presses Redeem and never Cancel.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnRedeem = new QPushButton(tr("Redeem"), this);
    btnRedeem->setObjectName(QStringLiteral("btnRedeem"));
    btnRedeem->setDefault(true);
    btnRedeem->setMinimumWidth(110);
    connect(btnRedeem, &QPushButton::clicked, this, &TdlgCouponCode_PaymentInformation::btnRedeemClick);
    // The backing wraps btnRedeem and is what the button row holds; the button itself is never
    // added to the layout directly.
    TButtonBacking *redeemBacking =
        TUiStyle::CreateBacking(btnRedeem, this, QStringLiteral("pnlRedeem"), TUiColor::ActionGreen);
    btnTest = new QPushButton(tr("Test"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAutoDefault(false);
    btnTest->setVisible(false);
    connect(btnTest, &QPushButton::clicked, this, &TdlgCouponCode_PaymentInformation::btnTestClick);
    aniBusy = new TBusyIndicator(this);
    aniBusy->setObjectName(QStringLiteral("aniBusy"));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 16);
    buttons->addWidget(btnTest);
    buttons->addWidget(aniBusy);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(redeemBacking);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each entry is chained to the next, so Tab runs from the coupon code through the form down to
    // Redeem.
    QWidget *order[] = {txtCouponCode, txtInstitutionName, cboInstitutionKind, cboCountry, cboState, txtState,
                        txtZip,        btnCancel,          btnRedeem};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Run once on the empty controls, so the shown state page and the Redeem button match them
    // before any Prepare call.
    ShowStateControl();
    UpdateRedeem();
}

// Drops a running request together with the dialog.
TdlgCouponCode_PaymentInformation::~TdlgCouponCode_PaymentInformation() { AbandonRequest(); }

QStringList TdlgCouponCode_PaymentInformation::Countries() {
    // Stored as shown; the coupon server reads them as they are, so they are not translated.
    return {QStringLiteral("-"),
            UnitedStates(),
            QStringLiteral("Canada"),
            QStringLiteral("Mexico"),
            QStringLiteral("Americas \u2013 Other"),
            QStringLiteral("Scotland"),
            QStringLiteral("UK - Other"),
            QStringLiteral("Europe"),
            QStringLiteral("Russia"),
            QStringLiteral("China"),
            QStringLiteral("India"),
            QStringLiteral("Japan"),
            QStringLiteral("Asia - Other"),
            QStringLiteral("Africa"),
            QStringLiteral("Australia - NZ"),
            QStringLiteral("Other")};
}

// Resets everything for one run, so a reused dialog starts clean. Any earlier request is abandoned
// first, and FTransaction is cleared so Transaction() is null until a new success. The stored
// redeemer is copied into FRedeemer, so edits reach the configuration only after a successful
// transaction. SetBusy(false) last re-enables the fields and refreshes Redeem.
void TdlgCouponCode_PaymentInformation::Prepare(TDO_ClientConfig &AClientConfig,
                                                const QString &APaymentDescription) {
    AbandonRequest();
    TDialogLook::ApplyBranding(*rectBrand, AClientConfig);
    FClientConfig = &AClientConfig;
    FPaymentDescription = APaymentDescription;
    FTransaction.reset();
    lblDescription->setText(APaymentDescription);
    FRedeemer->Duplicate(AClientConfig.CouponRedeemer());
    FCouponCode->Initialize();
    WriteControls();
    SetBusy(false);
}

bool TdlgCouponCode_PaymentInformation::Execute(TDO_ClientConfig &AClientConfig,
                                                const QString &APaymentDescription) {
    Prepare(AClientConfig, APaymentDescription);
    // Only AgentCompleted calls accept(). Cancel, the close button and Escape end in reject, so
    // they return false.
    return exec() == QDialog::Accepted;
}

// Writes the model into the controls with FUpdatingUI set. Without the flag, setting the country
// would run CountryChanged, which clears the stored state and postcode. A kind or country that is
// empty or not found selects index 0, "-"; MatchFixedString compares without regard to case.
void TdlgCouponCode_PaymentInformation::WriteControls() {
    FUpdatingUI = true;
    txtInstitutionName->setText(FRedeemer->InstitutionName());
    const QString kind = TDO_Coupon_Redeemer::InstitutionKind_ToString(FRedeemer->InstitutionKind());
    const int kindIndex = kind.isEmpty() ? -1 : cboInstitutionKind->findText(kind, Qt::MatchFixedString);
    cboInstitutionKind->setCurrentIndex(kindIndex < 0 ? 0 : kindIndex);
    const int countryIndex = FRedeemer->Country().isEmpty()
                                 ? -1
                                 : cboCountry->findText(FRedeemer->Country(), Qt::MatchFixedString);
    cboCountry->setCurrentIndex(countryIndex < 0 ? 0 : countryIndex);
    // The country must be set before this, so the page that matches it is shown. The state then
    // goes into both widgets: the text field as it is stored, and the list through SelectCode.
    ShowStateControl();
    txtState->setText(FRedeemer->State());
    cboState->SelectCode(FRedeemer->State());
    txtZip->setText(FRedeemer->Zip());
    txtCouponCode->setText(FCouponCode->Code_Pretty());
    FUpdatingUI = false;
    // Run after the flag is cleared, because the handlers skipped their own refresh while it was
    // set.
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::ShowStateControl() {
    // Compared without regard to case; every other country, "-" included, uses the free-text
    // field.
    const bool us = cboCountry->currentText().compare(UnitedStates(), Qt::CaseInsensitive) == 0;
    stkState->setCurrentWidget(us ? static_cast<QWidget *>(cboState) : txtState);
}

bool TdlgCouponCode_PaymentInformation::IsRedeemEnabled() const {
    // Busy is tested first, so the button stays disabled while a request runs even when the data
    // is valid.
    return !IsBusy() && FRedeemer->IsValid() && FCouponCode->IsValid();
}

void TdlgCouponCode_PaymentInformation::UpdateRedeem() { btnRedeem->setEnabled(IsRedeemEnabled()); }

void TdlgCouponCode_PaymentInformation::CouponCodeChanged(const QString &AText) {
    if (FUpdatingUI)
        return;
    // The raw typed text is stored as it is. The pretty form replaces it in the field only when
    // the field loses focus.
    FCouponCode->SetCode(AText);
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::InstitutionNameChanged(const QString &AText) {
    if (FUpdatingUI)
        return;
    FRedeemer->SetInstitutionName(AText);
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::InstitutionKindChanged() {
    if (FUpdatingUI)
        return;
    // "-" is no kind's text, so it reads as ikInvalid.
    FRedeemer->SetInstitutionKind(TDO_Coupon_Redeemer::InstitutionKind_FromString(
        cboInstitutionKind->currentIndex() <= 0 ? QString() : cboInstitutionKind->currentText()));
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::CountryChanged() {
    if (FUpdatingUI)
        return;
    // Index 0, "-", stores an empty country.
    FRedeemer->SetCountry(cboCountry->currentIndex() <= 0 ? QString() : cboCountry->currentText());
    // A state or postcode of another country means nothing here.
    FUpdatingUI = true;
    ShowStateControl();
    cboState->setCurrentIndex(0);
    txtState->clear();
    txtZip->clear();
    FUpdatingUI = false;
    // The control signals were suppressed above, so the model is cleared explicitly. Switching
    // from United States to Canada drops a chosen state and postcode.
    FRedeemer->SetState(QString());
    FRedeemer->SetZip(QString());
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::StateListChanged() {
    if (FUpdatingUI)
        return;
    // The list gives the state's code rather than its shown text. A new state also empties the
    // postcode, which belonged to the old one.
    FRedeemer->SetState(cboState->Code());
    FUpdatingUI = true;
    txtZip->clear();
    FUpdatingUI = false;
    FRedeemer->SetZip(QString());
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::StateTextChanged(const QString &AText) {
    if (FUpdatingUI)
        return;
    FRedeemer->SetState(AText);
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::ZipChanged(const QString &AText) {
    if (FUpdatingUI)
        return;
    FRedeemer->SetZip(AText);
    UpdateRedeem();
}

bool TdlgCouponCode_PaymentInformation::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // When the coupon field loses focus, its text is replaced by the model's pretty form, but only
    // when the two differ. The flag stops CouponCodeChanged from storing the rewritten text again.
    // The event still goes on to the base filter.
    if (AWatched == txtCouponCode && AEvent->type() == QEvent::FocusOut) {
        const QString pretty = FCouponCode->Code_Pretty();
        if (pretty != txtCouponCode->text()) {
            FUpdatingUI = true;
            txtCouponCode->setText(pretty);
            FUpdatingUI = false;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// ABusy drives only the indicator and the enabled state of the fields. Cancel is not in the list,
// so it stays usable while a request runs. Redeem follows IsBusy, which reads FAgent, so
// SetBusy(true) has to come after the agent is stored.
void TdlgCouponCode_PaymentInformation::SetBusy(bool ABusy) {
    aniBusy->SetBusy(ABusy);
    for (QWidget *w : std::initializer_list<QWidget *>{txtCouponCode, txtInstitutionName, cboInstitutionKind,
                                                       cboCountry, stkState, txtZip, btnTest})
        w->setEnabled(!ABusy);
    UpdateRedeem();
}

void TdlgCouponCode_PaymentInformation::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    // Spontaneous show events come from the window system. Only the dialog's own show moves the
    // focus to the code.
    if (!AEvent->spontaneous())
        txtCouponCode->setFocus();
}

void TdlgCouponCode_PaymentInformation::AbandonRequest() { TAgent_Client_Base::Abandon(FAgent); }

void TdlgCouponCode_PaymentInformation::btnRedeemClick() {
    // The enabled state is computed again from the current data before it is tested, so a click
    // made from a stale state does nothing.
    UpdateRedeem();
    if (!btnRedeem->isEnabled() || !FClientConfig)
        return;
    // Any earlier agent is dropped, so only the reply from this click is handled.
    AbandonRequest();
    // The request gets copies of the code and the redeemer, so edits made while it runs do not
    // change what is sent.
    TDO_Coupon_Request request;
    request.SetAction(TDO_Coupon_Request::TAction::raCreateTransaction);
    request.CouponCode().Duplicate(*FCouponCode);
    request.Redeemer().Duplicate(*FRedeemer);
    auto *agent = new TAgent_Client_Coupon(FClientConfig->CouponServerBaseURL(), request);
    // Each click gets a new key, so a later click is a separate request.
    agent->SetIdempotencyKey(TAgent_Client_Base::NewIdempotencyKey());
    // The completion callback passes the agent to AgentCompleted; setting busy afterwards disables
    // the fields and Redeem.
    TFlowAgent::Run(FAgent, agent, this, [this](auto &AAgent) { AgentCompleted(&AAgent); });
    SetBusy(true);
}

void TdlgCouponCode_PaymentInformation::AgentCompleted(TAgent_Client_Base *ASender) {
    auto *agent = qobject_cast<TAgent_Client_Coupon *>(ASender);
    // A reply from an abandoned or replaced agent no longer matches FAgent and is ignored.
    if (!agent || agent != FAgent)
        return;
    // Cleared before SetBusy(false), so IsBusy turns false and Redeem can be enabled again.
    FAgent.clear();
    bool success = false;
    const TDO_Coupon_Transaction *transaction = agent->Transaction();
    SetBusy(false);
    // There are three outcomes. No transaction shows the agent's status text. A transaction with a
    // token is a success. A transaction without a token is refused as unverified.
    if (!transaction) {
        Ui().ShowError(this, tr("Unable to process transaction"), agent->StatusText());
    } else if (!transaction->Token().isEmpty()) {
        // The dialog keeps its own copy, and Transaction() returns it until the next Prepare.
        FTransaction = std::make_unique<TDO_Coupon_Transaction>(*transaction);
        // The edited institution reaches the configuration only here, after a success.
        FClientConfig->CouponRedeemer().Duplicate(*FRedeemer);
        FClientConfig->CouponRedeemer().Trigger_OnChanged();
        success = true;
    } else {
        Ui().ShowError(this, tr("Something went wrong:"), tr("Unable to verify coupon"));
    }
    // Emitted before accept(), so listeners learn the outcome while the dialog is still open; it
    // is not emitted for abandoned replies.
    emit RequestFinished(success);
    if (success)
        accept();
}

void TdlgCouponCode_PaymentInformation::btnTestClick() {
    // The model is filled first and then written to the controls, which updates the Redeem button
    // as well.
    FRedeemer->Duplicate(*TDO_Coupon_Redeemer::CreateTest());
    FCouponCode->SetCode(QStringLiteral("TESTAB123456"));
    WriteControls();
}

// Every close goes through here, accept included. The request is abandoned and the controls are
// re-enabled, so a reused dialog does not open busy.
void TdlgCouponCode_PaymentInformation::done(int AResult) {
    AbandonRequest();
    SetBusy(false);
    QDialog::done(AResult);
}
