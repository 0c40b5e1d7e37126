/*
 * Builds and shows the receipt window for an uploaded answer file. Prepare copies the event and
 * upload into the window and writes an HTML receipt when the upload's charge has no receipt
 * address yet. It then adds one labelled field per fact and passes the same facts, as text lines,
 * to FinishPrepare. Execute runs Prepare and then shows the window modally. The static helpers
 * produce the size, lateness and copy-number texts, which appear both in the fields and in the
 * text lines.
 */
#include "TdlgPaymentReceipt_UploadFile.h"

#include "data/TDO_ClientConfig.h"
#include "data/TDO_Coupon_HtmlTool.h"
#include "data/TzovPayment_Data_ChargeSuccessful.h"
#include "util/TTimeText.h"

#include <QCheckBox>
#include <QPushButton>

TdlgPaymentReceipt_UploadFile::TdlgPaymentReceipt_UploadFile(QWidget *AParent)
    : TdlgPaymentReceipt_Base(AParent) {
    setObjectName(QStringLiteral("dlgPaymentReceipt_UploadFile"));
    // These texts are the same for every upload receipt; only the fields added in Prepare differ
    // from one upload to the next.
    SetTexts(
        {tr("UPLOAD SUCCESSFUL"),
         {tr("IMPORTANT > Save this info and your receipt."), tr("Copy the info using the button below."),
          tr("It is also on your receipt, so save that too.")},
         tr("Copy info to clipboard"),
         tr("Confirm you have saved your submittal info and receipt.")});
}

void TdlgPaymentReceipt_UploadFile::Execute(const TDO_ClientConfig &AClientConfig, const TDO_Event &AEvent,
                                            const TDO_UploadedFile &AUpload, const QString &ASentSha256) {
    // Prepare returns at once on a second call. So if Prepare has already run (for example from a
    // test), Execute shows that first data whatever arguments it is given.
    Prepare(AClientConfig, AEvent, AUpload, ASentSha256);
    exec();
}

QString TdlgPaymentReceipt_UploadFile::CopyNumberText(int ACopyNumber) {
    return tr("copy %1; your instructor receives every upload").arg(ACopyNumber);
}

QString TdlgPaymentReceipt_UploadFile::LateText(const TDO_UploadedFile &AUpload) {
    const TDateTime due = AUpload.SubmitDueUTC();
    const TDateTime received = AUpload.CreatedUTC();
    // Empty unless both times are set and the upload was received strictly after the due time; an
    // upload at exactly the due time counts as on time.
    if (!due.IsSet() || !received.IsSet() || !(received > due))
        return QString();
    // Whole minutes, as the instructor's list counts them.
    const int minutes = AUpload.MinutesLate();
    // Received after the due time but with MinutesLate below 1, such as a few seconds late, this
    // still reads as late rather than "0 minutes late".
    if (minutes < 1)
        return tr("Received after the due time (less than 1 minute late)");
    return minutes == 1 ? tr("Received after the due time (1 minute late)")
                        : tr("Received after the due time (%1 minutes late)").arg(minutes);
}

QString TdlgPaymentReceipt_UploadFile::FileInfoText(const TDO_UploadedFile &AUpload) {
    const qsizetype size = AUpload.FileData().size();
    // Kilobytes are 1000 bytes, truncated: 999 bytes gives "999 bytes", 1500 gives "1 KB" and 2999
    // gives "2 KB".
    if (size < 1000)
        return tr("%1 (%2 bytes)").arg(AUpload.Filename()).arg(size);
    return tr("%1 (%2 KB)").arg(AUpload.Filename()).arg(size / 1000);
}

