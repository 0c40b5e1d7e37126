/*
 * Resets, copies, writes and reads the payment fields that a request record shares. The record
 * calls each Payment_ step from its matching operation, so these fields ride inside that record's
 * element rather than in an element of their own.
 */
#include "TDO_Request_Payment.h"

void TDO_Request_Payment::Payment_Initialize() {
    FCustomerID.clear();
    FClientVersion.clear();
    FCardToken.clear();
    FReceiptEmail.clear();
    FCouponTransaction.Initialize();
}

// Skips a copy onto itself; the coupon transaction's content is copied into this object's own
// transaction.
void TDO_Request_Payment::Payment_Duplicate(const TDO_Request_Payment &AObj) {
    if (&AObj == this)
        return;
    FCustomerID = AObj.FCustomerID;
    FClientVersion = AObj.FClientVersion;
    FCardToken = AObj.FCardToken;
    FReceiptEmail = AObj.FReceiptEmail;
    FCouponTransaction.Duplicate(AObj.FCouponTransaction);
}

void TDO_Request_Payment::Payment_WriteToNode(TXmlNode ANode) const {
    if (!ANode)
        return;
    TDOX_Base::Attribute_Write_AsString(ANode, "customer_id", FCustomerID);
    TDOX_Base::Attribute_Write_AsString(ANode, "client_version", FClientVersion);
    TDOX_Base::Attribute_Write_AsString(ANode, "card_token", FCardToken);
    TDOX_Base::Attribute_Write_AsString(ANode, "receipt_email", FReceiptEmail);
    TDOX_Base::ChildNode_AddAndWrite(ANode, &FCouponTransaction);
}

// An absent attribute keeps the field's current value, because each read is given the field as its
// default.
void TDO_Request_Payment::Payment_ReadFromNode(TXmlNode ANode) {
    if (!ANode)
        return;
    FCustomerID = TDOX_Base::Attribute_Read_AsString(ANode, "customer_id", FCustomerID);
    FClientVersion = TDOX_Base::Attribute_Read_AsString(ANode, "client_version", FClientVersion);
    FCardToken = TDOX_Base::Attribute_Read_AsString(ANode, "card_token", FCardToken);
    FReceiptEmail = TDOX_Base::Attribute_Read_AsString(ANode, "receipt_email", FReceiptEmail);
    TDOX_Base::ChildNode_FindAndRead(ANode, &FCouponTransaction);
}
