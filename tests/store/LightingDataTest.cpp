/*
 * Checks the store's lighting tables: light settings kept per profile and mode with one active
 * mode per profile, and per-key colour sets kept by light id. Each test works on the StoreTest
 * fixture's store. Results are read back through the store's own readers or by querying the
 * database file directly with SqliteShell. WalCommits counts committed transactions, which shows
 * that a batch of key lights is written at once.
 */
#include "StoreTestSupport.h"
#include "WalCommits.h"

#include <gtest/gtest.h>

namespace keyloft {
namespace {

using testing::SqliteShell;
using LightingData = testing::StoreTest;

// Builds a setting whose numeric fields are offsets of base, so a stored row shows which call it
// came from; base 10 gives brightness 11 through colorindex 15 and reserved 16, while color_value
// and config_func are the same for every call.
LightSetting Mode(int profile, int mode, int base) {
    LightSetting s;
    s.profile = profile;
    s.name = L"mode " + std::to_wstring(mode);
    s.mode = mode;
    s.brightness = base + 1;
    s.speed = base + 2;
    s.direction = base + 3;
    s.colorful = base + 4;
    s.colorindex = base + 5;
    s.color_value = 0x00FF8040;
    s.config_func = 0x100;
    s.reserved = base + 6;
    s.status = 0;
    return s;
}

TEST_F(LightingData, SettingsRoundTripPerProfileAndMode) {
    // AddLightSetting returns the new row's light id, counting 1, 2 here.
    EXPECT_EQ(store.AddLightSetting(Mode(1, 1, 10)), 1);
    EXPECT_EQ(store.AddLightSetting(Mode(1, 24, 20)), 2);
    store.AddLightSetting(Mode(2, 1, 30));
    // Settings are counted per profile, and a profile with none gives 0.
    EXPECT_EQ(store.CountLightSettings(1), 2);
    EXPECT_EQ(store.CountLightSettings(3), 0);

    LightSetting got;
    ASSERT_TRUE(store.GetLightSetting(1, 24, got));
    const LightSetting want = Mode(1, 24, 20);
    EXPECT_EQ(got.light_id, 2);
    EXPECT_EQ(got.profile, 1);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.mode, 24);
    EXPECT_EQ(got.brightness, want.brightness);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.direction, want.direction);
    EXPECT_EQ(got.colorful, want.colorful);
    EXPECT_EQ(got.colorindex, want.colorindex);
    EXPECT_EQ(got.color_value, want.color_value);
    EXPECT_EQ(got.config_func, want.config_func);
    EXPECT_EQ(got.reserved, want.reserved);
    // Lookup needs both keys to match, and profile 2 has only mode 1.
    EXPECT_FALSE(store.GetLightSetting(2, 24, got));

    std::vector<LightSetting> list;
    // Both of profile 1's settings come back, mode 1 first and then mode 24, while profile 2's
    // setting is left out.
    ASSERT_EQ(store.LoadLightSettings(1, list), 2);
    EXPECT_EQ(list[0].mode, 1);
    EXPECT_EQ(list[1].mode, 24);
}

TEST_F(LightingData, UpdateChangesTheNamedModeAndIgnoresTheRecordsKeys) {
    store.AddLightSetting(Mode(1, 1, 10));
    store.AddLightSetting(Mode(1, 2, 10));
    store.AddLightSetting(Mode(2, 1, 10));
    LightSetting change = Mode(9, 9, 50);  // profile 9 / mode 9 must not matter
    change.name = L"ignored";
    change.status = 1;
    // The profile and mode arguments choose the row, and only the numeric settings are taken from
    // the record. Brightness through colorindex become 51 to 55 and reserved becomes 56, while
    // name, profile, mode and status keep their stored values. 16744512 and 256 are 0x00FF8040 and
    // 0x100 written in decimal.
    EXPECT_TRUE(store.UpdateLightSetting(1, 2, change));
    EXPECT_EQ(SqliteShell(DbFile(), "SELECT profile, name, mode, brightness, speed, direction, colorful, colorindex, "
                                    "color_value, config_func, reserved, status FROM t_light_data"),
              "1|mode 1|1|11|12|13|14|15|16744512|256|16|0\n"
              "1|mode 2|2|51|52|53|54|55|16744512|256|56|0\n"
              "2|mode 1|1|11|12|13|14|15|16744512|256|16|0\n");
}

