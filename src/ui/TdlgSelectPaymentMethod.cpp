/*
 * A small modal dialog that lets the user choose between redeeming a coupon and paying by card.
 * Each choice button stores its method through Choose and accepts the dialog, so Execute returns
 * true and PaymentMethod tells which was chosen. Cancel or closing the window rejects the dialog
 * and leaves the stored method as it was. SetFee may be called before the dialog shows to put the
 * fee above the buttons; Prepare only applies the branding.
 */
#include "TdlgSelectPaymentMethod.h"

#include "ui/TBrandingStrip.h"
#include "ui/TDialogLook.h"
#include "ui/TUiStyle.h"
#include "ui/TdlgStripe_CardPaymentInformation.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TdlgSelectPaymentMethod::TdlgSelectPaymentMethod(QWidget *AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("dlgSelectPaymentMethod"));
    setWindowTitle(tr("Payment Method"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    TUiStyle::ApplyWindowBackground(this);

    QLabel *description = nullptr;
    QFrame *band = TDialogLook::CreateTopBand(this, &description, &rectBrand);
    description->setText(tr("Payment"));

    lblFee = new QLabel(this);
    lblFee->setObjectName(QStringLiteral("lblFee"));
    lblFee->setTextFormat(Qt::PlainText);
    lblFee->setAlignment(Qt::AlignCenter);
    lblFee->setWordWrap(true);
    // The fee label stays hidden until SetFee is given a positive amount.
    lblFee->hide();
    TUiStyle::ScaleFont(lblFee, 1.1, true);

    btnCouponCode = new QPushButton(tr("Redeem Coupon"), this);
    btnCouponCode->setObjectName(QStringLiteral("btnCouponCode"));
    btnCouponCode->setToolTip(tr("Redeem Coupon Code"));
    btnCouponCode->setMinimumHeight(40);
    btnCouponCode->setAutoDefault(false);
    TUiStyle::ScaleFont(btnCouponCode, 1.2, true);
    // The coupon button enters the layout through the green backing made for it, so the backing,
    // not the button, is added below.
    TButtonBacking *couponBacking =
        TUiStyle::CreateBacking(btnCouponCode, this, QStringLiteral("pnlCouponCode"), TUiColor::ActionGreen);

    btnPayByCreditCard = new QPushButton(tr("Use Credit Card"), this);
    btnPayByCreditCard->setObjectName(QStringLiteral("btnPayByCreditCard"));
    btnPayByCreditCard->setMinimumHeight(34);
    btnPayByCreditCard->setAutoDefault(false);

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    connect(btnCouponCode, &QPushButton::clicked, this, [this] { Choose(pmCouponCode); });
    connect(btnPayByCreditCard, &QPushButton::clicked, this, [this] { Choose(pmStripe); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(32, 18, 32, 18);
    body->setSpacing(12);
    body->addWidget(lblFee);
    body->addWidget(couponBacking);
    body->addWidget(btnPayByCreditCard);
    body->addSpacing(6);
    body->addWidget(btnCancel, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body);
    // SetFixedSize holds the window at its layout's size hint, so the window grows or shrinks when
    // the fee label is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(btnCouponCode, btnPayByCreditCard);
    setTabOrder(btnPayByCreditCard, btnCancel);
}

void TdlgSelectPaymentMethod::SetFee(qint32 ACents, const QString &ADescription) {
    const QString amount = TdlgStripe_CardPaymentInformation::AmountText(ACents);
    // Example: 500 cents with "Exam" reads "Fee: $5.00 USD (Exam)", and with an empty description
    // just "Fee: $5.00 USD". At zero cents or less the label is hidden whatever it says.
    lblFee->setText(ADescription.isEmpty() ? tr("Fee: %1").arg(amount)
                                           : tr("Fee: %1 (%2)").arg(amount, ADescription));
    lblFee->setVisible(ACents > 0);
}

void TdlgSelectPaymentMethod::Prepare(const TDO_ClientConfig &AClientConfig) {
    TDialogLook::ApplyBranding(*rectBrand, AClientConfig);
}

bool TdlgSelectPaymentMethod::Execute(const TDO_ClientConfig &AClientConfig) {
    Prepare(AClientConfig);
    return exec() == QDialog::Accepted;
}

void TdlgSelectPaymentMethod::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    // Only a show requested by the program, not one coming from the window system, moves focus to
    // the coupon button.
    if (!AEvent->spontaneous())
        btnCouponCode->setFocus();
}

void TdlgSelectPaymentMethod::Choose(TPaymentMethod AMethod) {
    // The method is stored before accept, so it is already in place when exec returns.
    FPaymentMethod = AMethod;
    accept();
}
