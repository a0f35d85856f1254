// Imports never throw and never leave half an import behind: file names in any
// encoding, a store that refuses a write half-way, a process stopped half-way,
// and big hostile files that must still import quickly.
#include "keys/ExchangeFiles.h"

#include "KeysTestSupport.h"
#include "keys/KeyFunction.h"
#include "tests/keys/StoreCounts.h"

#include <signal.h>
#include <sys/inotify.h>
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
    constexpr int kSteps = 40000;
    WriteFile(path, MacroFile(kSteps));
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
            ImportMacro(own, path);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && std::filesystem::exists(db + "-journal")) ++stoppedHalfWay;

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

// Counts the journal files SQLite creates beside the database: one for each
// transaction that writes (every single statement outside a transaction is one).
class JournalCounter {
public:
    explicit JournalCounter(const std::filesystem::path& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Deletions are watched too: the kernel merges an event into an
        // identical one still unread, so creations alone would count as one.
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE);
    }
    ~JournalCounter() {
        if (fd_ >= 0) close(fd_);
    }
    bool Watching() const { return fd_ >= 0; }
    // Journals created since the last call; a queue that overflowed counts as
    // more than any single transaction makes.
    int Take() {
        int journals = 0;
        alignas(inotify_event) char buffer[65536];
        ssize_t got;
        while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_Q_OVERFLOW) journals += 1000000;
                if ((event->mask & IN_CREATE) && event->len > 0 &&
                    std::string_view(event->name).ends_with("-journal"))
                    ++journals;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return journals;
    }

private:
    int fd_ = -1;
};

// Hostile files near the size limit: every row must not cost a transaction of
// its own (which took about 10 s for such a file); the whole import is one.
TEST_F(ImportCost, BigImportsTakeOneTransaction) {
    const std::filesystem::path steps = dir.path() / "Steps.xml";
    const std::filesystem::path keys = dir.path() / "Keys.xml";
    WriteFile(steps, MacroFile(60000));
    WriteFile(keys, ProfileFile(4, 500, 30000));
    JournalCounter journals(std::filesystem::path(store.DatabasePath()).parent_path());
    ASSERT_TRUE(journals.Watching());
    journals.Take();

    const ImportResult s = ImportMacro(store, steps);
    EXPECT_EQ(journals.Take(), 1);
    const ImportResult k = ImportProfile(store, keys);
    EXPECT_EQ(journals.Take(), 1);

    ASSERT_GT(s.macroId, 0);
    ASSERT_GT(k.profileId, 0);
    std::vector<MacroStep> stored;
    EXPECT_EQ(store.LoadMacroSteps(s.macroId, stored), 60000);
    ASSERT_EQ(k.newMacros.size(), 4u);
    EXPECT_EQ(store.LoadMacroSteps(k.newMacros[3].second, stored), 500);
    std::vector<KeyAssignment> assigned;
    // 30,000 items name each of the 510 keys of both layers many times (the
    // four macro keys among them); the last item of each key is what it keeps.
    EXPECT_EQ(store.LoadProfileKeyAssignments(k.profileId, assigned), 510);
    KeyAssignment last;
    ASSERT_TRUE(store.GetKeyAssignment(k.profileId, 1, 1 + 29999 % 255, last));
    EXPECT_EQ(last.macro_value, 10 + 29999 % 90);
    ASSERT_TRUE(store.GetKeyAssignment(k.profileId, 0, 4, last));
    EXPECT_EQ(last.macro_type, kKindKey);  // a later item replaced the macro key
    // Rows come back in the order of each key's last item, as one save after
    // another would leave them.
    EXPECT_EQ(assigned.back().key_code, 1 + 29999 % 255);
    EXPECT_EQ(assigned.back().fn_layer, 1);
}

}  // namespace
}  // namespace keyloft
