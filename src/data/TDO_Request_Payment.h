// The payment part of the event and upload requests: who pays, from which client, by card or by coupon.
#pragma once

#include "data/TDOX_Base.h"
#include "data/TDO_Coupon_Transaction.h"

#include <QString>

// A request record derives from it next to its record base; the record calls the Payment_ operations from its
// own Initialize, Duplicate, WriteToNode and ReadFromNode.
class TDO_Request_Payment {
public:
    const QString &CustomerID() const { return FCustomerID; }
    void SetCustomerID(const QString &AValue) { FCustomerID = TrimText(AValue); }
    const QString &ClientVersion() const { return FClientVersion; }
    void SetClientVersion(const QString &AValue) { FClientVersion = TrimText(AValue); }
    const QString &CardToken() const { return FCardToken; }
    void SetCardToken(const QString &AValue) { FCardToken = TrimText(AValue); }
    const QString &ReceiptEmail() const { return FReceiptEmail; }
    void SetReceiptEmail(const QString &AValue) { FReceiptEmail = TrimText(AValue); }
    TDO_Coupon_Transaction &CouponTransaction() { return FCouponTransaction; }
    const TDO_Coupon_Transaction &CouponTransaction() const { return FCouponTransaction; }

protected:
    TDO_Request_Payment() = default;
    ~TDO_Request_Payment() = default;
    TDO_Request_Payment(const TDO_Request_Payment &) = delete;
    TDO_Request_Payment &operator=(const TDO_Request_Payment &) = delete;

    void Payment_Initialize();
    void Payment_Duplicate(const TDO_Request_Payment &AObj);
    // Appends the payment attributes to the element's attributes and "coupon_transaction" to its children, so
    // the record calls it where these attributes belong among its own.
    void Payment_WriteToNode(TXmlNode ANode) const;
    void Payment_ReadFromNode(TXmlNode ANode);

private:
    QString FCustomerID;
    QString FClientVersion;
    QString FCardToken;
    QString FReceiptEmail;
    TDO_Coupon_Transaction FCouponTransaction;
};
