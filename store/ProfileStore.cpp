#include "store/ProfileStore.h"

#include "base/PrivateFiles.h"
#include "base/WideString.h"
#include "store/StoreQuery.h"
#include "store/StoreSchema.h"

#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace keyloft {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The file system takes the UTF-8 bytes as they are; going through the wide
// path would depend on the process locale.
bool FileExists(const std::string& utf8Path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(utf8Path), error);
}

void RemoveFile(const std::string& utf8Path) {
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(utf8Path), error);
}

// Two spellings of one path ("dir/db" and "dir/./db", say) name the same file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), error);
}

// What SQLite keeps beside a database while it works on it. The journal and
// the write-ahead log belong to the file's content: a left-over one is played
// back into whatever file of that name is opened next.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-journal", "-shm"};

// A free name beside the damaged file that says what it is and when it was
// put aside, and still ends in ".db" for database tools.
std::string AsideName(const std::string& path) {
    const std::string stem = path.size() > 3 && path.ends_with(".db") ? path.substr(0, path.size() - 3) : path;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1;; ++n) {
        std::string name = stem + "-damaged-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".db";
        if (!FileExists(name) && !FileExists(name + "-wal") && !FileExists(name + "-journal")) return name;
    }
}

bool IsUsableModelName(const std::wstring& modelName) {
    // The name becomes part of a file name; a separator would place the
    // database outside the db folder, a NUL would cut the path SQLite sees.
    return modelName.find_first_of(std::wstring(L"/\0", 2)) == std::wstring::npos;
}

}  // namespace

ProfileStore& ProfileStore::Instance() {
    static ProfileStore store;
    return store;
}

ProfileStore::~ProfileStore() {
    if (open_) Close();
}

std::wstring ProfileStore::DatabaseFilePath(const std::wstring& dataDirectory,
                                            const std::wstring& modelName) {
    std::wstring path = dataDirectory;
    if (!path.empty() && path.back() != L'/') path += L'/';
    path += L"db/";
    path += modelName;
    path += L"_data_v8.db";
    return path;
}

bool ProfileStore::Open(const std::wstring& dataDirectory, const std::wstring& modelName) {
    Lock lock(mutex_);
    if (!IsUsableModelName(modelName)) {
        CloseConnection();
        path_.clear();
        open_ = false;
        return false;
    }
    path_ = WideToUtf8(DatabaseFilePath(dataDirectory, modelName));
    bool result;
    if (FileExists(path_)) {
        result = (db_.IsOpen() && SameFile(connectionPath_, path_)) ? true : OpenExisting();
    } else {
        // A held connection belongs to another model's file or to a file that
        // has been removed under it; either way it is not this model's.
        CloseConnection();
        result = CreateDatabase();
    }
    open_ = result;
    return result;
}

void ProfileStore::Close() {
    Lock lock(mutex_);
    if (open_) {
        CloseConnection();
        open_ = false;
    }
}

bool ProfileStore::IsOpen() const {
    Lock lock(mutex_);
    return open_;
}

std::string ProfileStore::DatabasePath() const {
    Lock lock(mutex_);
    return path_;
}

void ProfileStore::DeleteDatabaseFile(const std::wstring& dataDirectory,
                                      const std::wstring& modelName) {
    Lock lock(mutex_);
    // Open refuses these names, so no database can have been made under them;
    // built into a path they would name some other file (a NUL cuts the path
    // the file system sees short of "_data_v8.db").
    if (!IsUsableModelName(modelName)) return;
    const std::string path = WideToUtf8(DatabaseFilePath(dataDirectory, modelName));
    // Left open, the connection would go on writing into the removed file,
    // reporting success for changes that nothing can read back.
    if (db_.IsOpen() && SameFile(connectionPath_, path)) {
        CloseConnection();
        open_ = false;
    }
    RemoveFile(path);
    // A journal or log left by an interrupted write would otherwise be played
    // back into the fresh file of the same name and corrupt it.
    for (const char* suffix : kCompanionSuffixes) RemoveFile(path + suffix);
}

std::string ProfileStore::TakeRecoveredFrom() {
    Lock lock(mutex_);
    std::string path;
    path.swap(recoveredFrom_);
    return path;
}

void ProfileStore::CloseConnection() {
    if (db_.Close()) connectionPath_.clear();
}

