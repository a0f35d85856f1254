#include "update/UpdateSignature.h"

#include <cerrno>
#include <cwctype>
#include <memory>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keyloft {
namespace {

int Base64Value(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return c - L'A';
    if (c >= L'a' && c <= L'z') return c - L'a' + 26;
    if (c >= L'0' && c <= L'9') return c - L'0' + 52;
    if (c == L'+') return 62;
    if (c == L'/') return 63;
    return -1;
}

// Strict standard base64: whole groups of four, "=" only as the padding of the
// last group, and the bits that padding leaves over all zero, so one key has
// exactly one spelling.
std::optional<std::string> DecodeBase64(std::wstring_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        if (last && text[i + 3] == L'=') padding = text[i + 2] == L'=' ? 2 : 1;
        unsigned group = 0;
        for (int k = 0; k < 4; ++k) {
            int value = k >= 4 - padding ? 0 : Base64Value(text[i + k]);
            if (value < 0) return std::nullopt;
            group = (group << 6) | static_cast<unsigned>(value);
        }
        if ((padding == 1 && (group & 0xff)) || (padding == 2 && (group & 0xffff))) return std::nullopt;
        out.push_back(static_cast<char>(group >> 16));
        if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xff));
        if (padding < 1) out.push_back(static_cast<char>(group & 0xff));
    }
    return out;
}

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && std::iswspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back())) text.remove_suffix(1);
    return text;
}

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

}  // namespace

std::optional<SigningKey> ParseSigningKey(std::wstring_view base64) {
    std::optional<std::string> raw = DecodeBase64(Trim(base64));
    if (!raw || raw->size() != kSigningKeyBytes) return std::nullopt;
    SigningKey key;
    for (std::size_t i = 0; i < kSigningKeyBytes; ++i) key.bytes[i] = static_cast<unsigned char>((*raw)[i]);
    return key;
}

bool VerifySignature(std::string_view data, std::string_view signature, const SigningKey& key) {
    if (signature.size() != kSignatureBytes) return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.bytes.data(), key.bytes.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    // Ed25519 hashes the message itself: no digest is named, and the data goes
    // in whole (one-shot), not in updates.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

bool VerifyFileSignature(const std::string& path, std::string_view signature, const SigningKey& key) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    // The archive can be hundreds of megabytes and Ed25519 wants it in one
    // piece: map it rather than read it into memory.
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        close(fd);
        return VerifySignature({}, signature, key);
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return false;
    bool ok = VerifySignature(std::string_view(static_cast<const char*>(map), size), signature, key);
    munmap(map, size);
    return ok;
}

}  // namespace keyloft
