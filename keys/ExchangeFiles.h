// The profile and macro exchange files: export to and import from a path.
//
// A profile file holds a profile's key assignments and every macro its keys
// play; a macro file holds one macro and its steps. Both are UTF-8 XML with the
// declaration line, CR LF line ends and one element per line, attributes in a
// fixed order. Imports only ever add: a new profile, new macros; nothing that
// exists is changed. A file is read and checked completely before anything is
// stored, so a bad file (not well-formed, wrong root, numbers that do not fit,
// values out of range, oversized, or holding more than the program itself
// could have made: see the limits below) imports nothing, and what a good file brings
// is stored in one store transaction: all of it, or (when the store refuses a
// write, or the process stops) none of it. Exports write a temporary
// file beside the target and rename it, so a failed export leaves no file and
// keeps an older one intact. UI thread (the store serialises itself).
#pragma once

#include "keys/KeyFunction.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keyloft {

class ProfileStore;

// Files larger than this are refused before they are read: the XML reader
// holds about ten bytes per byte of file, and the largest file the program
// writes (two layers of macro keys, each macro at the recorder's limit) is
// about 2 MiB.
inline constexpr std::uintmax_t kMaxExchangeFileBytes = 4u << 20;
// Longest text attribute (names, labels, captions) an import accepts.
inline constexpr std::size_t kMaxExchangeTextLength = 4096;
// Steps of one macro: the recorder stops at 80 actions, and every step the
// program makes is an action (editing only moves and deletes steps).
inline constexpr int kMaxImportMacroSteps = 80;
// Keys a layout can hold: keys are named by one byte.
inline constexpr int kKeyCodeSpace = 256;

// What a profile import may hold, from the keys of the selected model's
// layout: as many key items as two layers of it have keys, and as many macros
// as those keys can play (at most kMaxLongKeysPerLayer a layer, the limit of
// macro and shortcut keys). A layer also holds at most kMaxRemapKeysPerLayer
// remapped keys.
struct ImportLimits {
    int layoutKeys = kKeyCodeSpace;
    int MaxKeyItems() const { return 2 * layoutKeys; }
    int MaxMacros() const { return 2 * (layoutKeys < kMaxLongKeysPerLayer ? layoutKeys : kMaxLongKeysPerLayer); }
};

bool ExportProfile(ProfileStore& store, int profileId, const std::wstring& profileName,
                   const std::filesystem::path& path);
bool ExportMacro(ProfileStore& store, int macroId, const std::filesystem::path& path);

// The name an imported profile or macro gets: the file title cut before its
// first "."; empty when the title has none. A file name is bytes: what is not
// UTF-8 in it is read as Latin-1, so every name gives a text.
std::wstring NameFromFileTitle(const std::filesystem::path& path);
// The text of a file name's bytes as NameFromFileTitle reads them.
std::wstring FileTitleText(std::string_view bytes);

struct ImportResult {
    bool fileExists = false;  // false: the operation reports false (as a cancel)
    bool accepted = false;    // the file was well-formed and of the right kind
    bool stored = false;      // what it brings was stored; false: nothing of it was
    int profileId = 0;        // ImportProfile: the new profile (0 when nothing was stored)
    int macroId = 0;          // ImportMacro: the new macro (0 when nothing was stored)
    // Macros created, in file order: (name, new id), for the macro list.
    std::vector<std::pair<std::wstring, int>> newMacros;
    std::wstring profileName;  // the name given to the new profile
};

ImportResult ImportProfile(ProfileStore& store, const std::filesystem::path& path,
                           const ImportLimits& limits = ImportLimits());
ImportResult ImportMacro(ProfileStore& store, const std::filesystem::path& path);

}  // namespace keyloft
