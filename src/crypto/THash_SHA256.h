// SHA-256 digests of answer files, shown on receipts and listed in download manifests.
#pragma once

#include <QByteArray>

class THash_SHA256 {
public:
    // 64 lower-case hex digits; OpenSSL's digest, several times faster than a portable one on large files.
    static QByteArray Hex(const QByteArray &AData);
};
