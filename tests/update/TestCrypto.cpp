/*
 * Creates test key material with OpenSSL: a self-signed P-256 certificate and key written as PEM
 * files, and an Ed25519 key that signs data and reports its public key in base64. Each OpenSSL
 * object is owned by a unique_ptr with a stateless deleter or, for the signing key, by its class.
 * Every step that fails ends in false or an empty string, never an exception.
 */
#include "TestCrypto.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace keyloft::test {
namespace {

// The free function is a template argument, so the deleter holds no state and each pointer stays
// one pointer wide.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;

bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are both the certificate itself; the "hash" subject key identifier is
    // computed from its public key, so that key must be set before this runs.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

bool WritePem(const std::string& path, auto write) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = write(f) == 1;
    // fclose flushes the buffered PEM text, so a failed close counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool MakeSelfSignedCertificate(const std::string& certificatePath, const std::string& keyPath) {
    PkeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr cert(X509_new());
    if (!key || !cert) return false;
    // Version numbers start at zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting a minute in the past keeps a certificate used right away inside its validity window
    // despite small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer is the subject's own name, which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash"))
        return false;
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return false;
    return WritePem(certificatePath, [&](FILE* f) { return PEM_write_X509(f, cert.get()); }) &&
           WritePem(keyPath, [&](FILE* f) {
               // No cipher or passphrase, so the key is written unencrypted.
               return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
           });
}

TestSigningKey::TestSigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // If any step fails, key_ stays null, and Valid(), PublicKeyBase64() and Sign() report it.
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1) EVP_PKEY_keygen(ctx, &key_);
    EVP_PKEY_CTX_free(ctx);
}

TestSigningKey::~TestSigningKey() { EVP_PKEY_free(key_); }

std::string TestSigningKey::PublicKeyBase64() const {
    if (!key_) return {};
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key_, raw, &length) != 1) return {};
    return Base64(std::string(reinterpret_cast<char*>(raw), length));
}

std::string TestSigningKey::Sign(const std::string& data) const {
    if (!key_) return {};
    MdCtxPtr ctx(EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t length = sizeof signature;
    // Ed25519 takes no separate digest, so both the digest and the engine are null and the
    // one-shot EVP_DigestSign is used.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return {};
    return std::string(reinterpret_cast<char*>(signature), length);
}

std::string Base64(const std::string& bytes) {
    // EVP_EncodeBlock writes four characters per started group of three bytes plus a terminating
    // NUL; 32 bytes give 4 * 11 + 1 = 45, and n = 44 trims the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

}  // namespace keyloft::test
