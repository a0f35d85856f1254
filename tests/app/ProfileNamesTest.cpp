/*
 * Checks the name helpers on plain strings, with no store involved. They decide how a stored
 * default-style name is shown in the UI language, which number a new default name takes, and which
 * names are refused.
 */
#include <gtest/gtest.h>

#include "app/ProfileNames.h"

namespace keyloft {
namespace {

// Names built from the base word and a number are rewritten to the UI's base word, keeping the
// number. Names in other languages, names that are already right and a user's own names are
// returned as stored.
TEST(ProfileNames, StoredDefaultNamesAreShownInTheUiLanguage) {
    struct Case {
        const wchar_t* stored;
        int language;
        const wchar_t* base;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Profile 2", 1034, L"Perfil", L"Perfil 2"},   // English name, Spanish UI
        {L"Perfil 3", 1033, L"Profile", L"Profile 3"},  // Spanish name, English UI
        {L"Perfil", 1033, L"Profile", L"Profile"},      // the bare word
        {L"Profile 2", 1033, L"Profile", L"Profile 2"}, // already right
        {L"Gaming", 1034, L"Perfil", L"Gaming"},        // a user's own name
        {L"Perfil 2", 2052, L"\u914d\u7f6e", L"Perfil 2"},  // no relabelling in Chinese
        {L"Perfil 1", 1031, L"Profil", L"Perfil 1"},
        {L"Per", 1033, L"Profile", L"Per"},             // shorter than any prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayProfileName(c.stored, c.language, c.base), c.shown) << c.stored << " in " << c.language;
}

// Numbering starts at 1 and takes the lowest gap. With 1 to 200 all taken the result is 201, so no
// ceiling applies at this level.
TEST(ProfileNames, NewProfilesTakeTheFirstFreeNumber) {
    EXPECT_EQ(NextProfileName({}, L"Profile"), L"Profile 1");
    EXPECT_EQ(NextProfileName({L"Profile 1", L"Profile 3"}, L"Profile"), L"Profile 2");
    // Exact comparison: other spellings do not take a number.
    EXPECT_EQ(NextProfileName({L"profile 1", L"Profile 1 "}, L"Profile"), L"Profile 1");
    std::vector<std::wstring> full;
    for (int n = 1; n <= 200; ++n) full.push_back(L"P " + std::to_wstring(n));
    EXPECT_EQ(NextProfileName(full, L"P"), L"P 201");
    EXPECT_EQ(DefaultProfileNames(L"\u914d\u7f6e"),
              (std::vector<std::wstring>{L"\u914d\u7f6e 1", L"\u914d\u7f6e 2", L"\u914d\u7f6e 3"}));
}

// Refusal ignores case, and a blocked word also counts inside a longer name. The empty string is
// refused, but a single space is not.
TEST(ProfileNames, BlockedWordsAndEmptyNamesAreRefusedInAnyCase) {
    for (const wchar_t* refused : {L"", L"sb", L"SB", L"My sBox", L"GCD team", L"\u4e2d\u56fd\u961f", L"\u7b14\u8bb0"})
        EXPECT_TRUE(IsRefusedName(refused)) << refused;
    for (const wchar_t* fine : {L"Profile 1", L"s b", L"Gaming", L"\u914d\u7f6e 2", L" "})
        EXPECT_FALSE(IsRefusedName(fine)) << fine;
}

}  // namespace
}  // namespace keyloft
