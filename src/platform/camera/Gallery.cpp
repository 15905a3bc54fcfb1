/*
 * Asks the desktop for the pictures folder, lists the photos in a given folder, and keeps dropped
 * files in a queue until they are taken. Listing reads the disk afresh on each call, while
 * PushDropped and TakeDropped meet in one process-wide queue that has no lock and hands files back
 * in the order they came. A folder that cannot be read gives an empty list rather than an
 * exception.
 */
#include "platform/camera/Gallery.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>

namespace pg::gallery {

namespace {
std::deque<std::filesystem::path>& Dropped() {
    static std::deque<std::filesystem::path> files;
    return files;
}

bool IsPhoto(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // tolower needs a value in the unsigned char range, so the lambda takes one; IMG_1.JPG then
    // matches as .jpg.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}
} // namespace

std::filesystem::path PicturesFolder() {
    const char* home = std::getenv("HOME");
    // A fixed command with no outside input.
    if (FILE* pipe = ::popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
        std::array<char, 4096> buffer{};
        std::string out;
        while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
        ::pclose(pipe);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        std::error_code ec;
        // Without a pictures folder of its own the tool answers the home folder itself: the
        // photos are then in ~/Pictures, as on most systems.
        const bool isHome = home && std::filesystem::equivalent(out, home, ec);
        if (!out.empty() && !isHome && std::filesystem::is_directory(out, ec)) return out;
    }
    return std::filesystem::path(home ? home : ".") / "Pictures";
}

std::vector<std::filesystem::path> ListPhotos(const std::filesystem::path& folder, std::size_t limit) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one unreadable entry from ending the loop, which stops once
        // ec is set.
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsPhoto(it->path())) out.push_back(it->path());
    }
    // Sorting comes before the cut because directory order is unspecified: with a limit of 2, the
    // files c, a, b give a, b.
    std::sort(out.begin(), out.end());
    if (out.size() > limit) out.resize(limit);
    return out;
}

void PushDropped(std::filesystem::path file) { Dropped().push_back(std::move(file)); }

std::optional<std::filesystem::path> TakeDropped() {
    if (Dropped().empty()) return std::nullopt;
    std::filesystem::path file = std::move(Dropped().front());
    Dropped().pop_front();
    return file;
}

} // namespace pg::gallery
