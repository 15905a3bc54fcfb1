// The folders of each kind of file and the one-time move of an older single-folder layout.
#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pg;

namespace {

// Everything the folder lookup may read from the environment. A variable that a test sets must be
// listed here, or it would stay set for the tests that follow.
const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                  "XDG_PICTURES_DIR"};

// Sets the environment for one test and puts the old one back afterwards.
class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // An unset variable is remembered as nullopt, apart from one set to an empty string,
            // so TearDown can restore either exactly.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
        root_ = fs::temp_directory_path() / ("pixelgem_paths_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        // The private folder override outlives a single test, so it is cleared both before and
        // after each one.
        paths::SetPrivateFolder({});
    }
    void TearDown() override {
        paths::SetPrivateFolder({});
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    // A failed ASSERT leaves only this helper, not the calling test, though the test is still
    // marked as failed. Callers count on WriteAtomic to create missing parent folders.
    static void Write(const fs::path& file, std::string_view text) { ASSERT_TRUE(files::WriteAtomic(file, text)); }
    // A file that cannot be read yields "<missing>", so a comparison fails with a readable value.
    static std::string Read(const fs::path& file) { return files::ReadText(file).ValueOr(std::string("<missing>")); }

    fs::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(Folders, EachKindHasItsVariableAndARelativeOrEmptyValueIsIgnored) {
    struct Case {
        const char* variable;
        fs::path (*folder)();
        const char* fallback; // under $HOME
    };
    // The variables are handled one at a time and unset at the end of each pass, so a folder
    // function that read the wrong variable would return its fallback and fail.
    const Case cases[] = {{"XDG_DATA_HOME", paths::PrivateFolder, ".local/share"},
                          {"XDG_CONFIG_HOME", paths::ConfigFolder, ".config"},
                          {"XDG_CACHE_HOME", paths::CacheFolder, ".cache"},
                          {"XDG_STATE_HOME", paths::StateFolder, ".local/state"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const fs::path fallback = root_ / "home" / c.fallback / "pixelgem";
        EXPECT_EQ(c.folder(), fallback);
        ::setenv(c.variable, (root_ / "xdg").c_str(), 1);
        EXPECT_EQ(c.folder(), root_ / "xdg" / "pixelgem");
        // Only an absolute path counts. "~/folder" is relative too, since expanding the tilde is
        // the shell's work and not part of the value.
        for (const char* ignored : {"", "relative/folder", "./here", "~/folder"}) {
            ::setenv(c.variable, ignored, 1);
            EXPECT_EQ(c.folder(), fallback) << "'" << ignored << "'";
        }
        ::unsetenv(c.variable);
    }
    // Downloads can be fetched again and live in the cache; the player's own images live with the
    // data, where clearing the cache does not reach them.
    EXPECT_EQ(paths::DownloadsFolder(), root_ / "home" / ".cache" / "pixelgem" / "Downloads");
    EXPECT_EQ(paths::OwnImagesFolder(), root_ / "home" / ".local" / "share" / "pixelgem" / "Images");
}

TEST_F(Folders, ADataFolderGivenOnTheCommandLineHoldsEveryKind) {
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_PICTURES_DIR", root_.c_str(), 1);
    const fs::path dir = root_ / "data";
    // Set after the XDG variables on purpose: the given folder must win over both of them, for
    // screenshots too.
    paths::SetPrivateFolder(dir);
    EXPECT_TRUE(paths::OneFolder());
    for (fs::path (*folder)() : {paths::PrivateFolder, paths::ConfigFolder, paths::CacheFolder, paths::StateFolder,
                                 paths::ScreenshotsFolder})
        EXPECT_EQ(folder(), dir);
    EXPECT_EQ(paths::DownloadsFolder(), dir / "Downloads");
    // In the single-folder layout own images stay under Downloads, unlike the Images folder used
    // when each kind has its own place.
    EXPECT_EQ(paths::OwnImagesFolder(), dir / "Downloads" / "Images");
    // Nothing to move: the folder is laid out as before.
    Write(dir / "preferences.sqlite", "prefs");
    // An empty result means no problems were met. The preferences stay put although
    // XDG_CONFIG_HOME names another folder.
    EXPECT_TRUE(paths::MoveToKindFolders().empty());
    EXPECT_EQ(Read(dir / "preferences.sqlite"), "prefs");
}

// Each step adds a source that outranks the ones before: the data folder, then ~/Pictures, then
// the folder named in user-dirs.dirs, and finally the environment variable. The order of the steps
// matters, as nothing added earlier is removed.
TEST_F(Folders, ScreenshotsGoToThePicturesFolder) {
    const fs::path home = root_ / "home";
    EXPECT_EQ(paths::ScreenshotsFolder(), home / ".local" / "share" / "pixelgem"); // no pictures folder
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(paths::ScreenshotsFolder(), home / "Pictures");
    fs::create_directories(home / "Bilder");
    Write(home / ".config" / "user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(paths::ScreenshotsFolder(), home / "Bilder");
    ::setenv("XDG_PICTURES_DIR", root_.c_str(), 1);
    EXPECT_EQ(paths::ScreenshotsFolder(), root_);
}

TEST_F(Folders, AnOlderLayoutIsMovedOnceAndNothingIsOverwritten) {
    const fs::path old = root_ / "home" / ".local" / "share" / "pixelgem";
    const fs::path config = root_ / "home" / ".config" / "pixelgem";
    const fs::path cache = root_ / "home" / ".cache" / "pixelgem";
    const fs::path state = root_ / "home" / ".local" / "state" / "pixelgem";
    // Old path to new path. The old folder is also today's data folder, so user_1.png moves within
    // it. The -wal file has to follow its database, because SQLite looks for it beside the
    // database and it may hold committed changes not yet written back.
    const std::map<fs::path, fs::path> moves = {
        {old / "preferences.sqlite", config / "preferences.sqlite"},
        {old / "preferences.sqlite-wal", config / "preferences.sqlite-wal"},
        {old / "Downloads" / "Pages" / "page_1.bin", cache / "Downloads" / "Pages" / "page_1.bin"},
        // An image may be one of the player's own pictures, which cannot be downloaded again.
        {old / "Downloads" / "Images" / "user_1.png", old / "Images" / "user_1.png"},
        {old / "analytics" / "main.jsonl", state / "analytics" / "main.jsonl"},
        {old / "notifications.json", state / "notifications.json"},
        {old / "remote_config.json", state / "remote_config.json"},
    };
    // Each file contains its own name, so reading the target later proves that the right file
    // arrived there.
    for (const auto& [from, to] : moves) Write(from, from.filename().string());
    Write(old / "Progress" / "a.sfs", "progress");

    EXPECT_TRUE(paths::MoveToKindFolders().empty());
    for (const auto& [from, to] : moves) {
        EXPECT_FALSE(fs::exists(from)) << from;
        EXPECT_EQ(Read(to), from.filename().string()) << to;
    }
    // The emptied Downloads folder is removed as well, while Progress belongs to the data folder
    // and is left alone.
    EXPECT_FALSE(fs::exists(old / "Downloads"));
    EXPECT_EQ(Read(old / "Progress" / "a.sfs"), "progress");

    // An older program started since wrote new files: the ones in use stay as they are.
    Write(old / "preferences.sqlite", "older program");
    Write(old / "notifications.json", "older program");
    // A target that already exists is not reported as a problem. Both files remain: the one in use
    // keeps its content and the older program's copy stays where it was written.
    EXPECT_TRUE(paths::MoveToKindFolders().empty());
    EXPECT_EQ(Read(config / "preferences.sqlite"), "preferences.sqlite");
    EXPECT_EQ(Read(state / "notifications.json"), "notifications.json");
    EXPECT_EQ(Read(old / "preferences.sqlite"), "older program");
}

TEST_F(Folders, AMoveThatCannotBeDoneLeavesTheOriginalAndSaysWhy) {
    const fs::path old = root_ / "home" / ".local" / "share" / "pixelgem";
    // Only one file is there to be moved, so exactly one problem is expected. A plain file in the
    // path blocks the folder even for root, which removing write permission would not.
    Write(old / "remote_config.json", "remote");
    // The state folder cannot be made: a plain file stands where its parent would be.
    Write(root_ / "home" / ".local" / "state", "in the way");
    auto problems = paths::MoveToKindFolders();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("state"), std::string::npos) << problems[0];
    EXPECT_EQ(Read(old / "remote_config.json"), "remote");
}

} // namespace
