/*
 * Resolves start codes against the deployment tables and derives a codec password from them. A
 * start code is matched by index in the code table, with an optional prefix stripped; the same
 * index selects its secret number. The password joins the table's form of the code, a dash, the
 * secret number padded to five digits and a fixed suffix. GetCodec builds a codec from that
 * password or returns null, and the string helpers pass their text through unchanged when it is
 * null.
 */
#include "TzovCryptoTool.h"

#include "TavixDeployment.h"

QString TzovCryptoTool::NormalizeStartCode(const QString &AStartCode) {
    // Surrounding blanks removed and letters upper-cased, so " ab1 " and "AB1" are looked up the
    // same.
    return AStartCode.trimmed().toUpper();
}

int TzovCryptoTool::StartCodeCount() { return TavixDeployment::start_code_count; }

QString TzovCryptoTool::GetStartCodeByIndex(int AIndex) {
    // Out-of-range indexes give an empty string rather than reading outside the table.
    if (AIndex < 0 || AIndex >= TavixDeployment::start_code_count)
        return QString();
    return QString::fromLatin1(TavixDeployment::start_codes[AIndex]);
}

int TzovCryptoTool::IndexOfStartCode(const QString &AStartCode) {
    // Locale-independent upper case: the codes are ASCII, and a locale such as Turkish would turn "i"
    // into a dotted capital that never matches.
    QString code = AStartCode.toUpper();
    // The prefix is upper-cased too, and removed at most once; the rest must equal a table entry
    // exactly, so surrounding blanks are only removed by callers that normalise first.
    const QString prefix = QString::fromLatin1(TavixDeployment::start_code_prefix).toUpper();
    if (code.startsWith(prefix))
        code.remove(0, prefix.size());
    for (int i = 0; i < TavixDeployment::start_code_count; ++i)
        if (code == QLatin1String(TavixDeployment::start_codes[i]))
            return i;
    return -1;
}

int TzovCryptoTool::IndexOfSecretNbr(int AValue) {
    // Returns the first index holding that secret number, or -1.
    for (int i = 0; i < TavixDeployment::start_code_count; ++i)
        if (TavixDeployment::secret_numbers[i] == AValue)
            return i;
    return -1;
}

bool TzovCryptoTool::IsValid_StartCode(const QString &AValue) { return IndexOfStartCode(AValue) >= 0; }

bool TzovCryptoTool::IsValid_SecretNbr(int AValue) { return IndexOfSecretNbr(AValue) >= 0; }

bool TzovCryptoTool::IsValid_Match(const QString &AStartCode, int ASecretNbr) {
    const int i = IndexOfStartCode(AStartCode);
    // Valid only when the start code and the secret number sit at the same index.
    return i >= 0 && TavixDeployment::secret_numbers[i] == ASecretNbr;
}

QString TzovCryptoTool::GetPassword(const QString &AStartCode) {
    const int i = IndexOfStartCode(AStartCode);
    if (i < 0)
        return QString();
    const int secret = TavixDeployment::secret_numbers[i];
    // The table's own form of the code, whatever prefix or letter case the caller used.
    const QString code = GetStartCodeByIndex(IndexOfSecretNbr(secret));
    // The secret number is padded to five digits: 42 gives "00042", so the password reads code,
    // "-", "00042", then the suffix; larger numbers keep all their digits.
    return code + QLatin1Char('-') + QStringLiteral("%1").arg(secret, 5, 10, QLatin1Char('0')) +
           QString::fromLatin1(TavixDeployment::password_suffix);
}

// A codec with no start code: default construction.
std::unique_ptr<TCodec> TzovCryptoTool::GetCodec() { return std::make_unique<TCodec>(); }

std::unique_ptr<TCodec> TzovCryptoTool::GetCodec(const QString &AStartCode) {
    const QString password = GetPassword(AStartCode);
    // An empty password marks an unresolved start code; callers read the null codec as "leave the
    // data as it is".
    if (password.isEmpty())
        return nullptr;
    return std::make_unique<TCodec>(password);
}

QString TzovCryptoTool::EncryptString(const QString &ASrce, const QString &AStartCode) {
    std::unique_ptr<TCodec> codec = GetCodec(NormalizeStartCode(AStartCode));
    // With no codec the text is returned unchanged.
    return codec ? codec->EncryptString(ASrce) : ASrce;
}

QString TzovCryptoTool::DecryptString(const QString &ASrce, const QString &AStartCode) {
    std::unique_ptr<TCodec> codec = GetCodec(NormalizeStartCode(AStartCode));
    return codec ? codec->DecryptString(ASrce) : ASrce;
}

QString TzovCryptoTool::NetworkStartCode() {
    return QString::fromLatin1(TavixDeployment::network_start_code);
}

QString TzovCryptoTool::ConfigurationStartCode() {
    return QString::fromLatin1(TavixDeployment::configuration_start_code);
}
