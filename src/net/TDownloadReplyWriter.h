// Writes one download reply (the encrypted "uploadedfile" record) into a file in one pass: decrypted, its
// Base64 content decoded, hashed and written as it goes; only the small rest of the record is parsed as XML.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QString>

#include <memory>

class TDO_UploadedFile;
class THash_SHA256;

// The plain text of the record is written into this device in pieces. Until the "filedata" start tag it is
// kept; the element's text is decoded straight into the target; what follows is kept again. Finish then reads
// the kept record (with an empty "filedata") for the file's name and times. The service writes the content as
// Base64 lines; any other form (entities, CDATA, a second text part) is refused as unreadable rather than
// guessed at.
class TDownloadReplyWriter : public QIODevice {
    Q_DECLARE_TR_FUNCTIONS(TDownloadReplyWriter)

public:
    // The decoded content goes to ATarget (open for writing), which must outlive this writer.
    explicit TDownloadReplyWriter(QIODevice *ATarget);
    ~TDownloadReplyWriter() override;

    bool isSequential() const override { return true; }

    // The whole exchange for one reply: decrypts ABody under the network start code where it lies (ABody
    // then holds the plain text behind the container's header, or is left as it was when refused), writes the
    // content into ATarget and reads the record into ARecord (file content left empty). False with AError
    // when the reply cannot be decrypted, is not such a record, or the target refuses a write; ATarget may
    // then hold part of it. ASha256Hex receives the content's SHA-256 (64 lower-case hex digits).
    static bool Write(QByteArray &ABody, QIODevice *ATarget, TDO_UploadedFile &ARecord,
                      QByteArray &ASha256Hex, QString &AError);

    // After the whole plain text has come through: completes the content and reads the record.
    bool Finish(TDO_UploadedFile &ARecord, QString &AError);
    // Content bytes written, and their SHA-256 as 64 lower-case hex digits (after Finish).
    qint64 Size() const { return FSize; }
    QByteArray Sha256Hex() const { return FSha256Hex; }

    // Record text around the content is small; a reply with more of it is not one of ours.
    static constexpr qint64 MaxRecordTextBytes = 256 * 1024;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *AData, qint64 ALen) override;

private:
    enum TPhase { phHead, phContent, phTail, phFailed };
    bool Fail(const QString &AReason);
    bool TakeHead(const char *AData, qint64 ALen, qint64 &AUsed);
    bool TakeContent(const char *AData, qint64 ALen, qint64 &AUsed);
    // Decodes the whole groups of four collected so far (all of them when ALast).
    bool DecodeText(bool ALast);
    // Decodes the whole lines of the usual form from AAt on into the content, moving AAt past them.
    bool DecodeFullLines(const char *&AAt, const char *AEnd);
    // Decodes ALen characters (whole groups of four) into the content.
    bool DecodeRun(const char *AText, qsizetype ALen);
    bool FlushOut();

    QIODevice *FTarget;
    std::unique_ptr<THash_SHA256> FHash;
    TPhase FPhase = phHead;
    QByteArray FHead;    // the record up to and including the "filedata" start tag
    QByteArray FTail;    // from the "filedata" end tag on
    QByteArray FText;    // Base64 characters of a split line not yet decoded
    QByteArray FOut;     // decoded content not yet written
    qint64 FScanned = 0; // head bytes already searched for the start tag
    bool FPadded = false;
    qint64 FSize = 0;
    QByteArray FSha256Hex;
    QString FError;
};
