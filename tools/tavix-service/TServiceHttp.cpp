/*
 * Implements the shared HTTP helpers and header lookups for requests and responses. Refusals,
 * bytes and JSON each set a status and a body through SetText or SetBytes, which clear the other
 * body so only one is in effect. Header names are compared without regard to case, and SetHeader
 * replaces a header of the same name rather than adding another.
 */
#include "TServiceHttp.h"

#include "crypto/TzovCryptoStreamTool.h"

#include <cctype>
#include <cstring>

void TServiceHttp::Refuse(TServiceResponse &ARes, int AStatus, const QString &AReason) {
    ARes.Status = AStatus;
    // Header values must stay on one line, and short: handlers quote only prefixes of what clients send, and
    // this cap holds should one forget.
    constexpr qsizetype MaxReason = 300;
    // A 400-character reason becomes its first 300 characters plus "...", so the header holds at
    // most 303.
    QString OneLine = AReason.size() > MaxReason ? AReason.left(MaxReason) + QStringLiteral("...") : AReason;
    OneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    ARes.SetHeader(ReasonHeader, OneLine.toStdString());
    ARes.SetText((OneLine + QLatin1Char('\n')).toStdString(), "text/plain; charset=utf-8");
}

void TServiceHttp::SendBytes(TServiceResponse &ARes, const QByteArray &ABytes, const char *AContentType) {
    ARes.Status = 200;
    ARes.SetBytes(ABytes, AContentType);
}

void TServiceHttp::SendJSON(TServiceResponse &ARes, int AStatus, const QByteArray &AJSON) {
    ARes.Status = AStatus;
    ARes.SetText(AJSON.toStdString(), "application/json");
}

bool TServiceHttp::DecryptBody(TServiceRequest &AReq, const QString &AStartCode) {
    // When decryption fails, BodyDecrypted stays false and the next caller tries again on the
    // unchanged body.
    if (!AReq.BodyDecrypted)
        AReq.BodyDecrypted = TzovCryptoStreamTool::DecryptInPlace(AReq.Body, AStartCode);
    return AReq.BodyDecrypted;
}

QMap<QString, QString> TServiceHttp::ParseForm(const QByteArray &ABody) {
    QMap<QString, QString> Result;
    // Empty pairs, as in "a=1&&b=2" or after a trailing '&', are skipped.
    for (const QByteArray &Pair : ABody.split('&')) {
        if (Pair.isEmpty())
            continue;
        const int Eq = Pair.indexOf('=');
        QByteArray Name = Eq < 0 ? Pair : Pair.left(Eq);
        QByteArray Value = Eq < 0 ? QByteArray() : Pair.mid(Eq + 1);
        // '+' becomes a blank before percent-decoding, so "%2B" still yields a literal '+'.
        Name.replace('+', ' ');
        Value.replace('+', ' ');
        Result.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(Name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(Value)));
    }
    return Result;
}

bool TServiceHttp::BasicUser(const TServiceRequest &AReq, QString &AUser) {
    AUser.clear();
    if (!AReq.HasHeader("Authorization"))
        return false;
    const QByteArray Value = QByteArray::fromStdString(AReq.Header("Authorization")).trimmed();
    // Only the spellings "Basic " and "basic " are accepted; mid(6) drops those six characters.
    if (!Value.startsWith("Basic ") && !Value.startsWith("basic "))
        return false;
    const auto Decoded =
        QByteArray::fromBase64Encoding(Value.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!Decoded)
        return false;
    const int Colon = Decoded.decoded.indexOf(':');
    // Only the text before the first ':' is kept, and the password is not read: "alice:secret"
    // gives "alice", and text without a colon is all user name.
    AUser = QString::fromUtf8(Colon < 0 ? Decoded.decoded : Decoded.decoded.left(Colon));
    return true;
}

QString TServiceHttp::PathValue(const TServiceRequest &AReq, int AIndex) {
    // A negative index or one past Matches gives an empty string instead of failing.
    if (AIndex < 0 || size_t(AIndex) >= AReq.Matches.size())
        return QString();
    return QString::fromUtf8(
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(AReq.Matches[size_t(AIndex)])));
}

namespace {
bool SameName(const std::string &AOne, const char *ATwo) {
    // Lengths must match first; tolower then compares byte by byte, so only ASCII letters match
    // regardless of case.
    const size_t Length = std::strlen(ATwo);
    if (AOne.size() != Length)
        return false;
    for (size_t i = 0; i < Length; ++i)
        if (std::tolower((unsigned char)AOne[i]) != std::tolower((unsigned char)ATwo[i]))
            return false;
    return true;
}
} // namespace

bool TServiceRequest::HasHeader(const char *AName) const {
    for (const auto &Header : Headers)
        if (SameName(Header.first, AName))
            return true;
    return false;
}

std::string TServiceRequest::Header(const char *AName) const {
    for (const auto &Header : Headers)
        if (SameName(Header.first, AName))
            return Header.second;
    return std::string();
}

void TServiceResponse::SetHeader(const std::string &AName, const std::string &AValue) {
    // An existing header with this name in any case gets the new value and keeps its own spelling;
    // a new header is appended only when there is none.
    for (auto &Header : Headers)
        if (SameName(Header.first, AName.c_str())) {
            Header.second = AValue;
            return;
        }
    Headers.emplace_back(AName, AValue);
}

bool TServiceResponse::HasHeader(const char *AName) const {
    for (const auto &Header : Headers)
        if (SameName(Header.first, AName))
            return true;
    return false;
}

void TServiceResponse::SetText(std::string AText, std::string AContentType) {
    Text = std::move(AText);
    Bytes = QByteArray();
    UseBytes = false;
    ContentType = std::move(AContentType);
}

void TServiceResponse::SetBytes(const QByteArray &ABytes, std::string AContentType) {
    Bytes = ABytes;
    Text.clear();
    UseBytes = true;
    ContentType = std::move(AContentType);
}
