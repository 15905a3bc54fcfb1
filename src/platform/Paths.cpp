/*
 * Works out the private and assets folders anew on each call, trying the override first, then the
 * environment, then fallback locations. Setters and lookups share one mutex, so an override may be
 * set on one thread while another asks. Nothing here creates a folder.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace pg::paths {
namespace fs = std::filesystem;
namespace {

std::mutex& PathMutex() {
    // Built on first use, so the lock is ready even for a call made during static initialisation.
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
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

} // namespace

fs::path PrivateFolder() {
    std::lock_guard lock(PathMutex());
    if (PrivateOverride()) return *PrivateOverride();
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pixelgem";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "pixelgem";
    return fs::current_path() / ".pixelgem";
}

void SetPrivateFolder(fs::path folder) {
    std::lock_guard lock(PathMutex());
    PrivateOverride() = std::move(folder);
}

fs::path AssetsFolder() {
    std::lock_guard lock(PathMutex());
    // An override or PIXELGEM_ASSETS is returned without checking that it exists, unlike the
    // folder beside the program.
    if (AssetsOverride()) return *AssetsOverride();
    if (const char* env = std::getenv("PIXELGEM_ASSETS"); env && *env) return env;
    std::error_code ec;
    if (fs::path beside = ProgramFolder() / "assets"; fs::is_directory(beside, ec)) return beside;
#ifdef PIXELGEM_INSTALLED_ASSETS
    // An installed program: the data folder of its prefix (bin/pixelgem -> share/pixelgem).
    fs::path installed = (ProgramFolder() / PIXELGEM_INSTALLED_ASSETS).lexically_normal();
    if (fs::is_regular_file(installed / "config" / "game_config.json", ec)) return installed;
#endif
    return fs::path(PIXELGEM_SOURCE_DIR) / "assets";
}

void SetAssetsFolder(fs::path folder) {
    std::lock_guard lock(PathMutex());
    AssetsOverride() = std::move(folder);
}

} // namespace pg::paths
