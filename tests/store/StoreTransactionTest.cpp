// Groups of store operations (ProfileStore::Transaction): whole or nothing, as
// the file itself shows to another connection, with the store's own
// many-row operations joining the group instead of ending it.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace keyloft {
namespace {

using testing::SqliteShell;
using StoreTransaction = testing::StoreTest;

std::vector<MacroStep> Steps(int macroId, int count) {
    std::vector<MacroStep> steps;
    for (int i = 0; i < count; ++i) {
        MacroStep s;
        s.macro_id = macroId;
        s.type = 2;
        s.record_index = i;
        s.value = 65 + i;
        steps.push_back(s);
    }
    return steps;
}

// What another program reading the file sees.
std::string FileCounts(const std::string& db) {
    return SqliteShell(db, "SELECT (SELECT count(*) FROM t_profile_data), (SELECT count(*) FROM t_macro_data), "
                           "(SELECT count(*) FROM t_macrorecord)");
}

// One group: a profile, a macro and its steps (a many-row operation that has a
// transaction of its own when it runs alone).
void AddGroup(ProfileStore& store) {
    store.AddProfile(testing::NamedProfile(L"Imported"));
    const int macro = store.AddMacro(L"m");
    ASSERT_GT(macro, 0);
    ASSERT_EQ(store.AddMacroSteps(Steps(macro, 5)), 5);
    ASSERT_EQ(store.ReplaceMacroSteps(macro, Steps(macro, 3)), 3);
}

TEST_F(StoreTransaction, NothingIsInTheFileBeforeTheCommitAndEverythingAfter) {
    ProfileStore::Transaction group(store);
    ASSERT_TRUE(group.IsActive());
    AddGroup(store);
    // The steps' own transaction joined the group instead of committing it.
    EXPECT_EQ(FileCounts(DbFile()), "0|0|0\n");
    EXPECT_TRUE(group.Commit());
    EXPECT_EQ(FileCounts(DbFile()), "1|1|3\n");
    EXPECT_FALSE(group.Commit());  // once only
}

TEST_F(StoreTransaction, LeavingWithoutCommitLeavesNothing) {
    {
        ProfileStore::Transaction group(store);
        AddGroup(store);
    }
    EXPECT_EQ(FileCounts(DbFile()), "0|0|0\n");
    std::vector<MacroRecord> macros;
    EXPECT_EQ(store.LoadMacros(macros), 0);
    // The store goes on as before: a single operation commits by itself.
    EXPECT_GT(store.AddMacro(L"after"), 0);
    EXPECT_EQ(FileCounts(DbFile()), "0|1|0\n");
}

TEST_F(StoreTransaction, AnInnerGroupJoinsAndItsFailureUndoesTheOuter) {
    {
        ProfileStore::Transaction outer(store);
        {
            ProfileStore::Transaction inner(store);
            EXPECT_TRUE(inner.IsActive());
            AddGroup(store);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(FileCounts(DbFile()), "0|0|0\n");  // only the outer one commits
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(FileCounts(DbFile()), "1|1|3\n");
    {
        ProfileStore::Transaction outer(store);
        {
            ProfileStore::Transaction inner(store);
            AddGroup(store);
        }  // ends without its commit
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(FileCounts(DbFile()), "1|1|3\n");
}

TEST(StoreTransactionClosed, AClosedStoreBeginsNothing) {
    ProfileStore store;
    ProfileStore::Transaction group(store);
    EXPECT_FALSE(group.IsActive());
    EXPECT_EQ(store.AddMacro(L"x"), 0);
    EXPECT_FALSE(group.Commit());
}

}  // namespace
}  // namespace keyloft
