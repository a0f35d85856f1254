// Names of profiles (and macros): the default names in the UI language, how stored
// default names are shown in another language, the name a new profile gets, and
// the words a name may not contain.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

namespace keyloft {

// The most profiles the list keeps.
inline constexpr int kMaxProfiles = 200;

// "<base> 1", "<base> 2", "<base> 3": the profiles of a first start, with `base` the
// UI language's word for a profile.
std::vector<std::wstring> DefaultProfileNames(const std::wstring& base);

// The name shown for a stored profile name in UI language `languageId`: a default
// name stored in another language is shown with `base` in place of its prefix;
// everything else as stored.
std::wstring DisplayProfileName(const std::wstring& stored, int languageId, const std::wstring& base);

// The first of "<base> 1", "<base> 2", ... (up to 1000) that no entry of `taken`
// equals exactly.
std::wstring NextProfileName(const std::vector<std::wstring>& taken, const std::wstring& base);

// True when the name is empty or its lower-case form contains a blocked word.
bool IsRefusedName(const std::wstring& name);

}  // namespace keyloft
