// Collects the billing address and the card and turns the card into a single-use processor token.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAgent_Client_Base;
class TBrandingStrip;
class TBusyIndicator;
class TDO_ClientConfig;
class TStateComboBox;
class TzovPayment_Data_BillingAddress;
class TzovPayment_Data_PaymentRequirements;
class TzovPayment_StripeTool;
class TzovPayment_StripeTool_CreateCardThread;
class TzovPayment_Stripe_Data_CardInformation;
class TzovPayment_Stripe_Data_CreateCardResponse;

// Nothing is charged here: the token travels in the event request and the service charges it. After a
// token the billing address is stored in the configuration (which saves itself on the change).
class TdlgStripe_CardPaymentInformation : public QDialog {
    Q_OBJECT
public:
    explicit TdlgStripe_CardPaymentInformation(QWidget *AParent = nullptr);
    ~TdlgStripe_CardPaymentInformation() override;

    // Shows the dialog modally; true when it closed with a token (read Card and Email). With a processor
    // that is neither the test nor the live account it reports that and returns false without showing.
    bool Execute(TDO_ClientConfig &AClientConfig,
                 const TzovPayment_Data_PaymentRequirements &APaymentRequirements);
    // The part of Execute before the dialog shows; false (error shown) for an unusable processor.
    bool Prepare(TDO_ClientConfig &AClientConfig,
                 const TzovPayment_Data_PaymentRequirements &APaymentRequirements);

    // The token reply kept after a success; null otherwise. Owned by the dialog.
    const TzovPayment_Stripe_Data_CreateCardResponse *Card() const { return FCard.get(); }
    // The billing e-mail address, for the receipt.
    QString Email() const;
    const TzovPayment_Data_BillingAddress &Address() const { return *FAddress; }
    const TzovPayment_Stripe_Data_CardInformation &CardNbr() const { return *FCardNbr; }
    bool IsBusy() const { return !FThread.isNull(); }
    bool IsPayNowEnabled() const;

    // Expiry years offered: the current year (by the program's clock) up to the card record's limit.
    static QStringList ExpiryYears();
    // "$5.00 USD" for 500 cents, with the user's decimal separator.
    static QString AmountText(qint32 ACents);

public slots:
    void btnPayNowClick();
    // Fills in a sample address and a published test card (developer button, hidden in the program).
    void btnTestClick();

signals:
    // After every token request that was not abandoned, once the dialog has dealt with its outcome.
    void RequestFinished(bool ASuccess);

protected:
    void showEvent(QShowEvent *AEvent) override;

public:
    // Ends the dialog; a running request is abandoned first, so its result never arrives.
    void done(int AResult) override;

private:
    void WriteControls();
    void ControlChanged();
    void UpdatePayNow();
    void SetBusy(bool ABusy);
    void AbandonRequest();
    void ThreadCompleted(TAgent_Client_Base *ASender);

    TDO_ClientConfig *FClientConfig = nullptr;
    const TzovPayment_Data_PaymentRequirements *FPaymentRequirements = nullptr;
    std::unique_ptr<TzovPayment_Data_BillingAddress> FAddress;
    std::unique_ptr<TzovPayment_Stripe_Data_CardInformation> FCardNbr;
    std::unique_ptr<TzovPayment_StripeTool> FStripe;
    std::unique_ptr<TzovPayment_Stripe_Data_CreateCardResponse> FCard;
    QPointer<TzovPayment_StripeTool_CreateCardThread> FThread;
    bool FUpdatingUI = false;

    TBrandingStrip *rectBrand = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblAmountDescription = nullptr;
    QLabel *lblAmount = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtAddress1 = nullptr;
    QLineEdit *txtAddress2 = nullptr;
    QLineEdit *txtCity = nullptr;
    TStateComboBox *cboState = nullptr;
    QLineEdit *txtZip = nullptr;
    QLineEdit *txtEMail = nullptr;
    QLineEdit *txtCardNumber = nullptr;
    QComboBox *cboExpMonth = nullptr;
    QComboBox *cboExpYear = nullptr;
    QLineEdit *txtCVC = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnPayNow = nullptr;
    QPushButton *btnTest = nullptr;
    TBusyIndicator *aniBusy = nullptr;
};
