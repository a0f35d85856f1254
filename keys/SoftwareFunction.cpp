#include "keys/SoftwareFunction.h"

#include "base/WideString.h"
#include "keys/KeyFunction.h"
#include "keys/MacroPage.h"
#include "store/ProfileStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>
#include <string_view>

namespace keyloft {
namespace {

bool IsAsciiAlpha(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring Lower(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

// The scheme of "scheme:rest", or empty when the text has none. "host:8080"
// is a host with its port, not the scheme "host".
std::wstring SchemeOf(std::wstring_view text) {
    if (text.empty() || !IsAsciiAlpha(text[0])) return {};
    std::size_t i = 1;
    while (i < text.size() && (IsAsciiAlpha(text[i]) || IsAsciiDigit(text[i]) || text[i] == L'+' ||
                               text[i] == L'-' || text[i] == L'.'))
        ++i;
    if (i >= text.size() || text[i] != L':') return {};
    if (i + 1 < text.size() && IsAsciiDigit(text[i + 1])) return {};
    return Lower(text.substr(0, i));
}

// A host name, IPv4 or bracketed IPv6 address, with an optional ":port".
// Letters beyond ASCII are allowed for international names.
bool IsHostAndPort(std::wstring_view authority) {
    const std::size_t at = authority.rfind(L'@');
    if (at != std::wstring_view::npos) authority.remove_prefix(at + 1);  // user information
    std::wstring_view host = authority;
    std::wstring_view port;
    if (!host.empty() && host[0] == L'[') {
        const std::size_t close = host.find(L']');
        if (close == std::wstring_view::npos || close == 1) return false;
        for (wchar_t c : host.substr(1, close - 1))
            if (!(IsAsciiDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F') || c == L':' || c == L'.'))
                return false;
        port = host.substr(close + 1);
        if (!port.empty() && port[0] != L':') return false;
        if (!port.empty()) port.remove_prefix(1);
    } else {
        const std::size_t colon = host.find(L':');
        if (colon != std::wstring_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == L'.' || host.front() == L'-' || host.find(L"..") != std::wstring_view::npos)
            return false;
        for (wchar_t c : host)
            if (!(IsAsciiAlpha(c) || IsAsciiDigit(c) || c == L'.' || c == L'-' || c > 0x7F)) return false;
    }
    for (wchar_t c : port)
        if (!IsAsciiDigit(c)) return false;
    return port.size() <= 5;
}

// What follows "//" of an address: its host part must be a host.
bool HasHostAfterSlashes(std::wstring_view rest) {
    if (!rest.starts_with(L"//")) return false;
    rest.remove_prefix(2);
    return IsHostAndPort(rest.substr(0, rest.find_first_of(L"/?#")));
}

}  // namespace

std::wstring WebPageAddress(const std::wstring& raw) {
    std::wstring_view text(raw);
    while (!text.empty() && std::iswspace(text.front())) text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back())) text.remove_suffix(1);
    if (text.empty()) return {};
    // The address reaches the desktop as one argument: nothing in it may look
    // like a separate word or a control sequence.
    for (wchar_t c : text)
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || std::iswspace(c)) return {};

    const std::wstring scheme = SchemeOf(text);
    if (!scheme.empty()) {
        const std::wstring_view rest = text.substr(scheme.size() + 1);
        if (scheme == L"http" || scheme == L"https")
            return HasHostAfterSlashes(rest) ? scheme + L":" + std::wstring(rest) : std::wstring();
        if (scheme == L"mailto") return rest.empty() ? std::wstring() : L"mailto:" + std::wstring(rest);
        return {};  // file:, smb:, javascript: and every scheme of some other program
    }
    // A bare address: the web server's usual "www." unless it names one already.
    std::wstring address(text);
    if (Lower(address).find(L"www.") == std::wstring::npos) address = L"www." + address;
    address = L"http://" + address;
    return HasHostAfterSlashes(std::wstring_view(address).substr(5)) ? address : std::wstring();
}

bool IsStartableProgram(const std::wstring& path) {
    if (path.empty() || path[0] != L'/') return false;
    const std::string file = WideToUtf8(path);
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

bool RunKeySoftwareFunction(ProfileStore& store, int id, SoftwareFunctionHost& host) {
    std::wstring text, param;
    int type = 0;
    if (!store.GetKeyOtherData(id, text, param, type)) return false;
    switch (type) {
        case kKindProgram:
            if (param.empty()) return false;
            if (!IsStartableProgram(param)) {
                host.ShowRefusal(kTextProgramRefusedTitle, kTextProgramRefused);
                return false;
            }
            return host.StartProgram(param);
        case kKindWebPage: {
            if (text.empty()) return false;
            const std::wstring address = WebPageAddress(text);
            if (address.empty()) {
                host.ShowRefusal(kTextWebPageRefusedTitle, kTextWebPageRefused);
                return false;
            }
            return host.OpenWebAddress(address);
        }
        case kKindText:
            return !text.empty() && host.PasteText(text);
        case kKindProfileSwitch: {
            const int profile = LeadingNumber(param);
            std::vector<ProfileRecord> profiles;
            store.LoadProfiles(profiles);
            for (const ProfileRecord& p : profiles) {
                if (p.profile == profile && profile > 0) {
                    host.SwitchProfile(profile);
                    return true;
                }
            }
            return false;  // switching to a profile that does not exist would show nothing
        }
        default:
            return false;
    }
}

}  // namespace keyloft
