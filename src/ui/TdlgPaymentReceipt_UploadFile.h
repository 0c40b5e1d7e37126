// The receipt window shown after a student's answer file has been uploaded.
#pragma once

#include "data/TDO_Event.h"
#include "data/TDO_UploadedFile.h"
#include "ui/TdlgPaymentReceipt_Base.h"

class TDO_ClientConfig;

class TdlgPaymentReceipt_UploadFile : public TdlgPaymentReceipt_Base {
    Q_OBJECT
public:
    explicit TdlgPaymentReceipt_UploadFile(QWidget *AParent = nullptr);

    // Writes the receipt files, fills the window and shows it modally. ASentSha256 is the SHA-256 of the
    // bytes the client sent (lower-case hex), the proof of which file was submitted; empty when unknown.
    void Execute(const TDO_ClientConfig &AClientConfig, const TDO_Event &AEvent,
                 const TDO_UploadedFile &AUpload, const QString &ASentSha256 = QString());
    // The first part of Execute without showing the window.
    void Prepare(const TDO_ClientConfig &AClientConfig, const TDO_Event &AEvent,
                 const TDO_UploadedFile &AUpload, const QString &ASentSha256 = QString());

    const TDO_Event &Event() const { return FEvent; }
    // The window's own copy; its charge carries the local receipt address when one was written.
    const TDO_UploadedFile &Upload() const { return FUpload; }

    // Filename, " (", whole kilobytes of 1000 bytes rounded down, " KB)"; below 1000 bytes the size in
    // bytes, so a small file never reads as empty.
    static QString FileInfoText(const TDO_UploadedFile &AUpload);
    // For a second or later upload: which copy this is, and that the instructor receives all of them.
    // "Received after the due time (N minutes late)" for an upload received after its set due time, in whole
    // minutes as the instructor's list counts them; empty when on time or without a due time.
    static QString LateText(const TDO_UploadedFile &AUpload);
    static QString CopyNumberText(int ACopyNumber);
    static QString SubFolder() { return QStringLiteral("Your Uploads"); }

private:
    TDO_Event FEvent;
    TDO_UploadedFile FUpload;
    bool FPrepared = false;
};
