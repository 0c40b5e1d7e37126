// Takes a coupon code and the redeeming institution and has the coupon server grant a transaction.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TAgent_Client_Base;
class TAgent_Client_Coupon;
class TBrandingStrip;
class TBusyIndicator;
class TDO_ClientConfig;
class TDO_CouponCode;
class TDO_Coupon_Redeemer;
class TDO_Coupon_Transaction;
class TStateComboBox;

// The transaction travels in the event request; the service redeems it when it creates the event. After
// a transaction the institution is stored in the configuration (which saves itself on the change).
class TdlgCouponCode_PaymentInformation : public QDialog {
    Q_OBJECT
public:
    explicit TdlgCouponCode_PaymentInformation(QWidget *AParent = nullptr);
    ~TdlgCouponCode_PaymentInformation() override;

    // Shows the dialog modally; true when it closed with a transaction (read Transaction).
    bool Execute(TDO_ClientConfig &AClientConfig, const QString &APaymentDescription);
    // The part of Execute before the dialog shows (tests show it with open()).
    void Prepare(TDO_ClientConfig &AClientConfig, const QString &APaymentDescription);

    TDO_ClientConfig *ClientConfig() const { return FClientConfig; }
    const QString &PaymentDescription() const { return FPaymentDescription; }
    // The transaction kept after a success; null otherwise. Owned by the dialog.
    const TDO_Coupon_Transaction *Transaction() const { return FTransaction.get(); }
    const TDO_Coupon_Redeemer &Redeemer() const { return *FRedeemer; }
    const TDO_CouponCode &CouponCode() const { return *FCouponCode; }
    bool IsBusy() const { return !FAgent.isNull(); }
    bool IsRedeemEnabled() const;

    // "-", then the places the coupon server groups institutions by.
    static QStringList Countries();
    static QString UnitedStates() { return QStringLiteral("United States"); }

public slots:
    void btnRedeemClick();
    // Fills in a sample institution and code (developer button, hidden in the program).
    void btnTestClick();

signals:
    // After every coupon request that was not abandoned, once the dialog has dealt with its outcome.
    void RequestFinished(bool ASuccess);

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

public:
    // Ends the dialog; a running request is abandoned first, so its result never arrives.
    void done(int AResult) override;

private:
    void WriteControls();
    void ShowStateControl();
    void UpdateRedeem();
    void SetBusy(bool ABusy);
    void AbandonRequest();
    void AgentCompleted(TAgent_Client_Base *ASender);

    void CouponCodeChanged(const QString &AText);
    void InstitutionNameChanged(const QString &AText);
    void InstitutionKindChanged();
    void CountryChanged();
    void StateListChanged();
    void StateTextChanged(const QString &AText);
    void ZipChanged(const QString &AText);

    TDO_ClientConfig *FClientConfig = nullptr;
    QString FPaymentDescription;
    std::unique_ptr<TDO_Coupon_Redeemer> FRedeemer;
    std::unique_ptr<TDO_CouponCode> FCouponCode;
    std::unique_ptr<TDO_Coupon_Transaction> FTransaction;
    QPointer<TAgent_Client_Coupon> FAgent;
    bool FUpdatingUI = false;

    TBrandingStrip *rectBrand = nullptr;
    QLabel *lblDescription = nullptr;
    QLineEdit *txtCouponCode = nullptr;
    QLineEdit *txtInstitutionName = nullptr;
    QComboBox *cboInstitutionKind = nullptr;
    QComboBox *cboCountry = nullptr;
    QStackedWidget *stkState = nullptr;
    TStateComboBox *cboState = nullptr;
    QLineEdit *txtState = nullptr;
    QLineEdit *txtZip = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnRedeem = nullptr;
    QPushButton *btnTest = nullptr;
    TBusyIndicator *aniBusy = nullptr;
};
