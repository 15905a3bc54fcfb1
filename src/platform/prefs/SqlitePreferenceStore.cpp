/*
 * Keeps preferences as rows of key, kind and value in one SQLite table, reached through four
 * statements prepared once per connection. Open checks the file before using it, moves a damaged
 * one aside and falls back to a database in memory when the disk will not serve. Reads go through
 * ReadRow, which refuses a row of the wrong kind, and the setters share Write. A scoped Use resets
 * the statement after each operation, so the next one can bind it again. Batches wrap the same
 * writes in a single transaction, counted by depth.
 */
#include "platform/prefs/SqlitePreferenceStore.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace pg::prefs {
namespace fs = std::filesystem;

// Must be destroyed before the connection is closed, because sqlite3_close refuses while
// statements remain. Finalizing a null pointer does nothing, so a statement that failed to prepare
// needs no special case.
struct SqlitePreferenceStore::Statements {
    sqlite3_stmt* Select = nullptr;
    sqlite3_stmt* Upsert = nullptr;
    sqlite3_stmt* Delete = nullptr;
    sqlite3_stmt* DeleteAll = nullptr;

    ~Statements() {
        for (sqlite3_stmt* s : {Select, Upsert, Delete, DeleteAll}) sqlite3_finalize(s);
    }
};

namespace {

// The value column has no declared type, so SQLite stores what was bound without converting it:
// the text "1" stays text and 1.0 stays a float. ReadRow relies on this when it compares the
// column's type with the kind.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value) WITHOUT ROWID";

// Resets a statement when the scope ends, so a failed step never leaves it half-used.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        // SQLite refuses new bindings on a statement that has been stepped and not reset. The
        // reset keeps the old bindings, so they are cleared separately.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* s_;
};

// SQLite binds a null pointer as NULL, so an empty view must still point at a text.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
    // The length is passed explicitly, so the view needs no terminating zero, and SQLITE_TRANSIENT
    // makes SQLite copy the bytes before the call returns.
    sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Reads the connection's last error, so call it before another SQLite call replaces that. The
// handle is null when SQLite could not even allocate it.
std::string DbError(sqlite3* db, const char* what) {
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

Result<void> Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied into the result before it is freed.
        std::string text = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return Error(text);
    }
    return {};
}

// Runs SQLite's quick check and passes only when the first row is exactly "ok"; otherwise that row
// describes the first problem found and becomes the error's text.
Result<void> CheckIntegrity(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return Error(DbError(db, "integrity check"));
    int rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    // Finalizing frees the column's text, which is why the verdict was copied out above.
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return Error(DbError(db, "integrity check"));
    if (verdict != "ok") return Error("integrity check: " + verdict);
    return {};
}

// True when SQLite's last error says the file itself is bad (not a database, or corrupt) rather
// than that the disk refused the work (full, read-only, an input/output error, busy).
bool IsDamage(sqlite3* db) {
    // The low byte is the primary code, with or without extended detail: SQLITE_CORRUPT_VTAB is
    // 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
    int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

void NoteIfFull(sqlite3* db) {
    int code = sqlite3_errcode(db) & 0xff;
    // A full disk can show up as SQLITE_FULL or as an input/output error whose system error number
    // says so; both are reported. Like IsDamage, this reads the last error and must run before the
    // connection is closed.
    if (code == SQLITE_FULL || (code == SQLITE_IOERR && files::IsStorageFullError(sqlite3_system_errno(db))))
        files::NoteStorageFull();
}

// Opens and prepares one database; closes it again on any failure. `damaged` tells whether the
// failure was the file's content (worth moving aside) or only the disk's refusal (the file is fine).
Result<sqlite3*> OpenDatabase(const std::string& name, bool inMemory, bool* damaged = nullptr) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so a store must not be used from
    // two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = DbError(db, "cannot open");
        if (damaged) *damaged = db && IsDamage(db);
        if (db) NoteIfFull(db);
        // A failed open can still hand back a connection that has to be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return Error(message);
    }
    // Waits up to two seconds for a lock held by another connection before giving up with a busy
    // error.
    sqlite3_busy_timeout(db, 2000);
    // SQLite reads the file lazily, so content that is not a database may open without complaint
    // and fail only here; IsDamage picks that up in the failure branch below.
    Result<void> ready = inMemory ? Result<void>() : Exec(db, "PRAGMA journal_mode=WAL");
    // With WAL, FULL syncs the log at each commit. This is what lets a Set outside a batch promise
    // that its value is on disk when it returns.
    if (ready) ready = Exec(db, "PRAGMA synchronous=FULL");
    bool bad = false;
    if (ready && !inMemory) {
        ready = CheckIntegrity(db);
        bad = !ready && (IsDamage(db) || ready.Message().starts_with("integrity check: "));
    }
    if (ready) ready = Exec(db, kSchema);
    if (ready) {
        // A database of someone else's making may hold a "prefs" table of another shape.
        sqlite3_stmt* probe = nullptr;
        // CREATE TABLE IF NOT EXISTS leaves an existing table alone, whatever its columns.
        // Preparing the query is enough to find a missing column, so it is never stepped. That
        // failure is not one of the codes IsDamage knows, hence the explicit flag.
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 1", -1, &probe, nullptr) != SQLITE_OK) {
            ready = Error(DbError(db, "unexpected table layout"));
            bad = true;
        }
        sqlite3_finalize(probe);
    }
    if (!ready) {
        if (damaged) *damaged = bad || IsDamage(db);
        NoteIfFull(db);
        sqlite3_close(db);
        return Error(ready.Message());
    }
    return db;
}

