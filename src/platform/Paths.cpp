/*
 * Works out where data, settings, cache, state, screenshots and assets lie, from overrides,
 * environment variables and fixed fallbacks. Paths are computed anew on each call, so a changed
 * override counts from the next call on. With a private folder set, the four kinds share it;
 * without one, each has its own XDG place, and MoveToKindFolders carries files there from the data
 * folder. Both overrides sit behind one mutex that is not recursive, so nothing that takes it may
 * be called while it is held.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

namespace pg::paths {
namespace fs = std::filesystem;
namespace {

std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}
std::optional<fs::path>& PrivateOverride() {
    static std::optional<fs::path> p;
    return p;
}
std::optional<fs::path>& AssetsOverride() {
    static std::optional<fs::path> p;
    return p;
}

fs::path ProgramFolder() {
    std::error_code ec;
    // This link names the running program whatever the working folder is. On failure the result is
    // empty, and "assets" joined to it is looked up in the working folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// An XDG folder variable counts only when it holds an absolute path.
std::optional<fs::path> XdgVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

fs::path Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return fs::path();
}

// $VARIABLE/pixelgem, else $HOME/fallback/pixelgem, else .pixelgem in the working folder.
fs::path KindFolder(const char* variable, const fs::path& fallback) {
    if (auto xdg = XdgVariable(variable)) return *xdg / "pixelgem";
    if (fs::path home = Home(); !home.empty()) return home / fallback / "pixelgem";
    return fs::current_path() / ".pixelgem";
}

// The override, or the folder of that kind.
fs::path Folder(const char* variable, const fs::path& fallback) {
    {
        std::lock_guard lock(PathMutex());
        if (PrivateOverride()) return *PrivateOverride();
    }
    return KindFolder(variable, fallback);
}

// Moves one file or folder to a free place; nothing when the source is missing or the target taken.
void MoveIfFree(const fs::path& from, const fs::path& to, std::vector<std::string>& problems) {
    std::error_code ec;
    // symlink_status sees the link itself, so a dangling link counts as present, as source and as
    // target. The target test matters because rename would replace an existing file without a
    // word.
    if (!fs::exists(fs::symlink_status(from, ec))) return;
    if (fs::exists(fs::symlink_status(to, ec))) return;
    fs::create_directories(to.parent_path(), ec);
    if (ec) {
        problems.push_back("cannot create " + to.parent_path().string() + ": " + ec.message());
        return;
    }
    fs::rename(from, to, ec);
    if (!ec) return;
    // EXDEV means the two places lie on different file systems, where rename cannot work; only
    // then is the slower copy tried.
    if (ec.value() != EXDEV) {
        problems.push_back("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
        return;
    }
    // Another file system: a whole copy beside the target first, so the target is never half there.
    fs::path partial = to;
    partial += ".moving";
    // Clears what an interrupted earlier copy left, so old files do not mix with the new ones.
    fs::remove_all(partial, ec);
    fs::copy(from, partial, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::rename(partial, to, ec);
    if (ec) {
        problems.push_back("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return;
    }
    // The source goes only after the whole copy stands under its final name, so a failure before
    // this point leaves it untouched.
    fs::remove_all(from, ec);
    if (ec) problems.push_back("copied " + from.string() + " to " + to.string() + " but cannot remove it: " + ec.message());
}

// XDG_PICTURES_DIR from the user-dirs file: XDG_PICTURES_DIR="$HOME/Pictures".
std::optional<fs::path> UserDirsPictures() {
    fs::path file = XdgVariable("XDG_CONFIG_HOME").value_or(Home() / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The length test turns away a line that is nothing but the 18 characters of the key: its
        // last quote is the opening one, and the count given to substr would fall below zero.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.starts_with("$HOME")) {
            if (Home().empty()) return std::nullopt;
            // Puts the home folder in place of the five characters "$HOME": with HOME=/home/u,
            // "$HOME/Pictures" gives /home/u/Pictures. A value that starts with another variable
            // is not expanded and fails the absolute-path test.
            value = Home().string() + value.substr(5);
        }
        fs::path path(value);
        if (path.is_absolute() && path != Home()) return path;
    }
    return std::nullopt;
}

} // namespace

fs::path PrivateFolder() { return Folder("XDG_DATA_HOME", fs::path(".local") / "share"); }
fs::path ConfigFolder() { return Folder("XDG_CONFIG_HOME", ".config"); }
fs::path CacheFolder() { return Folder("XDG_CACHE_HOME", ".cache"); }
fs::path StateFolder() { return Folder("XDG_STATE_HOME", fs::path(".local") / "state"); }
fs::path DownloadsFolder() { return CacheFolder() / "Downloads"; }

bool OneFolder() {
    std::lock_guard lock(PathMutex());
    return PrivateOverride().has_value();
}

void SetPrivateFolder(fs::path folder) {
    std::lock_guard lock(PathMutex());
    // An empty path takes the override away, which brings back the separate XDG folders.
    if (folder.empty()) PrivateOverride().reset();
    else PrivateOverride() = std::move(folder);
}

fs::path OwnImagesFolder() {
    if (OneFolder()) return DownloadsFolder() / "Images";
    // Kept out of the cache folder, whose contents may be cleared, because these images belong to
    // the player's data.
    return PrivateFolder() / "Images";
}

fs::path ScreenshotsFolder() {
    if (OneFolder()) return PrivateFolder();
    std::error_code ec;
    // Each candidate must already exist as a folder, since nothing is created here; a stale
    // setting falls through to the next one.
    if (auto env = XdgVariable("XDG_PICTURES_DIR"); env && fs::is_directory(*env, ec)) return *env;
    if (auto listed = UserDirsPictures(); listed && fs::is_directory(*listed, ec)) return *listed;
    if (fs::path home = Home(); !home.empty() && fs::is_directory(home / "Pictures", ec)) return home / "Pictures";
    return PrivateFolder();
}

// Can run again without harm: what has moved is missing at its source, and a taken target is left
// alone. Problems are collected, so one file that cannot move does not hold back the others.
std::vector<std::string> MoveToKindFolders() {
    std::vector<std::string> problems;
    // With an override the old and new folders are the same, so there is nothing to sort out.
    if (OneFolder()) return problems;
    const fs::path data = PrivateFolder();
    std::error_code ec;
    // The player's own pictures' images lay among the downloaded ones: every image stays with the
    // player's data, since which ones are the player's own is not known here.
    const fs::path oldImages = data / "Downloads" / "Images";
    if (fs::is_directory(oldImages, ec)) {
        for (const auto& entry : fs::directory_iterator(oldImages, ec))
            if (entry.is_regular_file(ec)) MoveIfFree(entry.path(), OwnImagesFolder() / entry.path().filename(), problems);
    }
    // Must follow the loop above, or the images would go into the cache along with the folder.
    MoveIfFree(data / "Downloads", DownloadsFolder(), problems);
    // The preference database: its journals first, so the database never arrives without them.
    const char* prefs = "preferences.sqlite";
    // When a database already stands at the target, the old journals stay behind too, since an
    // SQLite journal belongs only to the database it was written for.
    if (!fs::exists(fs::symlink_status(ConfigFolder() / prefs, ec))) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            MoveIfFree(data / (std::string(prefs) + suffix), ConfigFolder() / (std::string(prefs) + suffix), problems);
        MoveIfFree(data / prefs, ConfigFolder() / prefs, problems);
    }
    for (const char* name : {"analytics", "notifications.json", "remote_config.json"})
        MoveIfFree(data / name, StateFolder() / name, problems);
    return problems;
}

fs::path AssetsFolder() {
    std::lock_guard lock(PathMutex());
    if (AssetsOverride()) return *AssetsOverride();
    // Goes before the search below and is taken without checking that the folder exists.
    if (const char* env = std::getenv("PIXELGEM_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (fs::path beside = ProgramFolder() / "assets"; fs::is_directory(beside, ec)) return beside;
#ifdef PIXELGEM_INSTALLED_ASSETS
    // An installed program: the data folder of its prefix (bin/pixelgem -> share/pixelgem).
    fs::path installed = (ProgramFolder() / PIXELGEM_INSTALLED_ASSETS).lexically_normal();
    // Asks for a file inside, so an empty or unrelated folder at that place is not taken for the
    // assets.
    if (fs::is_regular_file(installed / "config" / "game_config.json", ec)) return installed;
#endif
    // The source tree's path, fixed at build time, is the last resort and is returned unchecked.
    return fs::path(PIXELGEM_SOURCE_DIR) / "assets";
}

fs::path FontFile() {
    std::error_code ec;
    fs::path shipped = AssetsFolder() / "fonts" / "DejaVuSans.ttf";
    if (fs::is_regular_file(shipped, ec)) return shipped;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

fs::path IconFile(const std::string& appId) {
    std::error_code ec;
    const std::string name = appId + ".png";
    // Looks beside the program first, then in the icon theme next to the assets:
    // /usr/share/pixelgem leads to /usr/share/icons/hicolor/64x64/apps. Without a match the result
    // is an empty path.
    for (const fs::path& icon : {ProgramFolder() / "icons" / "64x64" / name,
                                 (AssetsFolder() / ".." / "icons" / "hicolor" / "64x64" / "apps" / name).lexically_normal()})
        if (fs::is_regular_file(icon, ec)) return icon;
    return {};
}

void SetAssetsFolder(fs::path folder) {
    std::lock_guard lock(PathMutex());
    AssetsOverride() = std::move(folder);
}

} // namespace pg::paths
