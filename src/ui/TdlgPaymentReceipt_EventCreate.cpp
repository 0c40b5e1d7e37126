/*
 * Shows the receipt after an event has been created and paid for. Prepare copies the event and,
 * when the charge has no receipt address, writes a local HTML receipt and stores its address in
 * the copy's charge. It then adds the field rows and passes the summary lines to FinishPrepare,
 * which writes the text file. Execute runs Prepare and then the modal loop.
 */
#include "TdlgPaymentReceipt_EventCreate.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Coupon_HtmlTool.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"

#include <QCheckBox>
#include <QPushButton>

TdlgPaymentReceipt_EventCreate::TdlgPaymentReceipt_EventCreate(QWidget *AParent)
    : TdlgPaymentReceipt_Base(AParent) {
    setObjectName(QStringLiteral("dlgPaymentReceipt_EventCreate"));
    SetTexts(
        {tr("EVENT CREATED"),
         {tr("IMPORTANT > Save Event Code and password!"), tr("These are on your receipt, so save that too."),
          tr("If you forget them, they can't be recovered.")},
         tr("Copy to clipboard"),
         tr("Confirm you have saved the Event Code and password.")});
}

void TdlgPaymentReceipt_EventCreate::Execute(const TDO_ClientConfig &AClientConfig, const TDO_Event &AEvent) {
    Prepare(AClientConfig, AEvent);
    exec();
}

void TdlgPaymentReceipt_EventCreate::Prepare(const TDO_ClientConfig &AClientConfig, const TDO_Event &AEvent) {
    // A second Prepare does nothing, so rows are never added and files never written twice.
    if (FPrepared)
        return;
    FPrepared = true;
    ApplyBranding(AClientConfig);
    FEvent.Duplicate(AEvent);
    TzovPayment_Data_ChargeSuccessful &charge = FEvent.PaymentCharge();

    const QString created = TimeText(FEvent.CreatedUTC());
    // Both files share this base: "<ID>-Receipt.htm" and "<ID>.txt", with the ID passed through
    // SafeFileNamePart.
    const QString baseName = ReceiptFolder(SubFolder()) + SafeFileNamePart(FEvent.ID());
    if (charge.ReceiptUrl().isEmpty()) {
        const QStringList html = TDO_Coupon_HtmlTool().ReceiptFor_CreateEvent(
            charge.ID(), created, FEvent.Name(), FEvent.ID_Pretty(), FEvent.Password(), FEvent.AccommPIN());
        // If the write fails the address stays empty, which hides View and leaves the "Receipt
        // URL:" line blank. value(0) gives an empty page when the tool returns no text.
        charge.SetReceiptUrl(
            MakeHtmlReceipt(QString(), baseName + QStringLiteral("-Receipt.htm"), html.value(0)));
    }

    // The outside name gets an elided label; the code, password and PIN get read-only boxes that
    // can be selected and copied.
    AddField(QStringLiteral("lblEventName"), tr("Event Name"), FEvent.Name(), false);
    QWidget *code = AddField(QStringLiteral("edtEventCode"), tr("Event Code"), FEvent.ID_Pretty(), true);
    QWidget *password = AddField(QStringLiteral("edtPassword"), tr("Password"), FEvent.Password(), true);
    QWidget *pin = AddField(QStringLiteral("edtAccommPIN"), tr("Accomm. PIN"), FEvent.AccommPIN(), true);
    setTabOrder(code, pin);
    setTabOrder(pin, password);
    setTabOrder(password, ViewButton());
    setTabOrder(ViewButton(), CopyButton());
    setTabOrder(CopyButton(), ConfirmBox());
    setTabOrder(ConfirmBox(), CloseButton());

    const QStringList lines{
        tr("Event Name: %1").arg(FEvent.Name()), tr("Event Code: %1").arg(FEvent.ID_Pretty()),
        tr("Password: %1").arg(FEvent.Password()), tr("Accommodation PIN: %1").arg(FEvent.AccommPIN()),
        tr("Receipt URL: %1").arg(charge.ReceiptUrl())};
    // These lines become the clipboard text, and the .txt file gets them after a "Saved:" line.
    FinishPrepare(baseName + QStringLiteral(".txt"), lines, charge.ReceiptUrl());
}
