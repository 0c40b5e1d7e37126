/*
 * SHA-256 as lower-case hex through OpenSSL, either in one call or piece by piece through a
 * context that TState owns and frees.
 */
#include "THash_SHA256.h"

#include <openssl/evp.h>

QByteArray THash_SHA256::Hex(const QByteArray &AData) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(AData.constData(), size_t(AData.size()), digest, &len, EVP_sha256(), nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digest), int(len)).toHex();
}

struct THash_SHA256::TState {
    EVP_MD_CTX *Context = EVP_MD_CTX_new();
    // Good is false when the context could not be made or set up; Add then does nothing and
    // HexResult returns empty.
    bool Good = Context && EVP_DigestInit_ex(Context, EVP_sha256(), nullptr) == 1;
    ~TState() { EVP_MD_CTX_free(Context); }
};

THash_SHA256::THash_SHA256() : FState(std::make_unique<TState>()) {}

THash_SHA256::~THash_SHA256() = default;

void THash_SHA256::Add(QByteArrayView ABytes) {
    if (FState->Good && !ABytes.isEmpty())
        FState->Good = EVP_DigestUpdate(FState->Context, ABytes.data(), size_t(ABytes.size())) == 1;
}

QByteArray THash_SHA256::HexResult() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!FState->Good || EVP_DigestFinal_ex(FState->Context, digest, &len) != 1)
        return QByteArray();
    // The context is finished, so a second call returns empty rather than a digest.
    FState->Good = false;
    return QByteArray(reinterpret_cast<const char *>(digest), int(len)).toHex();
}
