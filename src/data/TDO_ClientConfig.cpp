/*
 * Implements two nested configuration records: a branding record stored as four attributes on its
 * own element, and the client configuration that owns it together with a billing-address and a
 * coupon-redeemer record. Each record follows the same cycle: Initialize resets to defaults,
 * Duplicate copies from a record of the same class and restores the node name, and WriteToNode and
 * ReadFromNode convert fields to and from XML after the base class has done its part. Reads pass
 * the current value as the default, so a missing attribute or child keeps what Initialize or an
 * earlier read set.
 */
#include "TDO_ClientConfig.h"

#include "TavixDeployment.h"

#include <QDir>
#include <QStandardPaths>

TDO_ClientConfig_Branding::TDO_ClientConfig_Branding()
    : TDOX_BaseQuenmark(QStringLiteral("tavix_client_configuration_branding")) {
    // The qualified call resets the base state and then this record's fields to their defaults.
    TDO_ClientConfig_Branding::Initialize();
}

void TDO_ClientConfig_Branding::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FLabel_Text.clear();
    FLabel_ForeColor = 0xFF000000u;
    FRect_FillColor = 0xFFE1AF00u;
    FRect_StrokeColor = 0xFFE1AF00u;
}

void TDO_ClientConfig_Branding::Duplicate(const TDOX_Base &AObj) {
    // Copying from itself returns at once, skipping even the base copy.
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    // Fields are copied only when the source is a branding record; any other source still gets the
    // base copy.
    if (auto o = dynamic_cast<const TDO_ClientConfig_Branding *>(&AObj)) {
        FLabel_Text = o->FLabel_Text;
        FLabel_ForeColor = o->FLabel_ForeColor;
        FRect_FillColor = o->FRect_FillColor;
        FRect_StrokeColor = o->FRect_StrokeColor;
    }
    RestoreNodeName();
}

void TDO_ClientConfig_Branding::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    Attribute_Write_AsString(ANode, "label_text", FLabel_Text);
    Attribute_Write_AsAlphaColor(ANode, "label_fore_color", FLabel_ForeColor);
    Attribute_Write_AsAlphaColor(ANode, "rect_fill_color", FRect_FillColor);
    Attribute_Write_AsAlphaColor(ANode, "rect_stroke_color", FRect_StrokeColor);
}

void TDO_ClientConfig_Branding::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    // Each read passes the current field as its default, so a missing attribute keeps the existing
    // value.
    FLabel_Text = Attribute_Read_AsString(ANode, "label_text", FLabel_Text);
    FLabel_ForeColor = Attribute_Read_AsAlphaColor(ANode, "label_fore_color", FLabel_ForeColor);
    FRect_FillColor = Attribute_Read_AsAlphaColor(ANode, "rect_fill_color", FRect_FillColor);
    FRect_StrokeColor = Attribute_Read_AsAlphaColor(ANode, "rect_stroke_color", FRect_StrokeColor);
}

TDO_ClientConfig::TDO_ClientConfig()
    : TDOX_BaseQuenmark(QStringLiteral("tavix_client_configuration")),
      FBrand(std::make_unique<TDO_ClientConfig_Branding>()),
      FBillingAddress(std::make_unique<TzovPayment_Data_BillingAddress>()),
      FCouponRedeemer(std::make_unique<TDO_Coupon_Redeemer>()) {
    // The sub-records live as long as this record, so capturing `this` is safe.
    FBillingAddress->OnChanged = [this](TDOX_Base *) { Trigger_OnChanged(); };
    // Changes in either sub-record are forwarded as a change of the whole configuration.
    FCouponRedeemer->OnChanged = [this](TDOX_Base *) { Trigger_OnChanged(); };
    // Initialize runs only after the initializer list has created the sub-records, because it
    // resets each of them through its pointer.
    TDO_ClientConfig::Initialize();
}

QString TDO_ClientConfig::DefaultServerBaseURL() {
    return QString::fromUtf8(TavixDeployment::service_address);
}

QString TDO_ClientConfig::ConfigFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when Qt reports no documents location.
    if (documents.isEmpty())
        documents = QDir::homePath();
    // cleanPath removes doubled separators, so a documents path ending in "/" still gives
    // ".../Documents/Tavix/" with exactly one trailing separator.
    return QDir::cleanPath(documents + QStringLiteral("/Tavix")) + QLatin1Char('/');
}

void TDO_ClientConfig::Initialize() {
    TDOX_BaseQuenmark::Initialize();
    FBrand->Initialize();
    // The server address starts at the deployment default, and the coupon address is cleared so
    // CouponServerBaseURL falls back to it.
    FServerBaseURL = DefaultServerBaseURL();
    FCouponServerBaseURL.clear();
    FCustomerID.clear();
    FBillingAddress->Initialize();
    FCouponRedeemer->Initialize();
}

void TDO_ClientConfig::Duplicate(const TDOX_Base &AObj) {
    if (&AObj == this)
        return;
    TDOX_BaseQuenmark::Duplicate(AObj);
    if (auto o = dynamic_cast<const TDO_ClientConfig *>(&AObj)) {
        // Sub-records are copied into the existing objects, so the owned pointers and the objects
        // behind them are kept.
        FBrand->Duplicate(*o->FBrand);
        FServerBaseURL = o->FServerBaseURL;
        FCouponServerBaseURL = o->FCouponServerBaseURL;
        FCustomerID = o->FCustomerID;
        FBillingAddress->Duplicate(*o->FBillingAddress);
        FCouponRedeemer->Duplicate(*o->FCouponRedeemer);
    }
    RestoreNodeName();
}

void TDO_ClientConfig::WriteToNode(TXmlNode ANode) const {
    TDOX_BaseQuenmark::WriteToNode(ANode);
    if (!ANode)
        return;
    // Sub-records become child elements in a fixed order between the string children; ReadFromNode
    // reads them back with ChildNode_FindAndRead.
    ChildNode_AddAndWrite(ANode, FBrand.get());
    ChildNode_Write_AsString(ANode, "server_base_url", FServerBaseURL);
    ChildNode_Write_AsString(ANode, "coupon_server_base_url", FCouponServerBaseURL);
    ChildNode_Write_AsString(ANode, "customer_id", FCustomerID);
    ChildNode_AddAndWrite(ANode, FBillingAddress.get());
    ChildNode_AddAndWrite(ANode, FCouponRedeemer.get());
}

void TDO_ClientConfig::ReadFromNode(TXmlNode ANode) {
    TDOX_BaseQuenmark::ReadFromNode(ANode);
    if (!ANode)
        return;
    ChildNode_FindAndRead(ANode, FBrand.get());
    FServerBaseURL = ChildNode_Read_AsString(ANode, "server_base_url", FServerBaseURL);
    FCouponServerBaseURL = ChildNode_Read_AsString(ANode, "coupon_server_base_url", FCouponServerBaseURL);
    FCustomerID = ChildNode_Read_AsString(ANode, "customer_id", FCustomerID);
    ChildNode_FindAndRead(ANode, FBillingAddress.get());
    ChildNode_FindAndRead(ANode, FCouponRedeemer.get());
}

QString TDO_ClientConfig::CouponServerBaseURL() const {
    return FCouponServerBaseURL.isEmpty() ? FServerBaseURL : FCouponServerBaseURL;
}

void TDO_ClientConfig::SetCouponServerBaseURL(const QString &AValue) {
    const QString value = TrimText(AValue);
    FCouponServerBaseURL =
        value.contains(QLatin1String("127.0.0.1"), Qt::CaseInsensitive) ? FServerBaseURL : value;
}
