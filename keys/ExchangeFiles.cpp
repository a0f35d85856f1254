#include "keys/ExchangeFiles.h"

#include "config/XmlDocument.h"
#include "keys/KeyFunction.h"
#include "store/ProfileStore.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string_view>
#include <system_error>

namespace keyloft {
namespace {

constexpr wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// ---- writing ----

void SetNumber(XmlDocument& doc, std::wstring_view name, int value) {
    doc.SetAttribute(name, std::to_wstring(value));
}

void AddSteps(XmlDocument& doc, const std::vector<MacroStep>& steps) {
    for (const MacroStep& s : steps) {
        doc.AddElement(L"item");
        doc.SetAttribute(L"desc", s.desc);
        SetNumber(doc, L"type", s.type);
        SetNumber(doc, L"value", s.value);
        SetNumber(doc, L"delay_time", s.delay_time);
    }
}

// Writes beside the target first so that a failed write leaves no file and
// does not destroy an older one.
bool SaveAtomically(XmlDocument& doc, const std::filesystem::path& path) {
    std::filesystem::path temp = path;
    temp += ".part";
    std::error_code ec;
    if (!doc.SaveFile(temp)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// ---- reading ----

// Reads the attributes of one file and remembers whether any of them was bad.
class FieldReader {
public:
    explicit FieldReader(XmlDocument& doc) : doc_(doc) {}

    // "Leading decimal digits, 0 when missing", with an optional minus sign as
    // the writer produces. A number that does not fit 32 bits makes the file bad.
    int Number(std::wstring_view name, long long min = INT_MIN, long long max = INT_MAX) {
        const std::wstring text = doc_.GetAttribute(name);
        std::size_t i = 0;
        bool negative = false;
        if (i < text.size() && text[i] == L'-') {
            negative = true;
            ++i;
        }
        long long v = 0;
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
            v = v * 10 + (text[i] - L'0');
            if (v > static_cast<long long>(INT_MAX) + 1) {
                ok_ = false;
                return 0;
            }
        }
        if (negative) v = -v;
        if (v < INT_MIN || v > INT_MAX || v < min || v > max) {
            ok_ = false;
            return 0;
        }
        return static_cast<int>(v);
    }

    std::wstring Text(std::wstring_view name) {
        std::wstring t = doc_.GetAttribute(name);
        if (t.size() > kMaxExchangeTextLength) {
            ok_ = false;
            return {};
        }
        return t;
    }

    bool ok() const { return ok_; }
    // Marks the file bad for a reason of the caller's (a limit passed).
    void Refuse() { ok_ = false; }

private:
    XmlDocument& doc_;
    bool ok_ = true;
};

struct FileMacro {
    MacroRecord record;  // macro_id = the id in the file
    std::vector<MacroStep> steps;
};

struct ProfileFile {
    std::vector<KeyAssignment> keys;
    std::vector<FileMacro> macros;
};

// Reads the `item` children of the current level (the cursor is inside
// `macroitems`). A macro longer than the program makes refuses the file; the
// reading stops there.
void ReadSteps(XmlDocument& doc, FieldReader& f, std::vector<MacroStep>& steps) {
    while (doc.FindElement(L"item")) {
        if (steps.size() >= static_cast<std::size_t>(kMaxImportMacroSteps)) {
            f.Refuse();
            return;
        }
        MacroStep s;
        s.desc = f.Text(L"desc");
        s.type = f.Number(L"type", 0);
        s.value = f.Number(L"value", 0);
        s.delay_time = f.Number(L"delay_time", 0);
        s.record_index = static_cast<int>(steps.size());
        steps.push_back(std::move(s));
    }
}

bool LoadChecked(XmlDocument& doc, const std::filesystem::path& path, ImportResult& result) {
    std::error_code ec;
    result.fileExists = std::filesystem::is_regular_file(path, ec);
    if (!result.fileExists) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxExchangeFileBytes) return false;
    return doc.LoadFile(path) && doc.IsWellFormed();
}

bool ReadProfileFile(const std::filesystem::path& path, const ImportLimits& limits, ProfileFile& file,
                     ImportResult& result) {
    XmlDocument doc;
    if (!LoadChecked(doc, path, result)) return false;
    if (!doc.FindElement(L"profile") || !doc.EnterElement()) return false;
    FieldReader f(doc);
    if (doc.FindElement(L"keyitems") && doc.EnterElement()) {
        while (doc.FindElement(L"item")) {
            if (file.keys.size() >= static_cast<std::size_t>(limits.MaxKeyItems())) return false;
            KeyAssignment k;
            k.fn_layer = f.Number(L"fn_layer", 0, 1);
            k.key_code = f.Number(L"key_code", 0, 255);
            k.layout_value = f.Number(L"layout_value");
            k.layout_desc = f.Text(L"layout_desc");
            k.macro_type = f.Number(L"macro_type", 0);
            k.macro_value = f.Number(L"macro_value", 0);
            k.macro_value2 = f.Number(L"macro_value2");
            k.macro_value3 = f.Number(L"macro_value3");
            k.macro_desc = f.Text(L"macro_desc");
            file.keys.push_back(std::move(k));
        }
        doc.LeaveElement();
    }
    doc.ResetPosition();
    doc.FindElement(L"profile");
    doc.EnterElement();
    while (doc.FindElement(L"macroinfo")) {
        if (file.macros.size() >= static_cast<std::size_t>(limits.MaxMacros())) return false;
        FileMacro m;
        m.record.name = f.Text(L"name");
        m.record.macro_id = f.Number(L"macro_id");
        m.record.play_times = f.Number(L"times", 0);
        m.record.delay_type = f.Number(L"type", 0);
        m.record.delay_time = f.Number(L"delaytime", 0);
        if (doc.EnterElement()) {
            if (doc.FindElement(L"macroitems") && doc.EnterElement()) {
                ReadSteps(doc, f, m.steps);
                doc.LeaveElement();
            }
            doc.LeaveElement();
        }
        if (!f.ok()) return false;
        file.macros.push_back(std::move(m));
    }
    return f.ok();
}

// Stores a macro and its steps; false when any of it could not be stored.
bool StoreMacro(ProfileStore& store, const MacroRecord& macro, std::vector<MacroStep>& steps, int& id) {
    id = store.AddMacroWithSettings(macro);
    if (id < 1) return false;
    for (MacroStep& s : steps) {
        s.record_id = 0;
        s.macro_id = id;
    }
    return store.AddMacroSteps(steps) == static_cast<int>(steps.size());
}

// The key rows an import leaves, in the order the store will hold them.
// Saving a key replaces its row, so of the items that name one key only the
// last counts; storing just that one gives the same rows (in the order of
// each key's last item) without rewriting a key thousands of times. Items the
// store ignores (key code 0) or that the import leaves out never replaced
// anything and are dropped first.
std::vector<KeyAssignment> FinalKeys(std::vector<KeyAssignment> items) {
    std::vector<KeyAssignment> kept;
    bool seen[2][256] = {};
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // The reader refused files with other layers and codes.
        if (it->fn_layer < 0 || it->fn_layer > 1 || it->key_code < 0 || it->key_code > 255) continue;
        bool& s = seen[it->fn_layer][it->key_code];
        if (s) continue;
        s = true;
        // A function with neither value only removes the key's row, and a new
        // profile has none.
        if (it->macro_value != 0 || it->macro_value2 != 0) kept.push_back(std::move(*it));
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// Whether the keys a file leaves (the last item of each key, functions with a
// value) fit what one layer of a profile can hold: 200 remapped keys and 200
// keys with macro or shortcut functions.
bool WithinLayerLimits(const std::vector<KeyAssignment>& items) {
    bool seen[2][256] = {};
    int remaps[2] = {0, 0}, longs[2] = {0, 0};
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        bool& s = seen[it->fn_layer][it->key_code];
        if (s) continue;
        s = true;
        if (it->macro_value == 0 && it->macro_value2 == 0) continue;
        if (IsRemapKind(it->macro_type)) ++remaps[it->fn_layer];
        if (IsLongKind(it->macro_type)) ++longs[it->fn_layer];
    }
    for (int layer = 0; layer < 2; ++layer)
        if (remaps[layer] > kMaxRemapKeysPerLayer || longs[layer] > kMaxLongKeysPerLayer) return false;
    return true;
}

}  // namespace

std::wstring FileTitleText(std::string_view bytes) {
    // Bytes of a strict UTF-8 sequence (no overlong forms, no surrogates, at
    // most U+10FFFF) are decoded; every other byte is taken as Latin-1, so a
    // name written by a Latin-1 system still reads as its user wrote it.
    std::wstring out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        char32_t cp = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) length = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) length = 3, cp = b & 0x0F, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) length = 4, cp = b & 0x07, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        bool valid = length > 0 && i + length <= bytes.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (valid) {
            out += static_cast<wchar_t>(cp);
            i += length;
        } else {
            out += static_cast<wchar_t>(b);
            ++i;
        }
    }
    return out;
}