void TdlgPaymentReceipt_UploadFile::Prepare(const TDO_ClientConfig &AClientConfig, const TDO_Event &AEvent,
                                            const TDO_UploadedFile &AUpload, const QString &ASentSha256) {
    // FPrepared lets Prepare run only once per window; later calls change nothing, whatever
    // arguments they carry.
    if (FPrepared)
        return;
    FPrepared = true;
    ApplyBranding(AClientConfig);
    // The window keeps its own copies, so the receipt address stored below goes into FUpload's
    // charge and not into the caller's upload; Upload() returns this copy.
    FEvent.Duplicate(AEvent);
    FUpload.Duplicate(AUpload);
    TzovPayment_Data_ChargeSuccessful &charge = FUpload.PaymentCharge();

    const QString examID = FUpload.FormattedUniqueIdentifier();
    const QString fileInfo = FileInfoText(FUpload);
    const QString received = TimeText(FUpload.CreatedUTC());
    const QString receivedLocal = TTimeText::Local(FUpload.CreatedUTC());
    // A late upload is stored all the same; the student must not read the receipt as "on time".
    const QString late = LateText(FUpload);
    QList<std::pair<QString, QString>> extraRows{{tr("Received (local)"), receivedLocal}};
    if (!late.isEmpty())
        extraRows.append({tr("Late"), late});
    if (!ASentSha256.isEmpty())
        extraRows.append({tr("SHA-256"), ASentSha256});
    // Example: event ID "E1" and exam ID "X9" give the folder prefix plus "E1_X9", as far as
    // SafeFileNamePart leaves them unchanged. This names both E1_X9-Receipt.htm and E1_X9.txt.
    const QString baseName = ReceiptFolder(SubFolder()) + SafeFileNamePart(FEvent.ID()) + QLatin1Char('_') +
                             SafeFileNamePart(examID);
    // Student uploads are usually free: such a receipt carries no payment lines.
    const bool paid = !charge.ID().isEmpty() || !charge.ReceiptUrl().isEmpty();
    // A charge that already has a receipt address keeps it, and no HTML file is written. Otherwise
    // the first string from ReceiptFor_UploadFile becomes the -Receipt.htm file; value(0) gives an
    // empty string if the list is empty.
    if (charge.ReceiptUrl().isEmpty()) {
        const QStringList html = TDO_Coupon_HtmlTool().ReceiptFor_UploadFile(
            charge.ID(), received, FEvent.Name(), FEvent.ID_Pretty(), examID, fileInfo, received, extraRows,
            paid);
        charge.SetReceiptUrl(
            MakeHtmlReceipt(QString(), baseName + QStringLiteral("-Receipt.htm"), html.value(0)));
    }

    AddField(QStringLiteral("lblEventName"), tr("Event Name"), FEvent.Name(), false);
    AddField(QStringLiteral("lblEventCode"), tr("Event Code"), FEvent.ID_Pretty(), false);
    AddField(QStringLiteral("lblExamID"), tr("Exam ID"), examID, false);
    AddField(QStringLiteral("lblFile"), tr("File"), fileInfo, false);
    AddField(QStringLiteral("lblReceived"), tr("Received"), received, false);
    AddField(QStringLiteral("lblReceivedLocal"), tr("Received (local)"), receivedLocal, false);
    if (!late.isEmpty())
        AddField(QStringLiteral("lblLate"), tr("Late"), late, false);
    if (!ASentSha256.isEmpty())
        AddField(QStringLiteral("lblSha256"), tr("SHA-256"), ASentSha256, false);
    // The copy number is shown only from the second upload on.
    if (FUpload.CopyNumber() > 1)
        AddField(QStringLiteral("lblCopyNumber"), tr("Upload"), CopyNumberText(FUpload.CopyNumber()), false);
    setTabOrder(ViewButton(), CopyButton());
    setTabOrder(CopyButton(), ConfirmBox());
    setTabOrder(ConfirmBox(), CloseButton());

    // The text lines repeat the fields in the same order and end with the receipt address. That
    // address is either the one the charge came with or the one just written above.
    QStringList lines{tr("Event Name: %1").arg(FEvent.Name()), tr("Event Code: %1").arg(FEvent.ID_Pretty()),
                      tr("Exam ID: %1").arg(examID),           tr("File: %1").arg(fileInfo),
                      tr("Received: %1").arg(received),        tr("Received (local): %1").arg(receivedLocal)};
    if (!late.isEmpty())
        lines << late;
    if (!ASentSha256.isEmpty())
        lines << tr("SHA-256: %1").arg(ASentSha256);
    if (FUpload.CopyNumber() > 1)
        lines << tr("Upload: %1").arg(CopyNumberText(FUpload.CopyNumber()));
    lines << tr("Receipt URL: %1").arg(charge.ReceiptUrl());
    FinishPrepare(baseName + QStringLiteral(".txt"), lines, charge.ReceiptUrl());
}
