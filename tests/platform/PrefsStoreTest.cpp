/*
 * Exercises the SQLite preference store through its public calls: the kinds of values, unusual
 * keys, durability, nested batches, and what Open does when the file or its folder cannot be used.
 * Cases on disk work in a folder of their own, made by FreshFolder and removed as the last step of
 * the test. Where the death or the rights of a process matter, a forked child does the work,
 * leaves through _exit and reports by its exit code, which the parent collects with waitpid. Cases
 * that expect messages create the LogCapture before calling Open, because opening is what raises
 * them.
 */
#include "base/Log.h"
#include "platform/Files.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;
using namespace pg::prefs;

namespace {

// The process id keeps test runs going on at the same time apart, and the name keeps the cases of
// one run apart. Anything left under the same path is removed first, so the returned folder is
// empty.
fs::path FreshFolder(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("pixelgem_prefs_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(PrefsStore, EachKeyReadsOnlyAsTheKindItWasStoredAs) {
    auto store = SqlitePreferenceStore::OpenInMemory();
    ASSERT_TRUE(store->SetInt("i", 7).Ok());
    ASSERT_TRUE(store->SetFloat("f", 2.5f).Ok());
    ASSERT_TRUE(store->SetText("t", "7").Ok());
    struct Case {
        const char* Key;
        bool AsInt, AsFloat, AsText;
    } cases[] = {{"i", true, false, false}, {"f", false, true, false}, {"t", false, false, true}, {"none", false, false, false}};
    // The text "7" under "t" would parse as an integer, yet it reads only as text: the getters go
    // by the stored kind and do not convert. "none" was never written, so its getters are empty
    // and HasKey is false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(store->GetInt(c.Key).has_value(), c.AsInt);
        EXPECT_EQ(store->GetFloat(c.Key).has_value(), c.AsFloat);
        EXPECT_EQ(store->GetText(c.Key).has_value(), c.AsText);
        EXPECT_EQ(store->HasKey(c.Key), std::string(c.Key) != "none");
    }
    EXPECT_EQ(*store->GetInt("i"), 7);
    EXPECT_EQ(*store->GetFloat("f"), 2.5f);
    // Writing another kind replaces the value and its kind.
    ASSERT_TRUE(store->SetText("i", "now text").Ok());
    EXPECT_FALSE(store->GetInt("i"));
    EXPECT_EQ(*store->GetText("i"), "now text");
}

TEST(PrefsStore, KeysAndTextsAreDataNeverSql) {
    auto store = SqlitePreferenceStore::OpenInMemory();
    // Spliced into a statement, the quote would end the literal and the DELETE would empty the
    // table. The row "keep" is stored beforehand to show that this does not happen.
    const std::string hostile = "x'); DELETE FROM prefs; --";
    ASSERT_TRUE(store->SetText("keep", "safe").Ok());
    ASSERT_TRUE(store->SetText(hostile, hostile).Ok());
    // An empty string is an ordinary key and an ordinary value: it reads back as present text, not
    // as a missing entry.
    ASSERT_TRUE(store->SetText("", "").Ok());
    EXPECT_EQ(*store->GetText(hostile), hostile);
    EXPECT_EQ(*store->GetText("keep"), "safe");
    EXPECT_EQ(*store->GetText(""), "");
    // Deleting treats the key as data too, so exactly this row goes and "keep" stays until
    // DeleteAll.
    ASSERT_TRUE(store->DeleteKey(hostile).Ok());
    EXPECT_FALSE(store->HasKey(hostile));
    EXPECT_TRUE(store->HasKey("keep"));
    ASSERT_TRUE(store->DeleteAll().Ok());
    EXPECT_FALSE(store->HasKey("keep"));
}

TEST(PrefsStore, ValuesSurviveReopenAndAProcessThatDiesRightAfterSet) {
    fs::path file = FreshFolder("durable") / "preferences.sqlite";
    {
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_TRUE(store->Persistent());
        ASSERT_TRUE(store->SetInt("session", 3).Ok());
        ASSERT_TRUE(store->SetText("sid", "abc").Ok());
    }
    // The store of the block above is closed by now, because an SQLite connection must not be
    // carried across a fork. The child opens its own.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies without closing anything: whatever Set returned must already be stored.
        auto store = SqlitePreferenceStore::Open(file);
        // Exit code 0 means that both writes reported success. _exit runs no destructors, so the
        // store gets no chance to finish anything on the way out.
        bool ok = store->SetInt("session", 4).Ok() && store->SetFloat("volume", 0.25f).Ok();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited normally, so WIFEXITED is asked
    // first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto store = SqlitePreferenceStore::Open(file);
    // The child's 4 has replaced the 3 of the first block, while "sid" is untouched. Comparing the
    // optional itself also fails cleanly when the value is missing, without dereferencing it.
    EXPECT_EQ(store->GetInt("session"), 4);
    EXPECT_EQ(store->GetFloat("volume"), 0.25f);
    EXPECT_EQ(store->GetText("sid"), "abc");
    fs::remove_all(file.parent_path());
}

TEST(PrefsStore, ABatchIsCommittedWholeWhenItsOutermostScopeEnds) {
    fs::path file = FreshFolder("batch") / "preferences.sqlite";
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_TRUE(store->SetInt("before", 1).Ok());
    // A second connection sees only what is committed.
    auto other = SqlitePreferenceStore::Open(file);
    {
        PreferenceBatch outer(*store);
        ASSERT_TRUE(store->SetInt("a", 1).Ok());
        {
            PreferenceBatch inner(*store);
            ASSERT_TRUE(store->SetText("b", "two").Ok());
            ASSERT_TRUE(store->DeleteKey("before").Ok());
            // The inner End succeeds although nothing is committed yet. The inner destructor that
            // follows must not end a second level, or the outer batch would be committed here and
            // the other connection would already see "a".
            EXPECT_TRUE(inner.End().Ok());
        }
        EXPECT_EQ(store->GetText("b"), "two") << "the batch reads its own writes";
        EXPECT_FALSE(other->HasKey("a")) << "nothing is visible before the outermost batch ends";
        EXPECT_FALSE(other->HasKey("b"));
        EXPECT_TRUE(other->HasKey("before"));
    }
    // The outer scope has ended without an explicit End, so its destructor did the commit. The two
    // writes and the deletion become visible together.
    EXPECT_EQ(other->GetInt("a"), 1);
    EXPECT_EQ(other->GetText("b"), "two");
    EXPECT_FALSE(other->HasKey("before"));
    EXPECT_FALSE(store->EndBatch().Ok()) << "an end without a beginning is refused";

    // A process that dies inside a batch loses all of it, never a part.
    other.reset();
    // Both connections are closed before the fork, so the child inherits neither.
    store.reset();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto dying = SqlitePreferenceStore::Open(file);
        // Begun by hand and never ended: the child leaves with the batch open. Both writes succeed
        // inside it, so the exit code is 0 even though the file must not change.
        dying->BeginBatch();
        bool ok = dying->SetInt("a", 2).Ok() && dying->SetText("b", "three").Ok();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    store = SqlitePreferenceStore::Open(file);
    // These are the values of the first batch, 1 and "two", not the child's 2 and "three".
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetText("b"), "two");
    fs::remove_all(file.parent_path());
}

