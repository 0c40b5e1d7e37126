// Asks how the fee is to be paid: a coupon code or a credit card.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TBrandingStrip;
class TDO_ClientConfig;

class TdlgSelectPaymentMethod : public QDialog {
    Q_OBJECT
public:
    enum TPaymentMethod { pmStripe, pmCouponCode };

    explicit TdlgSelectPaymentMethod(QWidget *AParent = nullptr);

    // Shows the dialog modally; true when a method was chosen (read PaymentMethod).
    bool Execute(const TDO_ClientConfig &AClientConfig);
    // The part of Execute before the dialog shows (tests show it with open()).
    void Prepare(const TDO_ClientConfig &AClientConfig);

    // The fee the chosen method will pay, shown above the buttons; no fee set shows none.
    void SetFee(qint32 ACents, const QString &ADescription);

    TPaymentMethod PaymentMethod() const { return FPaymentMethod; }
    void SetPaymentMethod(TPaymentMethod AValue) { FPaymentMethod = AValue; }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void Choose(TPaymentMethod AMethod);

    TPaymentMethod FPaymentMethod = pmStripe;
    TBrandingStrip *rectBrand = nullptr;
    QLabel *lblFee = nullptr;
    QPushButton *btnCouponCode = nullptr;
    QPushButton *btnPayByCreditCard = nullptr;
    QPushButton *btnCancel = nullptr;
};
