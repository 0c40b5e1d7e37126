// SHA-256 digests of answer files, shown on receipts and listed in download manifests.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class THash_SHA256 {
public:
    // 64 lower-case hex digits; OpenSSL's digest, several times faster than a portable one on large files.
    static QByteArray Hex(const QByteArray &AData);

    // A digest taken piece by piece, for bytes that are never all in one place (a file written as it is
    // decoded) or that would have to be joined first.
    THash_SHA256();
    ~THash_SHA256();
    THash_SHA256(const THash_SHA256 &) = delete;
    THash_SHA256 &operator=(const THash_SHA256 &) = delete;
    void Add(QByteArrayView ABytes);
    // The digest of everything added, as Hex gives it; empty when the digest failed. Ends the digest.
    QByteArray HexResult();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
