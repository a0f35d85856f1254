// Checks that a downloaded update archive comes from the holder of the update
// signing key that config.xml names: an Ed25519 signature over the archive's
// bytes, made with the matching private key, verified with OpenSSL.
//
// Formats:
// - the key: the 32 raw bytes of the Ed25519 public key in standard base64
//   (44 characters ending in one "="); white space around it is ignored,
//   anything else that is not exactly that is no key;
// - the signature: the raw 64 bytes, served beside the archive under the
//   archive's address with ".sig" appended (what `openssl pkeyutl -sign
//   -rawin` writes for an Ed25519 key).
//
// Pure functions, any thread. Failures are results (an empty optional, false);
// nothing throws.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keyloft {

inline constexpr std::size_t kSigningKeyBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;

struct SigningKey {
    std::array<unsigned char, kSigningKeyBytes> bytes{};
};

// The key of config.xml's text; nullopt unless it is base64 of exactly 32 bytes.
std::optional<SigningKey> ParseSigningKey(std::wstring_view base64);

// True when `signature` (64 raw bytes) is the key's signature of `data`.
bool VerifySignature(std::string_view data, std::string_view signature, const SigningKey& key);

// The same over the contents of the file at `path` (UTF-8); false when it
// cannot be read.
bool VerifyFileSignature(const std::string& path, std::string_view signature, const SigningKey& key);

}  // namespace keyloft