// Moves a bad database and its journal files out of the way; returns the new name, or why the
// database could not be moved.
Result<fs::path> MoveAside(const fs::path& file) {
    std::error_code ec;
    fs::path target;
    // Takes the first free number, so earlier broken copies are kept: with ".broken-1" present,
    // the file becomes ".broken-2".
    for (int n = 1;; ++n) {
        target = file;
        target += ".broken-" + std::to_string(n);
        if (!fs::exists(target, ec)) break;
    }
    fs::rename(file, target, ec);
    if (ec) return Error("cannot move it aside: " + ec.message());
    // SQLite finds these files by the database's name plus the suffix. They follow it to the new
    // name, as in ".broken-1-wal", so the fresh database does not meet the old one's log.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (!fs::exists(side, ec)) continue;
        fs::path sideTarget = target;
        sideTarget += suffix;
        fs::rename(side, sideTarget, ec);
    }
    return target;
}

} // namespace

// Takes over the connection, which the destructor closes. A statement that cannot be prepared is
// logged and stays null; the writing methods then return "store not ready".
SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, bool persistent)
    : db_(db), persistent_(persistent), statements_(std::make_unique<Statements>()) {
    auto prepare = [&](const char* sql, sqlite3_stmt** out) {
        if (sqlite3_prepare_v2(db_, sql, -1, out, nullptr) != SQLITE_OK)
            Log::Error(DbError(db_, "preferences: cannot prepare"));
    };
    // Counted for the start-up's figure of commits (each one a sync of the file).
    sqlite3_commit_hook(
        db_,
        [](void* self) {
            // Returning 0 lets the commit go ahead; anything else would turn it into a rollback. A
            // batch of ten Sets counts once.
            ++static_cast<SqlitePreferenceStore*>(self)->commits_;
            return 0;
        },
        this);
    prepare("SELECT kind, value FROM prefs WHERE key = ?1", &statements_->Select);
    // Kind and value are replaced together, so setting a text under a key that held an integer
    // leaves one row, now of the text kind.
    prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
            &statements_->Upsert);
    prepare("DELETE FROM prefs WHERE key = ?1", &statements_->Delete);
    prepare("DELETE FROM prefs", &statements_->DeleteAll);
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // The order matters: commit while the connection works, then finalize the statements, then
    // close.
    if (batchOpen_) (void)Exec(db_, "COMMIT"); // a batch left open still keeps its writes
    statements_.reset();
    sqlite3_close(db_);
}

