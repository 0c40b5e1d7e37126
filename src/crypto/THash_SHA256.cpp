#include "THash_SHA256.h"

#include <openssl/evp.h>

QByteArray THash_SHA256::Hex(const QByteArray &AData) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(AData.constData(), size_t(AData.size()), digest, &len, EVP_sha256(), nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digest), int(len)).toHex();
}
