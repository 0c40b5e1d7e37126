// Support tool: encrypt, decrypt and show stored records.
#include "crypto/TzovCryptoStreamTool.h"
#include "crypto/TzovCryptoTool.h"
#include "data/TDOX_Base.h"
#include "data/TDO_ClientConfig.h"
#include "data/TDO_Coupon_Entry.h"
#include "data/TDO_Coupon_Request.h"
#include "data/TDO_Coupon_Transaction.h"
#include "data/TDO_Event.h"
#include "data/TDO_Event_Request.h"
#include "data/TDO_Event_WithUploadedList.h"
#include "data/TDO_UploadedFile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace {

// Exit codes: 0 on success, 1 when a file or the crypto step fails, 2 for a wrong command line.
enum TExit { exOk = 0, exFailed = 1, exUsage = 2 };

// The translation context of this file's texts.
struct TTavixCryptText {
    // Gives the struct a static tr() whose translation context is the macro's argument, used for
    // every text of this tool.
    Q_DECLARE_TR_FUNCTIONS(TavixCrypt)
};

// Every error line goes to standard error with the tool's name in front, so standard output
// carries only the help text or the shown XML.
void PrintError(const QString &AMessage) { std::fprintf(stderr, "tavix-crypt: %s\n", qPrintable(AMessage)); }

// Opens an existing input file, saying why not when it cannot.
bool OpenInput(QFile &AFile) {
    // Checking existence first gives a missing file its own message instead of the generic open
    // error.
    if (!QFileInfo::exists(AFile.fileName())) {
        PrintError(TTavixCryptText::tr("File not found: %1").arg(AFile.fileName()));
        return false;
    }
    if (!AFile.open(QIODevice::ReadOnly)) {
        PrintError(TTavixCryptText::tr("Cannot open %1: %2").arg(AFile.fileName(), AFile.errorString()));
        return false;
    }
    return true;
}

// Decrypting anything else would only hand the bytes on unchanged, so say what the file is not.
bool CheckContainer(QFile &AFile) {
    // peek reads the first four bytes without moving the read position, so decryption still starts
    // at byte 0; a file shorter than four bytes fails the compare too.
    const QByteArray magic = AFile.peek(4);
    if (magic != QByteArray("QzC1")) {
        PrintError(TTavixCryptText::tr("%1 is not an encrypted container (it does not start with \"QzC1\")")
                       .arg(AFile.fileName()));
        return false;
    }
    return true;
}

// Writes through AWrite into AOut: a regular file (or a new one) through a temporary file renamed at the end,
// so a failure never leaves half a file and the output may replace the input; anything else (a FIFO, a
// device) directly, since renaming over it would replace the node with a regular file.
bool WriteOutput(const QString &AOut, const std::function<bool(QIODevice *, QString *)> &AWrite,
                 QString &AError) {
    const QFileInfo info(AOut);
    // Only an existing node that is neither a regular file nor a folder is written in place;
    // everything else, including a folder, falls through to QSaveFile.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile out(AOut);
        if (!out.open(QIODevice::WriteOnly)) {
            AError = TTavixCryptText::tr("Cannot open %1: %2").arg(AOut, out.errorString());
            return false;
        }
        // AWrite fills AError itself when it fails, so the message is passed on as it is.
        if (!AWrite(&out, &AError))
            return false;
        // flush pushes out buffered bytes, so a write error shows up before success is reported.
        if (!out.flush() || out.error() != QFileDevice::NoError) {
            AError = TTavixCryptText::tr("Cannot write %1: %2").arg(AOut, out.errorString());
            return false;
        }
        return true;
    }
    // QSaveFile writes into a temporary file and only replaces AOut when commit succeeds.
    QSaveFile out(AOut);
    if (!out.open(QIODevice::WriteOnly)) {
        AError = TTavixCryptText::tr("Cannot create %1: %2").arg(AOut, out.errorString());
        return false;
    }
    if (!AWrite(&out, &AError)) {
        // Cancelling makes the temporary file be thrown away, leaving any existing AOut untouched.
        out.cancelWriting();
        return false;
    }
    // commit also fails when any earlier write failed, so this one check covers every write AWrite
    // made.
    if (!out.commit()) {
        AError = TTavixCryptText::tr("Cannot write %1: %2").arg(AOut, out.errorString());
        return false;
    }
    return true;
}