TEST(PrefsStore, CorruptFileIsReportedOnceMovedAsideAndReplaced) {
    fs::path dir = FreshFolder("corrupt");
    fs::path file = dir / "preferences.sqlite";
    // These bytes lack the header that every SQLite database starts with, so SQLite rejects the
    // file as not being a database.
    const std::string garbage(4096, 'Z');
    ASSERT_TRUE(files::WriteAtomic(file, std::string_view(garbage)).Ok());

    LogCapture log;
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_NE(store, nullptr);
    // The store is persistent despite the damage, because a new database has taken over the
    // original name. The old bytes survive unchanged under the new name.
    EXPECT_TRUE(store->Persistent());
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("preferences.sqlite.broken-1"));
    EXPECT_EQ(*files::ReadText(dir / "preferences.sqlite.broken-1"), garbage);

    ASSERT_TRUE(store->SetInt("after", 1).Ok());
    store.reset();
    // This Open finds a healthy file, so the log still holds just the one line of the first Open.
    EXPECT_EQ(SqlitePreferenceStore::Open(file)->GetInt("after"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    fs::remove_all(dir);
}

TEST(PrefsStore, ADatabaseOfAnotherShapeIsMovedAsideToo) {
    fs::path dir = FreshFolder("shape");
    fs::path file = dir / "preferences.sqlite";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // This is a valid database that already has a table called prefs, but with a single
        // column. Neither the file header nor a CREATE TABLE IF NOT EXISTS would show the
        // difference; the shape of the table has to be looked at.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    LogCapture log;
    auto store = SqlitePreferenceStore::Open(file);
    EXPECT_TRUE(store->Persistent());
    EXPECT_TRUE(store->SetText("k", "v").Ok());
    EXPECT_TRUE(files::Exists(dir / "preferences.sqlite.broken-1"));
    EXPECT_EQ(log.Lines().size(), 1u);
    fs::remove_all(dir);
}

TEST(PrefsStore, UnusableFolderFallsBackToMemory) {
    fs::path dir = FreshFolder("blocked");
    ASSERT_TRUE(files::WriteAtomic(dir / "file", std::string_view("x")).Ok());
    LogCapture log;
    // The parent of this path is a regular file, so no folder or database can be created there,
    // whichever user runs the test.
    auto store = SqlitePreferenceStore::Open(dir / "file" / "preferences.sqlite");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->Persistent());
    EXPECT_TRUE(store->SetInt("k", 2).Ok());
    EXPECT_EQ(store->GetInt("k"), 2);
    EXPECT_FALSE(log.Lines().empty());
    fs::remove_all(dir);
}