bool ExportProfile(ProfileStore& store, int profileId, const std::wstring& profileName,
                   const std::filesystem::path& path) {
    if (profileId < 1) return false;
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement(L"profile");
    doc.EnterElement();
    doc.AddElement(L"profileinfo");
    doc.SetAttribute(L"name", profileName);
    doc.AddElement(L"keyitems");
    doc.EnterElement();
    std::vector<KeyAssignment> keys;
    store.LoadProfileKeyAssignments(profileId, keys);
    std::vector<int> macroIds;
    for (const KeyAssignment& k : keys) {
        doc.AddElement(L"item");
        SetNumber(doc, L"fn_layer", k.fn_layer);
        SetNumber(doc, L"key_code", k.key_code);
        SetNumber(doc, L"layout_value", k.layout_value);
        doc.SetAttribute(L"layout_desc", k.layout_desc);
        SetNumber(doc, L"macro_type", k.macro_type);
        SetNumber(doc, L"macro_value", k.macro_value);
        SetNumber(doc, L"macro_value2", k.macro_value2);
        SetNumber(doc, L"macro_value3", k.macro_value3);
        doc.SetAttribute(L"macro_desc", k.macro_desc);
        if (k.macro_type == kKindMacro) macroIds.push_back(k.macro_value);
    }
    doc.LeaveElement();
    for (int id : macroIds) {
        MacroRecord m;
        store.GetMacro(id, m);
        doc.AddElement(L"macroinfo");
        doc.SetAttribute(L"name", m.name);
        SetNumber(doc, L"macro_id", id);
        SetNumber(doc, L"times", m.play_times);
        SetNumber(doc, L"type", m.delay_type);
        SetNumber(doc, L"delaytime", m.delay_time);
        doc.EnterElement();
        doc.AddElement(L"macroitems");
        doc.EnterElement();
        std::vector<MacroStep> steps;
        store.LoadMacroSteps(id, steps);
        AddSteps(doc, steps);
        doc.LeaveElement();
        doc.LeaveElement();
    }
    return SaveAtomically(doc, path);
}

