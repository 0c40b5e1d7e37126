#include "TServiceCertificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Deleter calling the matching OpenSSL free function, so each early return in Ensure releases
// whatever was built.
template <typename T, void (*F)(T *)> struct TFree {
    void operator()(T *P) const { F(P); }
};
using TKeyPtr = std::unique_ptr<EVP_PKEY, TFree<EVP_PKEY, EVP_PKEY_free>>;
using TCertPtr = std::unique_ptr<X509, TFree<X509, X509_free>>;
using TBioPtr = std::unique_ptr<BIO, TFree<BIO, BIO_free_all>>;
using TExtPtr = std::unique_ptr<X509_EXTENSION, TFree<X509_EXTENSION, X509_EXTENSION_free>>;

// The translation context of this file's texts.
struct TServiceCertificateText {
    Q_DECLARE_TR_FUNCTIONS(TServiceCertificate)
};

// The certificate is passed as both issuer and subject because it signs itself; false comes back
// when OpenSSL cannot parse AValue or cannot add the extension.
bool AddExtension(X509 *ACert, int ANid, const char *AValue) {
    X509V3_CTX Ctx;
    X509V3_set_ctx_nodb(&Ctx);
    X509V3_set_ctx(&Ctx, ACert, ACert, nullptr, nullptr, 0);
    TExtPtr Ext(X509V3_EXT_conf_nid(nullptr, &Ctx, ANid, AValue));
    return Ext && X509_add_ext(ACert, Ext.get(), -1) == 1;
}

// Copies the BIO's buffer into a QByteArray, since the data pointer belongs to the BIO and goes
// away with it.
QByteArray BioBytes(BIO *ABio) {
    char *Data = nullptr;
    const long Len = BIO_get_mem_data(ABio, &Data);
    return Len > 0 ? QByteArray(Data, int(Len)) : QByteArray();
}

// Creates the parent folder first; a private file is limited to owner read and write, and a short
// write or failed commit returns false.
bool WriteAtomically(const QString &APath, const QByteArray &ABytes, bool APrivate) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QSaveFile File(APath);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    if (APrivate)
        File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return File.write(ABytes) == ABytes.size() && File.commit();
}

} // namespace

// Two existing files are accepted without checking their content; if only one exists, both are
// made anew and the survivor is overwritten.
bool TServiceCertificate::Ensure(const QString &ACertPath, const QString &AKeyPath, QString &AError) {
    if (QFileInfo::exists(ACertPath) && QFileInfo::exists(AKeyPath))
        return true;

    TKeyPtr Key(EVP_EC_gen("P-256"));
    if (!Key) {
        AError = TServiceCertificateText::tr("Cannot make a key for the certificate.");
        return false;
    }
    TCertPtr Cert(X509_new());
    if (!Cert) {
        AError = TServiceCertificateText::tr("Cannot make the certificate.");
        return false;
    }
    // The value 2 stands for X.509 version 3, needed for the extensions added below.
    X509_set_version(Cert.get(), 2);
    unsigned char Serial[16];
    // A random 16-byte serial with its top bit cleared, so the encoded integer stays positive.
    RAND_bytes(Serial, sizeof(Serial));
    Serial[0] &= 0x7f;
    BIGNUM *SerialBN = BN_bin2bn(Serial, sizeof(Serial), nullptr);
    BN_to_ASN1_INTEGER(SerialBN, X509_get_serialNumber(Cert.get()));
    BN_free(SerialBN);
    // Valid from one day in the past, so a clock slightly behind still accepts it, until about ten
    // years ahead.
    X509_gmtime_adj(X509_getm_notBefore(Cert.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(Cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(Cert.get(), Key.get());
    X509_NAME *Name = X509_get_subject_name(Cert.get());
    X509_NAME_add_entry_by_txt(Name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Tavix local service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equals subject, which makes the certificate self-signed.
    X509_set_issuer_name(Cert.get(), Name);
    const bool ExtOk = AddExtension(Cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost,IP:::1") &&
                       AddExtension(Cert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
                       AddExtension(Cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
                       AddExtension(Cert.get(), NID_ext_key_usage, "serverAuth");
    if (!ExtOk || X509_sign(Cert.get(), Key.get(), EVP_sha256()) <= 0) {
        AError = TServiceCertificateText::tr("Cannot sign the certificate.");
        return false;
    }

    TBioPtr KeyBio(BIO_new(BIO_s_mem()));
    TBioPtr CertBio(BIO_new(BIO_s_mem()));
    // Both PEM forms are built in memory before any file is written, so an encoding failure leaves
    // the disk unchanged.
    if (!KeyBio || !CertBio ||
        PEM_write_bio_PrivateKey(KeyBio.get(), Key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_X509(CertBio.get(), Cert.get()) != 1) {
        AError = TServiceCertificateText::tr("Cannot encode the certificate.");
        return false;
    }
    // The key first: a certificate without its key would be kept and useless on the next start.
    if (!WriteAtomically(AKeyPath, BioBytes(KeyBio.get()), true)) {
        AError = TServiceCertificateText::tr("Cannot write the key file %1.").arg(AKeyPath);
        return false;
    }
    if (!WriteAtomically(ACertPath, BioBytes(CertBio.get()), false)) {
        AError = TServiceCertificateText::tr("Cannot write the certificate file %1.").arg(ACertPath);
        return false;
    }
    return true;
}