TEST_F(LightingData, OneActiveModePerProfile) {
    for (int mode : {1, 2, 3}) {
        store.AddLightSetting(Mode(1, mode, 0));
        store.AddLightSetting(Mode(2, mode, 0));
    }
    // With no setting of the profile marked active, the result is 0.
    EXPECT_EQ(store.GetActiveLightMode(1), 0);
    EXPECT_TRUE(store.SetActiveLightMode(1, 2));
    EXPECT_TRUE(store.SetActiveLightMode(2, 3));
    // Activating mode 3 for profile 1 clears its mode 2 and leaves profile 2's choice alone, so
    // exactly two rows end with status 1.
    EXPECT_TRUE(store.SetActiveLightMode(1, 3));
    EXPECT_EQ(store.GetActiveLightMode(1), 3);
    EXPECT_EQ(store.GetActiveLightMode(2), 3);
    EXPECT_EQ(SqliteShell(DbFile(), "SELECT count(*) FROM t_light_data WHERE status = 1"), "2\n");
}

// Makes one KeyLight per (key code, colour) pair, all with the same profile and light id.
std::vector<KeyLight> Set(int profile, int lightId, std::initializer_list<std::pair<int, int>> keys) {
    std::vector<KeyLight> lights;
    for (const auto& [code, rgb] : keys) lights.push_back(KeyLight{0, profile, lightId, code, rgb});
    return lights;
}

TEST_F(LightingData, KeyLightSetsAreSharedByAllProfiles) {
    // Profile 1 paints the keyboard's set, then profile 2 replaces it.
    EXPECT_EQ(store.AddKeyLights(Set(1, 128, {{4, 0xFFFFFF}, {5, 0x0000FF}})), 2);
    EXPECT_EQ(store.AddKeyLights(Set(1, 144, {{26, 0x00FF00}})), 1);
    // Deleting by light id removes profile 1's two keys, so the three keys saved next are all that
    // light id 128 holds.
    EXPECT_TRUE(store.DeleteKeyLights(128));
    EXPECT_EQ(store.AddKeyLights(Set(2, 128, {{7, 0x123456}, {8, 0}, {4, 0xFFFFFF}})), 3);

    // Read while profile 1 is active: the set is the one profile 2 saved.
    std::vector<KeyLight> list;
    ASSERT_EQ(store.LoadKeyLights(128, list), 3);
    // Lookup goes by light id alone, and rows come back in insertion order (7, 8, 4) with the
    // profile that wrote them.
    EXPECT_EQ(list[0].profile, 2);
    EXPECT_EQ(list[0].light_id, 128);
    EXPECT_EQ(list[0].key_code, 7);
    EXPECT_EQ(list[0].key_rgb, 0x123456);
    EXPECT_EQ(list[1].key_rgb, 0);  // unlit keys are stored too
    EXPECT_EQ(list[2].key_code, 4);
    ASSERT_EQ(store.LoadKeyLights(144, list), 1);
    EXPECT_EQ(list[0].key_code, 26);
    // An unknown light id gives a count of 0.
    EXPECT_EQ(store.LoadKeyLights(999, list), 0);
}

TEST_F(LightingData, KeyLightsAreWrittenInOneTransaction) {
    std::vector<KeyLight> lights;
    for (int code = 0; code < 120; ++code) lights.push_back(KeyLight{0, 1, 128, code, code * 0x010101});
    // WalCommits counts commits in the database's write-ahead log, so 120 rows adding exactly one
    // commit means they shared a transaction.
    const int before = testing::WalCommits(DbFile());
    EXPECT_EQ(store.AddKeyLights(lights), 120);
    EXPECT_EQ(testing::WalCommits(DbFile()), before + 1);

    std::vector<KeyLight> list;
    ASSERT_EQ(store.LoadKeyLights(128, list), 120);
    // Each key's colour is its code repeated in all three bytes; for example, code 2 gives
    // 0x020202.
    for (int code = 0; code < 120; ++code) EXPECT_EQ(list[code].key_rgb, code * 0x010101);
}

}  // namespace
}  // namespace keyloft
