// Imports never throw and never leave half an import behind: file names in any
// encoding, a store that refuses a write half-way, a process stopped half-way,
// and big hostile files that must still import quickly.
#include "keys/ExchangeFiles.h"

#include "KeysTestSupport.h"
#include "keys/KeyFunction.h"
#include "tests/keys/StoreCounts.h"
#include "store/WalCommits.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

namespace keyloft {
namespace {

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string StepItems(int steps) {
    std::string out;
    for (int i = 0; i < steps; ++i)
        out += "<item desc=\"K" + std::to_string(i) + "\" type=\"" + std::to_string(2 + i % 2) + "\" value=\"" +
               std::to_string(65 + i % 26) + "\" delay_time=\"" + std::to_string(i % 50) + "\"/>\r\n";
    return out;
}

std::string MacroFile(int steps) {
    return kDeclaration + "<macro>\r\n<macroinfo name=\"m\" times=\"2\" type=\"1\" delaytime=\"0\"/>\r\n" +
           "<macroitems>\r\n" + StepItems(steps) + "</macroitems>\r\n</macro>\r\n";
}

// `macros` macros with file ids 1.. and `steps` steps each; one key per macro
// (layer 0, key codes from 4) plus `plainKeys` keys with a key function.
std::string ProfileFile(int macros, int steps, int plainKeys) {
    std::string out = kDeclaration + "<profile>\r\n<profileinfo name=\"x\"/>\r\n<keyitems>\r\n";
    for (int m = 1; m <= macros; ++m)
        out += "<item fn_layer=\"0\" key_code=\"" + std::to_string(3 + m) + "\" layout_value=\"0\" layout_desc=\"\" "
               "macro_type=\"3\" macro_value=\"" + std::to_string(m) + "\" macro_value2=\"0\" macro_value3=\"0\" "
               "macro_desc=\"M" + std::to_string(m) + "\"/>\r\n";
    for (int k = 0; k < plainKeys; ++k)
        out += "<item fn_layer=\"" + std::to_string(k % 2) + "\" key_code=\"" + std::to_string(1 + k % 255) +
               "\" layout_value=\"0\" layout_desc=\"\" macro_type=\"2\" macro_value=\"" + std::to_string(10 + k % 90) +
               "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"key\"/>\r\n";
    out += "</keyitems>\r\n";
    for (int m = 1; m <= macros; ++m)
        out += "<macroinfo name=\"M" + std::to_string(m) + "\" macro_id=\"" + std::to_string(m) +
               "\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n<macroitems>\r\n" + StepItems(steps) +
               "</macroitems>\r\n</macroinfo>\r\n";
    return out + "</profile>\r\n";
}

using Counts = test::StoreCounts;
using test::CountAll;

// Runs `sql` on the database file through the sqlite3 shell (another
// connection, as a second program would).
void RunSql(const std::string& dbPath, const std::string& sql) {
    const std::string command = "sqlite3 -batch '" + dbPath + "' \"" + sql + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    std::string output;
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ASSERT_EQ(pclose(pipe), 0) << output;
}

using Import = ImportResult (*)(ProfileStore&, const std::filesystem::path&);

struct TitleCase {
    const char* fileName;   // bytes as the file system holds them
    const wchar_t* name;    // the name the import gives
};

class ImportTitles : public test::StoreFixture, public ::testing::WithParamInterface<TitleCase> {};

// A file name is bytes; only some of them are UTF-8. The import still names
// what it stores after the file (bytes that are no UTF-8 read as Latin-1).
TEST_P(ImportTitles, AnyFileNameGivesANameAndNoThrow) {
    const std::filesystem::path profilePath = dir.path() / (std::string(GetParam().fileName) + ".xml");
    const std::filesystem::path macroPath = dir.path() / (std::string(GetParam().fileName) + ".m.xml");
    WriteFile(profilePath, ProfileFile(1, 3, 2));
    WriteFile(macroPath, MacroFile(3));
    const Counts before = CountAll(store);

    ImportResult p, m;
    EXPECT_NO_THROW(p = ImportProfile(store, profilePath));
    EXPECT_NO_THROW(m = ImportMacro(store, macroPath));
    ASSERT_TRUE(p.accepted);
    ASSERT_GT(p.profileId, 0);
    EXPECT_EQ(p.profileName, GetParam().name);
    std::wstring stored;
    ASSERT_TRUE(store.GetProfileName(p.profileId, stored));
    EXPECT_EQ(stored, GetParam().name);
    ASSERT_GT(m.macroId, 0);
    MacroRecord macro;
    ASSERT_TRUE(store.GetMacro(m.macroId, macro));
    EXPECT_EQ(macro.name, GetParam().name);

    const Counts after = CountAll(store);
    EXPECT_EQ(after, (Counts{before.profiles + 1, before.macros + 2, before.steps + 6, before.keys + 3}));
}

INSTANTIATE_TEST_SUITE_P(Names, ImportTitles, ::testing::Values(
    TitleCase{"Caf\xE9", L"Caf\u00E9"},                       // Latin-1
    TitleCase{"Caf\xC3\xA9", L"Caf\u00E9"},                   // UTF-8
    TitleCase{"\xC3\xA9\xFF\xC3", L"\u00E9\u00FF\u00C3"},     // mixed, cut short
    TitleCase{"\xF0\x9F\x8E\xB9 keys", L"\U0001F3B9 keys"},   // above the BMP
    TitleCase{"\xED\xA0\x80", L"\u00ED\u00A0\u0080"}));       // an encoded surrogate is no UTF-8

struct RefusalCase {
    const char* what;
    const char* table;  // the table whose inserts the database refuses
    bool profile;       // a profile file, else a macro file
};

class ImportRefused : public test::StoreFixture, public ::testing::WithParamInterface<RefusalCase> {};

// When the database refuses one of the writes of an import, nothing of that
// import stays: no macros without their profile, no macro without its steps.
TEST_P(ImportRefused, AWriteRefusedHalfWayLeavesNothing) {
    const RefusalCase& c = GetParam();
    const std::filesystem::path path = dir.path() / "Refused.xml";
    WriteFile(path, c.profile ? ProfileFile(3, 5, 4) : MacroFile(8));
    const Counts before = CountAll(store);
    // The last row of the table is refused, so earlier writes have succeeded.
    const int rowsBefore = std::string(c.table) == "t_macrorecord" ? before.steps : before.keys;
    RunSql(store.DatabasePath(), std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + c.table +
                                     " WHEN (SELECT count(*) FROM " + c.table + ") >= " +
                                     std::to_string(rowsBefore + 4) +
                                     " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ImportResult r;
    EXPECT_NO_THROW(r = c.profile ? ImportProfile(store, path) : ImportMacro(store, path)) << c.what;
    EXPECT_TRUE(r.accepted) << c.what;
    EXPECT_EQ(r.profileId, 0) << c.what;
    EXPECT_EQ(r.macroId, 0) << c.what;
    EXPECT_TRUE(r.newMacros.empty()) << c.what;
    EXPECT_EQ(CountAll(store), before) << c.what;

    // The store is usable afterwards, and the same file imports once the
    // refusal is gone.
    RunSql(store.DatabasePath(), "DROP TRIGGER refuse;");
    r = c.profile ? ImportProfile(store, path) : ImportMacro(store, path);
    EXPECT_TRUE(c.profile ? r.profileId > 0 : r.macroId > 0) << c.what;
    EXPECT_NE(CountAll(store), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tables, ImportRefused, ::testing::Values(
    RefusalCase{"profile: a macro step", "t_macrorecord", true},
    RefusalCase{"profile: a key", "t_key_macro_data", true},
    RefusalCase{"macro: a step", "t_macrorecord", false}));

struct ImportStops : test::StoreFixture {};
struct ImportCost : test::StoreFixture {};

// A process stopped during an import (killed, crashed, powered down with the
// file system intact) leaves the store with the whole import or none of it.
TEST_F(ImportStops, AnImportStoppedAtAnyPointIsWholeOrAbsent) {
    const std::filesystem::path path = dir.path() / "Big.xml";
    // The biggest profile the program makes: 200 macros at the recorder's
    // limit, and keys up to the layers' limits.
    constexpr int kSteps = kMaxImportMacroSteps;
    WriteFile(path, ProfileFile(200, kSteps, 200));
    const std::string db = store.DatabasePath();
    std::vector<int> known;
    {
        std::vector<MacroRecord> macros;
        store.LoadMacros(macros);
        for (const MacroRecord& m : macros) known.push_back(m.macro_id);
    }
    int stoppedHalfWay = 0;
    for (int delayMs = 0; delayMs <= 420; delayMs += 60) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProfileStore own;
            if (!own.Open(dir.path().wstring() + L"/", L"Keyloft K1")) _exit(2);
            ImportProfile(own, path);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) ++stoppedHalfWay;

        // Every macro the store holds now is either one it had or complete.
        std::vector<MacroRecord> macros;
        store.LoadMacros(macros);
        for (const MacroRecord& m : macros) {
            if (std::find(known.begin(), known.end(), m.macro_id) != known.end()) continue;
            known.push_back(m.macro_id);
            std::vector<MacroStep> steps;
            EXPECT_EQ(store.LoadMacroSteps(m.macro_id, steps), kSteps) << "stopped after " << delayMs << " ms";
        }
    }
    RecordProperty("stopped_half_way", stoppedHalfWay);
}

// The biggest files the program makes: every row must not cost a commit of
// its own (which took about 10 s for big files); the whole import is one.
TEST_F(ImportCost, BigImportsTakeOneTransaction) {
    const std::filesystem::path steps = dir.path() / "Steps.xml";
    const std::filesystem::path keys = dir.path() / "Keys.xml";
    WriteFile(steps, MacroFile(kMaxImportMacroSteps));
    WriteFile(keys, ProfileFile(4, kMaxImportMacroSteps, 400));
    const std::string db = store.DatabasePath();

    int before = testing::WalCommits(db);
    const ImportResult s = ImportMacro(store, steps);
    EXPECT_EQ(testing::WalCommits(db), before + 1);
    before = testing::WalCommits(db);
    const ImportResult k = ImportProfile(store, keys);
    EXPECT_EQ(testing::WalCommits(db), before + 1);

    ASSERT_GT(s.macroId, 0);
    ASSERT_GT(k.profileId, 0);
    std::vector<MacroStep> stored;
    EXPECT_EQ(store.LoadMacroSteps(s.macroId, stored), kMaxImportMacroSteps);
    ASSERT_EQ(k.newMacros.size(), 4u);
    EXPECT_EQ(store.LoadMacroSteps(k.newMacros[3].second, stored), kMaxImportMacroSteps);
    std::vector<KeyAssignment> assigned;
    // 404 items name 400 keys of both layers (the four macro keys among them,
    // named again later); the last item of each key is what it keeps.
    EXPECT_EQ(store.LoadProfileKeyAssignments(k.profileId, assigned), 400);
    KeyAssignment last;
    ASSERT_TRUE(store.GetKeyAssignment(k.profileId, 1, 1 + 399 % 255, last));
    EXPECT_EQ(last.macro_value, 10 + 399 % 90);
    ASSERT_TRUE(store.GetKeyAssignment(k.profileId, 0, 4, last));
    EXPECT_EQ(last.macro_type, kKindKey);  // a later item replaced the macro key
    // Rows come back in the order of each key's last item, as one save after
    // another would leave them.
    EXPECT_EQ(assigned.back().key_code, 1 + 399 % 255);
    EXPECT_EQ(assigned.back().fn_layer, 1);
}

struct ImportLimitsTest : test::StoreFixture {};

// A file holding more than the program itself could have made (an 8 MiB file
// once became one macro of 1.2 million steps) is refused whole: nothing of it
// is stored, and what is there stays.
TEST_F(ImportLimitsTest, MoreThanTheProgramMakesIsRefusedWhole) {
    const ImportLimits layout{108};  // the keyboard's layouts hold 108 keys
    std::string oversized = MacroFile(3);
    oversized.insert(oversized.find("<macroitems>"), std::string(kMaxExchangeFileBytes, ' '));
    struct Case {
        const char* what;
        std::string content;
        bool profile;
        bool accepted;
    };
    const Case cases[] = {
        {"a macro at the recorder's limit", MacroFile(80), false, true},
        {"a macro of 81 steps", MacroFile(81), false, false},
        {"a profile's macro at the limit", ProfileFile(2, 80, 0), true, true},
        {"a profile's macro of 81 steps", ProfileFile(2, 81, 0), true, false},
        {"two layers of keys", ProfileFile(0, 0, 216), true, true},
        {"one key item more than two layers", ProfileFile(0, 0, 217), true, false},
        {"as many macros as the keys can play", ProfileFile(108, 2, 108), true, true},
        {"more macros than the keys can play", ProfileFile(217, 2, 0), true, false},
        {"a file larger than any the program writes", oversized, false, false},
    };
    for (const Case& c : cases) {
        const auto path = dir.path() / "Limit.xml";
        WriteFile(path, c.content);
        const Counts before = CountAll(store);
        const ImportResult r = c.profile ? ImportProfile(store, path, layout) : ImportMacro(store, path);
        EXPECT_TRUE(r.fileExists) << c.what;
        EXPECT_EQ(r.accepted, c.accepted) << c.what;
        EXPECT_EQ(r.stored, c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(CountAll(store), before) << c.what;
        }
    }
    // Without a layout, a layer holds at most 200 remapped keys.
    WriteFile(dir.path() / "Layer.xml", ProfileFile(0, 0, 400));
    EXPECT_TRUE(ImportProfile(store, dir.path() / "Layer.xml").stored);
    WriteFile(dir.path() / "Layer.xml", ProfileFile(0, 0, 402));
    EXPECT_FALSE(ImportProfile(store, dir.path() / "Layer.xml").accepted);
}

}  // namespace
}  // namespace keyloft
