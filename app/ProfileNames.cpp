#include "app/ProfileNames.h"

#include <cwctype>

namespace keyloft {
namespace {

struct Relabel {
    int languageId;
    const wchar_t* prefix;
    std::size_t length;
};

// Checked in order; the first row of a language whose prefix the name starts with
// decides. The rows are those of the stored names the program has written in its
// languages over time, and are kept as they are because stored files rely on them.
const Relabel kRelabel[] = {
    {1034, L"Profile", 7}, {1034, L"Perfil", 6},
    {1033, L"P erfil", 7}, {1033, L"Perfil", 6},
    {1046, L"P erfil", 7}, {1046, L"Perfile", 7},
};

// Lower-case substrings that make a name unusable.
const wchar_t* const kBlocked[] = {
    L"\u4e2d\u56fd",  // the country's name
    L"\u515a",        // the party
    L"gcd",
    L"\u50bb", L"\u7b14", L"\u903c",  // insults
    L"sb",
};

std::wstring Lower(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    // towlower depends on the C locale; the ASCII letters must fold in any locale.
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

}  // namespace

std::vector<std::wstring> DefaultProfileNames(const std::wstring& base) {
    return {base + L" 1", base + L" 2", base + L" 3"};
}

std::wstring DisplayProfileName(const std::wstring& stored, int languageId, const std::wstring& base) {
    for (const Relabel& r : kRelabel) {
        if (r.languageId != languageId) continue;
        if (stored.compare(0, r.length, r.prefix) == 0 && stored.size() >= r.length) return base + stored.substr(r.length);
    }
    return stored;
}

std::wstring NextProfileName(const std::vector<std::wstring>& taken, const std::wstring& base) {
    std::wstring name;
    for (int n = 1; n <= 1000; ++n) {
        name = base + L" " + std::to_wstring(n);
        bool used = false;
        for (const std::wstring& t : taken)
            if (t == name) {
                used = true;
                break;
            }
        if (!used) break;
    }
    return name;
}

bool IsRefusedName(const std::wstring& name) {
    if (name.empty()) return true;
    const std::wstring lower = Lower(name);
    for (const wchar_t* word : kBlocked)
        if (lower.find(word) != std::wstring::npos) return true;
    return false;
}

}  // namespace keyloft
