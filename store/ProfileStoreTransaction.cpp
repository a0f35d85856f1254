// Groups of store operations that happen whole or not at all.
#include "store/ProfileStore.h"

namespace keyloft {

ProfileStore::Transaction::Transaction(ProfileStore& store) : store_(store), lock_(store.mutex_) {
    if (store_.transactionDepth_++ > 0) {
        // Joined: the outermost group decides.
        active_ = store_.db_.InTransaction();
        return;
    }
    outermost_ = true;
    store_.transactionSpoiled_ = false;
    // IMMEDIATE takes the write lock now: a deferred begin could find another
    // program writing only at the group's first write, after reads that the
    // group's decisions rest on.
    active_ = store_.open_ && !store_.db_.InTransaction() && store_.db_.Exec("BEGIN IMMEDIATE") == kSqliteOk;
}

ProfileStore::Transaction::~Transaction() {
    if (lock_.owns_lock()) Finish(false);
}

bool ProfileStore::Transaction::Commit() {
    if (!lock_.owns_lock()) return false;
    const bool wasActive = active_;
    if (!outermost_) {
        Finish(true);
        return wasActive;
    }
    const bool spoiled = store_.transactionSpoiled_;
    Finish(!spoiled);
    return wasActive && !spoiled && committed_;
}

void ProfileStore::Transaction::Finish(bool commit) {
    --store_.transactionDepth_;
    if (!outermost_) {
        if (!commit) store_.transactionSpoiled_ = true;
    } else if (active_ && store_.db_.InTransaction()) {
        // The connection may have been closed (and another opened) inside the
        // group; then SQLite has already dropped the group and there is nothing
        // left to end.
        if (commit && store_.db_.Exec("COMMIT") == kSqliteOk) {
            committed_ = true;
        } else {
            // A failed COMMIT leaves the transaction open; it must not stay
            // open for whatever the store does next.
            store_.db_.Exec("ROLLBACK");
        }
    }
    active_ = false;
    lock_.unlock();
}

}  // namespace keyloft
