/*
 * Turns names that may come from outside into file names and paths, letting through only those
 * whose every part passes the same plain-name check. A refusal is logged with a shortened,
 * printable copy of the name, and the caller gets an error or an empty optional, so no path is
 * ever built from it.
 */
#include "data/storage/StoragePaths.h"

#include "base/Log.h"
#include "platform/Files.h"

namespace pg::storage {
namespace {

// A name as it may appear in a log line: shortened, control characters shown as '?'.
std::string Printable(std::string_view name) {
    std::string shown(name.substr(0, 200));
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and turning
    // into '?' where char is signed.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

} // namespace

bool IsSafeRelativeName(std::string_view relative) {
    if (relative.empty()) return false;
    while (true) {
        std::size_t slash = relative.find('/');
        // Without a slash left, find gives npos and substr takes the whole rest, so the last part
        // is checked before the loop ends.
        if (!files::IsSafeFileName(relative.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        relative.remove_prefix(slash + 1);
    }
}

Result<std::filesystem::path> ResolveUnder(const std::filesystem::path& folder, std::string_view relative) {
    if (!IsSafeRelativeName(relative)) {
        std::string shown = Printable(relative);
        Log::Warning("[storage] refused unsafe file name \"" + shown + "\"");
        return Error("unsafe file name \"" + shown + "\"");
    }
    return folder / std::filesystem::path(std::string(relative));
}

std::optional<std::string> FormatKeyFileName(std::string_view format, std::string_view key) {
    if (!files::IsSafeFileName(key)) {
        std::string shown = Printable(key);
        Log::Warning("[storage] refused picture key \"" + shown + "\": not a plain file name");
        return std::nullopt;
    }
    std::string name(format);
    std::size_t at = name.find("{0}");
    // Only the first "{0}" is replaced; a format without one comes back unchanged, whatever the
    // key.
    if (at != std::string::npos) name.replace(at, 3, key);
    return name;
}

bool IsLeftoverTempFile(std::string_view name) { return files::IsTempFileName(name); }

} // namespace pg::storage
