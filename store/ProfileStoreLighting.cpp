// Lighting mode settings and the per-key colour sets.
#include "store/ProfileStore.h"
#include "store/StoreQuery.h"

namespace keyloft {

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

LightSetting ReadLightSetting(const StoreQuery& q) {
    LightSetting record;
    record.light_id = q.ColInt(0);
    record.profile = q.ColInt(1);
    record.name = q.ColText(2);
    record.mode = q.ColInt(3);
    record.brightness = q.ColInt(4);
    record.speed = q.ColInt(5);
    record.direction = q.ColInt(6);
    record.colorful = q.ColInt(7);
    record.colorindex = q.ColInt(8);
    record.color_value = q.ColInt(9);
    record.config_func = q.ColInt(10);
    record.reserved = q.ColInt(11);
    record.status = q.ColInt(12);
    return record;
}

KeyLight ReadKeyLight(const StoreQuery& q) {
    KeyLight record;
    record.keylight_id = q.ColInt(0);
    record.profile = q.ColInt(1);
    record.light_id = q.ColInt(2);
    record.key_code = q.ColInt(3);
    record.key_rgb = q.ColInt(4);
    return record;
}
}  // namespace

// Counts every lighting row of the profile, whatever its mode or status; no row (or no open
// database) gives 0.
int ProfileStore::CountLightSettings(int profile) {
    Lock lock(mutex_);
    StoreQuery q(db_, "select count(*) FROM t_light_data WHERE profile = ?");
    q.Int(profile);
    return q.Next() ? q.ColInt(0) : 0;
}

// The twelve values are bound in the order of the column list, status included, so the caller
// decides whether the new row starts active; light_id is left to the database and returned through
// InsertedId.
int ProfileStore::AddLightSetting(const LightSetting& s) {
    Lock lock(mutex_);
    StoreQuery q(db_,
                 "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, "
                 "colorindex, color_value, config_func, reserved, status) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    q.Int(s.profile).Text(s.name).Int(s.mode).Int(s.brightness).Int(s.speed).Int(s.direction);
    q.Int(s.colorful).Int(s.colorindex).Int(s.color_value).Int(s.config_func).Int(s.reserved).Int(s.status);
    return InsertedId(db_, q.Run());
}

// Changes every row matching both profile and mode; a pair with no row changes nothing, yet the
// statement still finishes normally and so reports true.
bool ProfileStore::UpdateLightSetting(int profile, int mode, const LightSetting& s) {
    Lock lock(mutex_);
    StoreQuery q(db_,
                 "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, "
                 "colorindex = ?, color_value = ?, config_func = ?, reserved = ? "
                 "WHERE profile = ? AND mode = ?");
    q.Int(s.brightness).Int(s.speed).Int(s.direction).Int(s.colorful);
    q.Int(s.colorindex).Int(s.color_value).Int(s.config_func).Int(s.reserved);
    q.Int(profile).Int(mode);
    return q.Run();
}

// The clear step's result is ignored and the two updates share no transaction, only the lock; so
// an unknown mode leaves the profile with no active row and still reports true.
bool ProfileStore::SetActiveLightMode(int profile, int mode) {
    Lock lock(mutex_);
    StoreQuery clear(db_, "UPDATE t_light_data SET status = ? WHERE profile = ?");
    clear.Int(0).Int(profile).Step();
    StoreQuery mark(db_, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?");
    mark.Int(1).Int(profile).Int(mode);
    return mark.Run();
}

// Takes the first row with status 1; with none (or no open database) the result is 0, which a
// caller cannot tell apart from an active mode 0.
int ProfileStore::GetActiveLightMode(int profile) {
    Lock lock(mutex_);
    StoreQuery q(db_, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?");
    q.Int(profile).Int(1);
    return q.Next() ? q.ColInt(0) : 0;
}

// `setting` is written only when a row is found; on false it keeps what the caller put in it.
bool ProfileStore::GetLightSetting(int profile, int mode, LightSetting& setting) {
    Lock lock(mutex_);
    StoreQuery q(db_, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?");
    q.Int(profile).Int(mode);
    if (!q.Next()) return false;
    setting = ReadLightSetting(q);
    return true;
}

int ProfileStore::LoadLightSettings(int profile, std::vector<LightSetting>& list) {
    Lock lock(mutex_);
    list.clear();
    StoreQuery q(db_, "SELECT * FROM t_light_data WHERE profile = ?");
    q.Int(profile);
    while (q.Next()) list.push_back(ReadLightSetting(q));
    return static_cast<int>(list.size());
}

// The same prepared statement is bound, run and rewound once per key, so a key whose insert fails
// is skipped and the rest still go in; the result counts only the stored rows, and an empty list
// stores nothing and returns 0.
int ProfileStore::AddKeyLights(const std::vector<KeyLight>& lights) {
    Lock lock(mutex_);
    // A whole set is written on every paint action: one transaction instead
    // of one per key.
    OperationTransaction transaction(db_);
    StoreQuery q(db_, "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);");
    int stored = 0;
    for (const KeyLight& light : lights) {
        q.Int(light.profile).Int(light.light_id).Int(light.key_code).Int(light.key_rgb);
        if (q.Run()) ++stored;
        q.Rewind();
    }
    transaction.Commit();
    return stored;
}

// Selects by light set alone, so the set's colours are removed for every profile at once; a set
// with no rows still reports true.
bool ProfileStore::DeleteKeyLights(int lightId) {
    Lock lock(mutex_);
    StoreQuery q(db_, "DELETE FROM t_key_light_data WHERE light_id = ?");
    q.Int(lightId);
    return q.Run();
}

// The profile column is neither filtered nor checked; every row of the set comes back.
int ProfileStore::LoadKeyLights(int lightId, std::vector<KeyLight>& list) {
    Lock lock(mutex_);
    list.clear();
    StoreQuery q(db_, "SELECT * FROM t_key_light_data WHERE light_id = ?");
    q.Int(lightId);
    while (q.Next()) list.push_back(ReadKeyLight(q));
    return static_cast<int>(list.size());
}

}  // namespace keyloft