bool ExportMacro(ProfileStore& store, int macroId, const std::filesystem::path& path) {
    MacroRecord m;
    if (macroId < 1 || !store.GetMacro(macroId, m)) return false;
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement(L"macro");
    doc.EnterElement();
    doc.AddElement(L"macroinfo");
    doc.SetAttribute(L"name", m.name);
    SetNumber(doc, L"times", m.play_times);
    SetNumber(doc, L"type", m.delay_type);
    SetNumber(doc, L"delaytime", m.delay_time);
    doc.AddElement(L"macroitems");
    doc.EnterElement();
    std::vector<MacroStep> steps;
    store.LoadMacroSteps(macroId, steps);
    AddSteps(doc, steps);
    doc.LeaveElement();
    return SaveAtomically(doc, path);
}

std::wstring NameFromFileTitle(const std::filesystem::path& path) {
    // The bytes the file system holds: converting the path to a wide string
    // goes through the process locale and throws on a name it cannot convert.
    const std::wstring title = FileTitleText(path.filename().native());
    const auto dot = title.find(L'.');
    if (dot == std::wstring::npos) return {};
    return title.substr(0, dot);
}

ImportResult ImportProfile(ProfileStore& store, const std::filesystem::path& path, const ImportLimits& limits) {
    ImportResult result;
    ProfileFile file;
    if (!ReadProfileFile(path, limits, file, result) || !WithinLayerLimits(file.keys)) return result;
    result.accepted = true;
    result.profileName = NameFromFileTitle(path);

    // Everything below is one group: an import that fails half-way (or a
    // process that stops) leaves no macros without their profile and no
    // macro without its steps, and thousands of rows cost one commit.
    ProfileStore::Transaction group(store);
    if (!group.IsActive()) return result;
    std::vector<MacroRecord> existingList;
    store.LoadMacros(existingList);
    std::map<int, std::wstring> existing;  // id -> name
    for (MacroRecord& m : existingList) existing.emplace(m.macro_id, std::move(m.name));

    // file id -> id here; a later copy of the same file id wins.
    std::map<int, int> idMap;
    std::vector<std::pair<std::wstring, int>> created;
    for (FileMacro& m : file.macros) {
        const auto same = existing.find(m.record.macro_id);
        if (same != existing.end() && same->second == m.record.name) {
            idMap[m.record.macro_id] = m.record.macro_id;
            continue;
        }
        MacroRecord fresh = m.record;
        fresh.macro_id = 0;
        fresh.link_count = 0;
        int id = 0;
        if (!StoreMacro(store, fresh, m.steps, id)) return result;
        created.emplace_back(fresh.name, id);
        idMap[m.record.macro_id] = id;
    }

    ProfileRecord profile;
    profile.name = result.profileName;
    const int profileId = store.AddProfile(profile);
    if (profileId < 1) return result;
    std::vector<KeyAssignment> items;
    items.reserve(file.keys.size());
    for (KeyAssignment& k : file.keys) {
        if (k.key_code == 0) continue;
        k.key_id = 0;
        k.profile = profileId;
        if (k.macro_type == kKindMacro) {
            // A key may only play a macro the file brought along (or its
            // identical twin here); an id without one would name whatever
            // unrelated macro happens to have that id in this store.
            const auto mapped = idMap.find(k.macro_value);
            if (mapped == idMap.end()) continue;
            k.macro_value = mapped->second;
        }
        items.push_back(std::move(k));
    }
    for (const KeyAssignment& k : FinalKeys(std::move(items))) {
        if (store.SaveKeyAssignment(k) < 1) return result;
    }
    if (!group.Commit()) return result;
    result.profileId = profileId;
    result.newMacros = std::move(created);
    result.stored = true;
    return result;
}

ImportResult ImportMacro(ProfileStore& store, const std::filesystem::path& path) {
    ImportResult result;
    XmlDocument doc;
    if (!LoadChecked(doc, path, result)) return result;
    if (!doc.FindElement(L"macro") || !doc.EnterElement()) return result;
    FieldReader f(doc);
    MacroRecord m;
    if (doc.FindElement(L"macroinfo")) {
        m.play_times = f.Number(L"times", 0);
        m.delay_type = f.Number(L"type", 0);
        m.delay_time = f.Number(L"delaytime", 0);
    }
    std::vector<MacroStep> steps;
    if (doc.FindElement(L"macroitems") && doc.EnterElement()) {
        ReadSteps(doc, f, steps);
        doc.LeaveElement();
    }
    if (!f.ok()) return result;
    result.accepted = true;
    m.name = NameFromFileTitle(path);

    // The macro and its steps in one group, as for a profile.
    ProfileStore::Transaction group(store);
    if (!group.IsActive()) return result;
    int id = 0;
    if (!StoreMacro(store, m, steps, id) || !group.Commit()) return result;
    result.macroId = id;
    result.newMacros.emplace_back(m.name, id);
    result.stored = true;
    return result;
}

}  // namespace keyloft