// Tries the file, then a fresh file if the old one was damaged, and otherwise memory. The result
// is null only when the in-memory database fails too.
std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file) {
    std::string problem;
    if (auto made = files::MakeDirs(file.parent_path()); !made) {
        problem = made.Message();
    } else {
        std::error_code ec;
        // Noted before opening, since opening creates the file. symlink_status does not follow
        // links, so a link whose target is missing counts as existing.
        const bool existed = fs::exists(fs::symlink_status(file, ec));
        // SQLite would wait for ever on a named pipe at any of its names.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            fs::path name = file;
            name += suffix;
            if (std::string what = files::DescribeNonRegular(name); !what.empty()) {
                Log::Error("preferences: " + name.string() + " is " + what +
                           ", not a file; it is left as it is and preferences are kept in memory for this run");
                return OpenInMemory();
            }
        }
        // SQLite accepts an empty file as a new database, so without this warning the loss of
        // earlier settings would leave no trace in the log.
        if (existed && fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec)
            Log::Warning("preferences: " + file.string() + " is empty; settings start from their defaults");
        bool damaged = false;
        auto db = OpenDatabase(file.string(), false, &damaged);
        if (db) return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(*db, true));
        problem = db.Message();
        if (!existed) {
            // Nothing was there to be damaged: the folder does not take a new file.
            Log::Error("preferences: cannot create " + file.string() + " (" + problem + "); the folder " +
                       file.parent_path().string() + " cannot be written, so preferences are kept in memory for this run");
            return OpenInMemory();
        }
        if (!damaged) {
            // A full or failing disk: the file is still the player's; leave it for the next run.
            Log::Error("preferences: cannot open " + file.string() + " (" + problem +
                       "); it is left as it is and preferences are kept in memory for this run");
            return OpenInMemory();
        }
        auto aside = MoveAside(file);
        if (!aside) {
            Log::Error("preferences: " + file.string() + " is unusable (" + problem + ") and " + aside.Message() +
                       "; it is left as it is and preferences are kept in memory for this run");
            return OpenInMemory();
        }
        Log::Error("preferences: " + file.string() + " is unusable (" + problem + "); moved it to " +
                   aside->string() + " and started a fresh one");
        // Tried once only: a second failure falls through to memory instead of moving files aside
        // again.
        auto fresh = OpenDatabase(file.string(), false);
        if (fresh) return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(*fresh, true));
        problem = fresh.Message();
    }
    Log::Error("preferences: cannot use " + file.string() + " (" + problem +
               "); keeping preferences in memory for this run");
    return OpenInMemory();
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenDefault() {
    return Open(paths::ConfigFolder() / kPreferenceFileName);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenInMemory() {
    auto db = OpenDatabase(":memory:", true);
    // An in-memory database only fails when memory is exhausted; there is nothing left to try.
    if (!db) {
        Log::Error("preferences: " + db.Message());
        return nullptr;
    }
    return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(*db, false));
}

// Returns the Select statement standing on the key's row, or null when the key is missing or its
// row cannot serve as this kind. The row is valid only until the caller's Use resets the
// statement, so the caller creates that first and copies the value out before returning.
sqlite3_stmt* SqlitePreferenceStore::ReadRow(std::string_view key, ValueKind kind) {
    sqlite3_stmt* s = statements_->Select;
    if (!s) return nullptr;
    BindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        // SQLITE_DONE just means there is no such key, which is normal and not logged.
        if (rc != SQLITE_DONE) Log::Error(DbError(db_, "preferences: cannot read"));
        return nullptr;
    }
    const int storedKind = sqlite3_column_int(s, 0);
    // The column's type is checked as well because sqlite3_column_int converts: a stored 2.5 would
    // otherwise pass as 2.
    const bool knownKind = sqlite3_column_type(s, 0) == SQLITE_INTEGER &&
                           (storedKind == int(ValueKind::Int) || storedKind == int(ValueKind::Float) ||
                            storedKind == int(ValueKind::Text));
    if (!knownKind) {
        // Not a row this store wrote: the default is used, and the log says so once.
        if (!std::exchange(reportedUnreadable_, true))
            Log::Warning("preferences: stored rows have no kind of value this game writes (the first is \"" +
                         std::string(key) + "\"); the defaults of such settings are used");
        return nullptr;
    }
    if (storedKind != static_cast<int>(kind)) return nullptr;
    int expected = kind == ValueKind::Int ? SQLITE_INTEGER : kind == ValueKind::Float ? SQLITE_FLOAT : SQLITE_TEXT;
    // The kind is only a label beside the value, so a row marked Int may still hold text. This has
    // its own flag, so each of the two warnings appears at most once per store.
    if (sqlite3_column_type(s, 1) != expected) {
        if (!std::exchange(reportedMismatch_, true))
            Log::Warning("preferences: stored values are not of their kind (the first is \"" + std::string(key) +
                         "\"); the defaults of such settings are used");
        return nullptr;
    }
    return s;
}

std::optional<std::int32_t> SqlitePreferenceStore::GetInt(std::string_view key) {
    Use use(statements_->Select);
    sqlite3_stmt* row = ReadRow(key, ValueKind::Int);
    if (!row) return std::nullopt;
    sqlite3_int64 v = sqlite3_column_int64(row, 1);
    // SQLite integers have 64 bits. A stored 3000000000 reads as missing instead of wrapping to
    // -1294967296.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<float> SqlitePreferenceStore::GetFloat(std::string_view key) {
    Use use(statements_->Select);
    sqlite3_stmt* row = ReadRow(key, ValueKind::Float);
    if (!row) return std::nullopt;
    return static_cast<float>(sqlite3_column_double(row, 1));
}

