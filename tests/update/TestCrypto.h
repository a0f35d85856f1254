// Keys and certificates made afresh by the update tests with OpenSSL: a
// self-signed certificate for the local https server, and an Ed25519 key pair
// that signs archives the way the update server's owner would.
//
// Any thread. Failures are results: false, or an empty key text / signature.
#pragma once

#include <string>

#include <openssl/types.h>

namespace keyloft::test {

// Writes a P-256 key and a self-signed certificate for 127.0.0.1 (valid for a
// day, usable as its own authority) as PEM files.
bool MakeSelfSignedCertificate(const std::string& certificatePath, const std::string& keyPath);

class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    bool Valid() const { return key_ != nullptr; }
    // The 32 raw public-key bytes in base64, as config.xml names the key.
    std::string PublicKeyBase64() const;
    // The raw 64-byte signature of `data`.
    std::string Sign(const std::string& data) const;

private:
    EVP_PKEY* key_ = nullptr;
};

std::string Base64(const std::string& bytes);

}  // namespace keyloft::test
