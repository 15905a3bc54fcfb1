#pragma once
// The preference store on one SQLite file. Every Set is its own transaction, committed with a
// full sync, so a crash leaves either the old or the new value; inside a batch the writes share
// one transaction and one sync. A file that cannot be opened or
// fails its integrity check is logged once, renamed aside ("NAME.broken-N") and replaced by a
// fresh database; when even that fails the store keeps its values in memory for this run.
#include "platform/prefs/PreferenceStore.h"

#include <filesystem>
#include <cstdint>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace pg::prefs {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    // Never fails: see the note above for what happens to a bad file.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file);
    // The default file in the private folder.
    static std::unique_ptr<SqlitePreferenceStore> OpenDefault();
    // A store that lives only as long as the object (tests, fall-back).
    static std::unique_ptr<SqlitePreferenceStore> OpenInMemory();

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::optional<std::int32_t> GetInt(std::string_view key) override;
    std::optional<float> GetFloat(std::string_view key) override;
    std::optional<std::string> GetText(std::string_view key) override;
    Result<void> SetInt(std::string_view key, std::int32_t value) override;
    Result<void> SetFloat(std::string_view key, float value) override;
    Result<void> SetText(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    Result<void> DeleteKey(std::string_view key) override;
    Result<void> DeleteAll() override;
    void BeginBatch() override;
    Result<void> EndBatch() override;

    // False when the store fell back to memory because no file could be used.
    bool Persistent() const { return persistent_; }
    // Transactions committed so far (each Set outside a batch is one, each batch one).
    std::uint64_t Commits() const { return commits_; }

private:
    struct Statements;
    SqlitePreferenceStore(sqlite3* db, bool persistent);

    sqlite3_stmt* ReadRow(std::string_view key, ValueKind kind);
    Result<void> Write(std::string_view key, ValueKind kind, sqlite3_stmt* bound);

    sqlite3* db_;
    bool persistent_;
    int batchDepth_ = 0;
    bool batchOpen_ = false; // the outermost batch's transaction began
    std::uint64_t commits_ = 0;
    // Rows that could not be read as their value, said once a run.
    bool reportedUnreadable_ = false;
    bool reportedMismatch_ = false;
    std::unique_ptr<Statements> statements_;
};

inline constexpr const char* kPreferenceFileName = "preferences.sqlite";

} // namespace pg::prefs