std::optional<std::string> SqlitePreferenceStore::GetText(std::string_view key) {
    Use use(statements_->Select);
    sqlite3_stmt* row = ReadRow(key, ValueKind::Text);
    if (!row) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(row, 1);
    // Asked for after the text, so it counts the bytes of that form; using it keeps zero bytes
    // inside a value.
    int size = sqlite3_column_bytes(row, 1);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

// Looks only for the row, not its kind, so a key can exist here while each typed read but one, or
// even all of them, reports it missing.
bool SqlitePreferenceStore::HasKey(std::string_view key) {
    sqlite3_stmt* s = statements_->Select;
    if (!s) return false;
    Use use(s);
    BindText(s, 1, key);
    return sqlite3_step(s) == SQLITE_ROW;
}

// The last step of the three setters, whose Use resets the statement afterwards. Inside a batch,
// success means only that the transaction holds the row; EndBatch decides whether it is kept.
Result<void> SqlitePreferenceStore::Write(std::string_view key, ValueKind kind, sqlite3_stmt* s) {
    // The value (parameter 3) is already bound by the caller.
    BindText(s, 1, key);
    sqlite3_bind_int(s, 2, static_cast<int>(kind));
    if (sqlite3_step(s) != SQLITE_DONE) {
        std::string message = DbError(db_, "preferences: cannot store");
        NoteIfFull(db_);
        Log::Error(message + " (" + std::string(key) + ")");
        return Error(message);
    }
    return {};
}

Result<void> SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    sqlite3_stmt* s = statements_->Upsert;
    if (!s) return Error("preferences: store not ready");
    Use use(s);
    sqlite3_bind_int64(s, 3, value);
    return Write(key, ValueKind::Int, s);
}

Result<void> SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    sqlite3_stmt* s = statements_->Upsert;
    if (!s) return Error("preferences: store not ready");
    Use use(s);
    sqlite3_bind_double(s, 3, static_cast<double>(value));
    return Write(key, ValueKind::Float, s);
}

Result<void> SqlitePreferenceStore::SetText(std::string_view key, std::string_view value) {
    sqlite3_stmt* s = statements_->Upsert;
    if (!s) return Error("preferences: store not ready");
    Use use(s);
    BindText(s, 3, value);
    return Write(key, ValueKind::Text, s);
}

Result<void> SqlitePreferenceStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* s = statements_->Delete;
    if (!s) return Error("preferences: store not ready");
    Use use(s);
    BindText(s, 1, key);
    // Deleting a key that is not there also ends in SQLITE_DONE, so it counts as success.
    if (sqlite3_step(s) != SQLITE_DONE) return Error(DbError(db_, "preferences: cannot delete"));
    return {};
}

Result<void> SqlitePreferenceStore::DeleteAll() {
    sqlite3_stmt* s = statements_->DeleteAll;
    if (!s) return Error("preferences: store not ready");
    Use use(s);
    if (sqlite3_step(s) != SQLITE_DONE) return Error(DbError(db_, "preferences: cannot clear"));
    return {};
}

void SqlitePreferenceStore::BeginBatch() {
    // The depth is counted even when the transaction cannot begin, so each EndBatch still finds
    // its match. Only the step from 0 to 1 begins one.
    if (batchDepth_++ > 0) return;
    // IMMEDIATE takes the write lock now, so the batch cannot fail half-way for want of it. When
    // the transaction cannot begin, the writes go through one by one as without a batch.
    batchOpen_ = bool(Exec(db_, "BEGIN IMMEDIATE"));
}

Result<void> SqlitePreferenceStore::EndBatch() {
    if (batchDepth_ == 0) return Error("preferences: EndBatch without BeginBatch");
    // With two batches open, the first EndBatch takes the depth from 2 to 1 and commits nothing.
    // An outermost end without a transaction also succeeds, since those writes were committed and
    // reported one by one.
    if (--batchDepth_ > 0 || !batchOpen_) return {};
    batchOpen_ = false;
    Result<void> committed = Exec(db_, "COMMIT");
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then be refused.
    // The rollback's own result is ignored because SQLite may already have rolled back by itself.
    if (!committed) {
        Log::Error("preferences: a batch of writes could not be committed (" + committed.Message() + ")");
        (void)Exec(db_, "ROLLBACK");
    }
    return committed;
}

} // namespace pg::prefs
