// Where a desktop start without --data-dir puts each kind of file, and the move of a data folder an
// earlier version laid out.
#include "ScriptedProgram.h"

namespace fs = std::filesystem;

namespace {

// Starts the program headless with exactly this environment (and the display variables) and
// waits until it has drawn its first screenshot and quit; its exit code.
int StartOnce(const fs::path& cwd, std::vector<std::string> env, std::vector<std::string> extra = {}) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        std::string log = (cwd / "program.log").string();
        if (std::FILE* err = std::fopen(log.c_str(), "a")) ::dup2(::fileno(err), 2);
        env.insert(env.end(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
        std::vector<std::string> args = {PIXELGEM_PROGRAM_PATH, "--offline", "--screenshot-after", "1",
                                         (cwd / "shot.png").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) found.push_back(fs::relative(e.path(), folder));
    return found;
}

} // namespace

TEST(DesktopFolders, EachKindOfFileGoesToItsXdgFolderAndAnOlderDataFolderIsMovedThere) {
    const fs::path root = pgtest::E2eFolder("xdg", {});
    const fs::path data = root / "data" / "pixelgem", config = root / "config" / "pixelgem",
                   cache = root / "cache" / "pixelgem", state = root / "state" / "pixelgem";
    fs::create_directories(root / "home");
    const std::vector<std::string> env = {"HOME=" + (root / "home").string(),
                                          "XDG_DATA_HOME=" + (root / "data").string(),
                                          "XDG_CONFIG_HOME=" + (root / "config").string(),
                                          "XDG_CACHE_HOME=" + (root / "cache").string(),
                                          "XDG_STATE_HOME=" + (root / "state").string()};

    // An earlier version kept everything in the data folder, as --data-dir still does.
    ASSERT_EQ(StartOnce(root, env, {"--data-dir", data.string()}), 0);
    for (const char* file : {"preferences.sqlite", "remote_config.json", "analytics/main.jsonl"})
        ASSERT_TRUE(fs::exists(data / file)) << file;
    ASSERT_TRUE(fs::is_directory(data / "Downloads" / "Pages"));
    ASSERT_TRUE(pg::files::WriteAtomic(data / "Downloads" / "Images" / "user_1.png", std::string_view("own picture")));
    ASSERT_TRUE(pg::files::AppendLine(data / "analytics" / "main.jsonl", R"({"event":"earlier_run"})"));
    EXPECT_FALSE(fs::exists(config)) << "--data-dir keeps everything in its folder";
    EXPECT_FALSE(fs::exists(state));
    EXPECT_FALSE(fs::exists(cache));

    ASSERT_EQ(StartOnce(root, env), 0);
    EXPECT_TRUE(fs::exists(config / "preferences.sqlite"));
    EXPECT_TRUE(fs::is_directory(cache / "Downloads" / "Pages"));
    EXPECT_TRUE(fs::exists(state / "remote_config.json"));
    EXPECT_TRUE(fs::exists(state / "notifications.json"));
    // The events of the earlier runs were moved, not started afresh.
    EXPECT_NE(pg::files::ReadText(state / "analytics" / "main.jsonl").ValueOr("").find("earlier_run"), std::string::npos);
    // The player's own picture stays with the player's data, out of the cache.
    EXPECT_EQ(pg::files::ReadText(data / "Images" / "user_1.png").ValueOr(""), "own picture");
    for (const fs::path& left : FilesUnder(data)) // and the lock of the running game
        EXPECT_TRUE(left.string().starts_with("Images/") || left == "pixelgem.lock") << left << " was left in the data folder";
    fs::remove_all(root);
}

TEST(DesktopFolders, RelativeXdgValuesAreIgnored) {
    const fs::path root = pgtest::E2eFolder("xdgrel", {});
    fs::create_directories(root / "home");
    ASSERT_EQ(StartOnce(root, {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=config", "XDG_CACHE_HOME=",
                               "XDG_STATE_HOME=state", "XDG_DATA_HOME=data"}),
              0);
    EXPECT_TRUE(fs::exists(root / "home" / ".config" / "pixelgem" / "preferences.sqlite"));
    EXPECT_TRUE(fs::is_directory(root / "home" / ".cache" / "pixelgem" / "Downloads"));
    EXPECT_TRUE(fs::exists(root / "home" / ".local" / "state" / "pixelgem" / "remote_config.json"));
    for (const char* relative : {"config", "state", "data"}) EXPECT_FALSE(fs::exists(root / relative)) << relative;
    fs::remove_all(root);
}