// Opens the input, checks the container marker when decrypting, then streams the input through the
// cipher into the output picked by WriteOutput; since a regular output is written to a temporary
// file first, AIn and AOut may name the same file.
int Transform(bool AEncrypt, const QString &AIn, const QString &AOut, const QString &AStartCode) {
    QFile in(AIn);
    // Only decryption needs the marker; encryption takes any input.
    if (!OpenInput(in) || (!AEncrypt && !CheckContainer(in)))
        return exFailed;
    QString error;
    const bool ok = WriteOutput(
        AOut,
        [&](QIODevice *AOutput, QString *AError) {
            QString reason;
            const bool done = AEncrypt ? TzovCryptoStreamTool::Encrypt(&in, AOutput, AStartCode, &reason)
                                       : TzovCryptoStreamTool::Decrypt(&in, AOutput, AStartCode, &reason);
            // The message names the input file and adds the library's reason.
            if (!done)
                *AError = (AEncrypt ? TTavixCryptText::tr("Encrypting %1 failed: %2")
                                    : TTavixCryptText::tr("Decrypting %1 failed: %2"))
                              .arg(AIn, reason);
            return done;
        },
        error);
    if (!ok) {
        PrintError(error);
        return exFailed;
    }
    return exOk;
}

// The stored record kinds, so `show` can say what a file holds and whether the program can read it.
struct TRecordKind {
    // Name of the element under the document root that marks this kind of record.
    const char *Element;
    // Words used for the kind in the messages of show.
    const char *Description;
    // Builds an empty object of the kind, into which the decrypted document is loaded as a check.
    std::function<std::unique_ptr<TDOX_BaseQuenmark>()> Make;
};

// One instantiation per record class gives the table a factory for each kind.
template <typename T> std::unique_ptr<TDOX_BaseQuenmark> MakeRecord() { return std::make_unique<T>(); }

// Built once on first call and kept for the whole process; lookups scan it in order and stop at
// the first match.
const std::vector<TRecordKind> &RecordKinds() {
    static const std::vector<TRecordKind> kinds = {
        {"tavix_client_configuration", "client configuration", MakeRecord<TDO_ClientConfig>},
        {"event", "event", MakeRecord<TDO_Event>},
        {"event_with_uploaded_list", "event with its uploaded files", MakeRecord<TDO_Event_WithUploadedList>},
        {"event_request", "event request", MakeRecord<TDO_Event_Request>},
        {"uploadedfile", "uploaded file", MakeRecord<TDO_UploadedFile>},
        {"uploadedfile_request", "uploaded-file request", MakeRecord<TDO_UploadedFile_Request>},
        {"coupon_entry", "coupon", MakeRecord<TDO_Coupon_Entry>},
        {"coupon_request", "coupon request", MakeRecord<TDO_Coupon_Request>},
        {"coupon_transaction", "coupon transaction", MakeRecord<TDO_Coupon_Transaction>},
    };
    return kinds;
}

// Names the record inside a decrypted document on standard error, and warns when it does not read back.
void DescribeRecord(const QString &AFile, const QByteArray &APlain) {
    // A document that does not parse gets no message here, since Show has already refused such
    // input.
    pugi::xml_document doc;
    if (!doc.load_buffer(APlain.constData(), size_t(APlain.size())))
        return;
    // The record is the first child of the root element, and its name selects the kind.
    const pugi::xml_node record = doc.document_element().first_child();
    const QString element = QString::fromUtf8(record.name());
    for (const TRecordKind &kind : RecordKinds()) {
        if (element != QLatin1String(kind.Element))
            continue;
        auto obj = kind.Make();
        QString reason;
        // Loading the whole document into a fresh object shows whether this program could read it
        // back, not just whether the element name is known.
        if (obj->LoadFrom_String(QString::fromUtf8(APlain), QString(), &reason))
            std::fprintf(stderr, "tavix-crypt: %s holds a record of kind \"%s\"\n", qPrintable(AFile),
                         kind.Description);
        else
            PrintError(TTavixCryptText::tr("%1 names a %2 record that does not read back: %3")
                           .arg(AFile, QLatin1String(kind.Description), reason));
        // Stops at the first matching kind, so the unknown-element message below is only reached
        // when no kind matched.
        return;
    }
    PrintError(TTavixCryptText::tr("%1 holds an element \"%2\" that is no record of this program")
                   .arg(AFile, element));
}

