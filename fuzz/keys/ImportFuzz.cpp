// libFuzzer target for the profile and macro imports.
//
// Input: one byte of settings, a file title up to the first newline (any bytes
// but '/' and NUL), then the file's contents. Bit 0 of the settings picks a
// profile or a macro import; bit 1 makes the database refuse a macro step or
// key row part-way (a trigger installed through a second connection, as
// another program could), at a row chosen by the upper bits.
//
// After each import the store must hold either everything the import reports
// or nothing of it, and a stored macro must export and import again to the
// same steps. Any other outcome aborts.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "keys/ExchangeFiles.h"
#include "store/ProfileStore.h"
#include "tests/keys/StoreCounts.h"

namespace {

using namespace keyloft;

using Counts = test::StoreCounts;
using test::CountAll;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "import fuzz: %s\n", what);
        std::abort();
    }
}

struct Setup {
    std::filesystem::path dir;
    ProfileStore store;
    int runs = 0;

    Setup() {
        char pattern[] = "/tmp/keyloft-import-fuzz-XXXXXX";
        dir = ::mkdtemp(pattern);
        Reopen();
    }
    std::wstring Data() const { return dir.wstring() + L"/"; }
    // A fresh database now and then keeps each run's cost from growing.
    void Reopen() {
        store.DeleteDatabaseFile(Data(), L"Fuzz");
        Check(store.Open(Data(), L"Fuzz"), "the store does not open");
    }
    // Runs SQL on the database file through a connection of its own.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        if (sqlite3_open(store.DatabasePath().c_str(), &db) == SQLITE_OK) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

Setup& TheSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Setup& s = TheSetup();
    if (++s.runs % 200 == 0) s.Reopen();
    const std::uint8_t settings = data[0];
    const bool profile = (settings & 1) == 0;
    const bool refuse = (settings & 2) != 0;
    const int refuseAfter = settings >> 2;

    std::string title;
    std::size_t at = 1;
    for (; at < size && data[at] != '\n' && title.size() < 64; ++at) {
        if (data[at] != '/' && data[at] != '\0') title += static_cast<char>(data[at]);
    }
    if (at < size && data[at] == '\n') ++at;
    if (title.empty() || title == "." || title == "..") title = "t.xml";
    const std::filesystem::path path = s.dir / title;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + at, 1, size - at, f);
        std::fclose(f);
    } else {
        return 0;
    }

    const char* table = profile && (settings & 4) ? "t_key_macro_data" : "t_macrorecord";
    if (refuse)
        s.Sql(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table + " WHEN (SELECT count(*) FROM " + table +
              ") >= " + std::to_string(refuseAfter) + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    const Counts before = CountAll(s.store);
    const ImportResult r = profile ? ImportProfile(s.store, path) : ImportMacro(s.store, path);
    const Counts after = CountAll(s.store);
    if (refuse) s.Sql("DROP TRIGGER IF EXISTS refuse;");

    Check(r.fileExists, "an existing file reported missing");
    Check(!r.stored || r.accepted, "stored a file that was not accepted");
    if (!r.stored) {
        Check(after == before, "a failed import left rows behind");
        Check(r.profileId == 0 && r.macroId == 0 && r.newMacros.empty(), "a failed import reports rows");
    } else if (profile) {
        Check(r.profileId > 0, "a stored profile without an id");
        Check(after.profiles == before.profiles + 1, "a profile import stored other than one profile");
        Check(after.macros == before.macros + static_cast<int>(r.newMacros.size()), "macros stored and reported differ");
        std::vector<KeyAssignment> keys;
        Check(s.store.LoadProfileKeyAssignments(r.profileId, keys) <= 2 * 256, "more keys than the keyboard has");
        std::wstring name;
        Check(s.store.GetProfileName(r.profileId, name) && name == NameFromFileTitle(path), "the profile's name");
    } else {
        Check(r.macroId > 0 && after.macros == before.macros + 1, "a macro import stored other than one macro");
        // What was stored exports and imports again to the same steps.
        const std::filesystem::path again = s.dir / "again.xml";
        Check(ExportMacro(s.store, r.macroId, again), "a stored macro does not export");
        const ImportResult back = ImportMacro(s.store, again);
        Check(back.stored, "an exported macro does not import");
        std::vector<MacroStep> first, second;
        s.store.LoadMacroSteps(r.macroId, first);
        s.store.LoadMacroSteps(back.macroId, second);
        Check(first.size() == second.size(), "the steps' count changed on the way round");
        for (std::size_t i = 0; i < first.size(); ++i) {
            Check(first[i].type == second[i].type && first[i].value == second[i].value &&
                      first[i].delay_time == second[i].delay_time && first[i].desc == second[i].desc &&
                      first[i].record_index == second[i].record_index,
                  "a step changed on the way round");
        }
    }
    std::filesystem::remove(path);
    return 0;
}