// A full disk is not a damaged file: the player's database stays where it is, unrenamed, and is
// used again once there is room.
TEST(PrefsStore, AFullDiskLeavesTheFileForTheNextRun) {
    fs::path dir = FreshFolder("full");
    fs::path file = dir / "preferences.sqlite";
    {
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_TRUE(store->SetInt("consent", 1).Ok());
    }
    // Any leftover side files go, so the next Open cannot build on them. fs::remove merely returns
    // false for a missing file, so it does not matter whether SQLite has already deleted them.
    for (const char* side : {"-wal", "-shm"}) fs::remove(dir / (std::string("preferences.sqlite") + side));

    // Forgets an earlier notice of this process, so the message expected below does not depend on
    // which tests ran before.
    files::ForgetStorageFullNotice();
    LogCapture log;
    {
        // Declared before the store, so the store is also closed while the limit still holds. The
        // limit ends with the block, and the Open further down runs without it.
        pg::testing::FileSizeLimit full(0);
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->Persistent());
    }
    EXPECT_FALSE(files::Exists(dir / "preferences.sqlite.broken-1"));
    EXPECT_TRUE(log.Contains("storage is full"));
    EXPECT_EQ(SqlitePreferenceStore::Open(file)->GetInt("consent"), 1);
    fs::remove_all(dir);
}

TEST(PrefsStore, AFolderThatCannotBeWrittenKeepsPreferencesInMemoryAndSaysSo) {
    fs::path dir = FreshFolder("readonly");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The fork confines the change of user to the child: rights given up there could not be
    // regained, and the parent needs its own for the cleanup. The child drops the group first,
    // since after setuid it may no longer be allowed to.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Permissions do not bind root: a root test run looks at the folder as an ordinary user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        LogCapture log;
        auto store = SqlitePreferenceStore::Open(dir / "preferences.sqlite");
        // A failed gtest expectation in the child would be recorded only in the child's copy of
        // the memory, so each group of checks has its own exit code instead.
        if (!store || store->Persistent() || !store->SetInt("k", 2).Ok() || store->GetInt("k") != 2) ::_exit(1);
        if (log.Lines().size() != 1 || !log.Contains("cannot be written") || !log.Contains("kept in memory")) ::_exit(2);
        if (log.Contains("moved") || log.Contains("broken")) ::_exit(3); // nothing was there to move
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not in memory, 2: not said, 3: claims a move, 10: cannot drop root";
    EXPECT_TRUE(fs::is_empty(dir));
    // Deleting entries inside a folder needs write permission on it, so the rights come back
    // before the cleanup in case the check above found leftovers.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
}
