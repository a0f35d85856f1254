// The signing key's text (pure: the program reads it without the TLS library).
#include <cwctype>

#include "update/UpdateSignature.h"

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

}  // namespace

std::optional<SigningKey> ParseSigningKey(std::wstring_view base64) {
    std::optional<std::string> raw = DecodeBase64(Trim(base64));
    if (!raw || raw->size() != kSigningKeyBytes) return std::nullopt;
    SigningKey key;
    for (std::size_t i = 0; i < kSigningKeyBytes; ++i) key.bytes[i] = static_cast<unsigned char>((*raw)[i]);
    return key;
}

}  // namespace keyloft