bool ProfileStore::OpenExisting() {
    // Files an older version made with the umask's 0644: recorded macros and
    // typed texts are nobody else's to read.
    TightenToOwner(path_);
    for (const char* suffix : kCompanionSuffixes) TightenToOwner(path_ + suffix);
    if (!db_.Open(path_.c_str(), kSqliteOpenReadWrite | kSqliteOpenFullMutex)) return false;
    connectionPath_ = path_;
    // SQLite opens any file and only complains at the first read, so the file
    // is checked here, while nothing has been written to it yet. Until it is
    // found sound, closing must not play the log into it nor remove the log.
    db_.SetCheckpointOnClose(false);
    switch (CheckFile()) {
        case FileState::kSound:
            db_.SetCheckpointOnClose(true);
            break;
        case FileState::kDamaged:
            // A damaged file would leave the program without profiles and no
            // word why: it is kept aside, untouched, and a fresh one takes its
            // place (the controller fills it with the first-run content).
            CloseConnection();
            return RecoverFromDamage();
        case FileState::kUnreadable:
            // Locked by another program or an I/O error: not known to be
            // damaged, so it is left exactly as it is.
            CloseConnection();
            return false;
    }
    UseWriteAheadLog();
    // A file without any table is what a crash right after creating it leaves
    // behind; it holds nothing, so it gets the schema a new file would get.
    // When that fails (another program holds the file's write lock, say) the
    // connection goes too: a held connection would make the next Open of
    // this file report success on a store without tables.
    if (!HasAnySchemaObject() && !RunSchemaStatements()) {
        CloseConnection();
        return false;
    }
    return true;
}

bool ProfileStore::RecoverFromDamage() {
    const std::string aside = AsideName(path_);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(path_), std::filesystem::path(aside), error);
    if (error) return false;  // cannot be moved: it stays, and so does the store's silence
    // The log and journal go with it (a database tool opening the kept file
    // plays them back); the shared-memory index is rebuilt from the log.
    for (const char* suffix : {"-wal", "-journal"}) {
        if (FileExists(path_ + suffix))
            std::filesystem::rename(std::filesystem::path(path_ + suffix), std::filesystem::path(aside + suffix), error);
    }
    RemoveFile(path_ + "-shm");
    if (!CreateDatabase()) return false;
    recoveredFrom_ = aside;
    return true;
}

bool ProfileStore::CreateDatabase() {
    if (db_.IsOpen()) return true;
    CreatePrivateDirectories(std::filesystem::path(path_).parent_path());
    // Made here, user-only, before SQLite opens it: SQLite would make it with
    // the umask's permissions, and its log and index files copy the database's.
    if (!EnsurePrivateFile(path_)) return false;
    if (!db_.Open(path_.c_str(), kSqliteOpenReadWrite | kSqliteOpenCreate | kSqliteOpenFullMutex)) {
        RemoveFile(path_);
        return false;
    }
    connectionPath_ = path_;
    UseWriteAheadLog();
    if (RunSchemaStatements()) return true;
    // The file did not exist before this call: a half-made schema would be
    // taken for a real database next time, so it goes.
    CloseConnection();
    RemoveFile(path_);
    for (const char* suffix : kCompanionSuffixes) RemoveFile(path_ + suffix);
    return false;
}

void ProfileStore::UseWriteAheadLog() {
    // Kept in the file, so this only writes the first time. A commit then
    // appends to the log and a power cut can only lose the newest commits;
    // with another program holding the file the mode simply stays as it was.
    StoreQuery query(db_, "PRAGMA journal_mode = WAL");
    query.Next();
}

bool ProfileStore::RunSchemaStatements() {
    // One transaction, so that an interrupted creation leaves either the whole
    // schema or an empty file (which the next open fills).
    OperationTransaction transaction(db_);
    bool ok = true;
    for (const char* statement : SchemaStatements()) {
        if (db_.Exec(statement) != kSqliteOk) ok = false;
    }
    if (!transaction.Commit()) ok = false;
    return ok;
}

bool ProfileStore::HasAnySchemaObject() {
    StoreQuery query(db_, "SELECT count(*) FROM sqlite_master");
    return query.Next() && query.ColInt(0) > 0;
}

ProfileStore::FileState ProfileStore::CheckFile() {
    // A file that is no database fails already when the check is prepared
    // (SQLite reads the header then), a damaged one while it runs.
    SQLiteStatement check;
    int rc = db_.Prepare(check, "PRAGMA quick_check(1)");
    if (rc == kSqliteOk) rc = check.Step();
    if (rc == kSqliteRow) {
        const char* verdict = check.ColumnText(0);
        return verdict != nullptr && std::string_view(verdict) == "ok" ? FileState::kSound : FileState::kDamaged;
    }
    // SQLite's primary result code: the extended codes keep it in the low byte.
    const int primary = rc & 0xFF;
    return primary == kSqliteCorrupt || primary == kSqliteNotADatabase ? FileState::kDamaged : FileState::kUnreadable;
}

}  // namespace keyloft