// Decrypts into memory, checks the result twice, names the record on standard error and writes the
// indented XML to standard output; any failure returns 1 with nothing written to standard output.
int Show(const QString &AFile, const QString &AStartCode) {
    QFile in(AFile);
    if (!OpenInput(in) || !CheckContainer(in))
        return exFailed;
    QByteArray plain;
    // The plain text ends up in this byte array; QBuffer only lets the stream decryptor write into
    // it.
    QBuffer out(&plain);
    out.open(QIODevice::WriteOnly);
    QString reason;
    if (!TzovCryptoStreamTool::Decrypt(&in, &out, AStartCode, &reason)) {
        PrintError(TTavixCryptText::tr("Decrypting %1 failed: %2").arg(AFile, reason));
        return exFailed;
    }
    // An empty pretty form counts as failure and is reported as either a wrong start code or a
    // damaged file.
    const QString pretty = TDOX_Base::XmlToPrettyFormat(QString::fromUtf8(plain), &reason);
    if (pretty.isEmpty()) {
        PrintError(TTavixCryptText::tr("%1: wrong start code or damaged file (%2)").arg(AFile, reason));
        return exFailed;
    }
    // Every container this program writes holds a "Tavix" document.
    pugi::xml_document doc;
    // Parsing again checks the root element, since a well-formed document with another root would
    // pass the pretty-printing step.
    if (!doc.load_buffer(plain.constData(), size_t(plain.size())) ||
        std::strcmp(doc.document_element().name(), "Tavix") != 0) {
        PrintError(
            TTavixCryptText::tr("%1: wrong start code or damaged file (not a Tavix document)").arg(AFile));
        return exFailed;
    }
    DescribeRecord(AFile, plain);
    // The pretty form uses CR LF; a terminal wants plain line feeds.
    const QByteArray text = QString(pretty).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return exOk;
}

} // namespace

// Parses the command line, picks and checks the start code, then hands over to Show or Transform;
// every usage error returns 2 before any file is touched.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavix-crypt"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        TTavixCryptText::tr("Encrypts, decrypts and shows the encrypted records of the desktop client.\n\n"
                            "Commands:\n"
                            "  encrypt <in> <out>   write <in> as an encrypted container to <out>\n"
                            "  decrypt <in> <out>   write the plain contents of the container <in> to <out>\n"
                            "  show <file>          print the XML inside the container <file>, indented\n\n"
                            "Without a start code option the configuration start code is used."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption startCodeOption(
        QStringLiteral("start-code"), TTavixCryptText::tr("Encrypt or decrypt under start code <code>."),
        TTavixCryptText::tr("code"));
    const QCommandLineOption networkOption(
        QStringLiteral("network"), TTavixCryptText::tr("Use the network start code (service bodies)."));
    parser.addOption(startCodeOption);
    parser.addOption(networkOption);
    parser.addPositionalArgument(QStringLiteral("command"), TTavixCryptText::tr("encrypt, decrypt or show"));
    parser.addPositionalArgument(QStringLiteral("files"), TTavixCryptText::tr("input and output files"),
                                 TTavixCryptText::tr("<in> [<out>]"));

    // Each command-line mistake goes through here: the message, a hint to try --help, and exit
    // code 2.
    const auto usageError = [&](const QString &AMessage) {
        PrintError(AMessage);
        std::fprintf(stderr, "%s", qPrintable(TTavixCryptText::tr("Try 'tavix-crypt --help'.\n")));
        return int(exUsage);
    };

    // parse instead of process, so an unknown option comes back here as an error text instead of
    // ending the program inside Qt.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return exOk;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(TTavixCryptText::tr("No command given."));
    const QString command = args.first();
    // show takes the command plus one file, the other commands the command plus two; the count is
    // only used once the command is known to be valid.
    const int wanted = command == QLatin1String("show") ? 2 : 3;
    if (command != QLatin1String("encrypt") && command != QLatin1String("decrypt") &&
        command != QLatin1String("show"))
        return usageError(TTavixCryptText::tr("Unknown command \"%1\".").arg(command));
    if (args.size() != wanted)
        return usageError(wanted == 2
                              ? TTavixCryptText::tr("show takes one file.")
                              : TTavixCryptText::tr("%1 takes an input and an output file.").arg(command));
    // Both options choose the code, so giving both is refused instead of letting one win silently.
    if (parser.isSet(startCodeOption) && parser.isSet(networkOption))
        return usageError(TTavixCryptText::tr("Give either --start-code or --network, not both."));

    // The configuration code is the default, replaced by --network or by --start-code.
    QString startCode = TzovCryptoTool::ConfigurationStartCode();
    if (parser.isSet(networkOption))
        startCode = TzovCryptoTool::NetworkStartCode();
    else if (parser.isSet(startCodeOption))
        startCode = parser.value(startCodeOption);
    // The library passes data through unchanged under such a code; here that would only mislead.
    if (!TzovCryptoTool::IsValid_StartCode(TzovCryptoTool::NormalizeStartCode(startCode))) {
        // The check uses the normalized code, while the message shows it as typed.
        PrintError(TTavixCryptText::tr("The start code \"%1\" does not resolve to a key; nothing was done.")
                       .arg(startCode));
        return exFailed;
    }

    if (command == QLatin1String("show"))
        return Show(args.at(1), startCode);
    return Transform(command == QLatin1String("encrypt"), args.at(1), args.at(2), startCode);
}
