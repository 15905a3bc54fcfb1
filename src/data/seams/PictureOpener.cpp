/*
 * Each request becomes one "[menu]" log line holding the picture's key and, for a level start, the
 * source's name; no state is kept between calls.
 */
#include "data/seams/PictureOpener.h"

#include "base/Log.h"

namespace pg {

std::string_view LevelStartSourceName(LevelStartSource source) {
    switch (source) {
    case LevelStartSource::main: return "main";
    case LevelStartSource::win: return "win";
    case LevelStartSource::gdpr: return "gdpr";
    case LevelStartSource::camera: return "camera";
    case LevelStartSource::daily: return "daily";
    }
    // Reached only by a value outside the enumerators, such as 5 cast to the type, which then
    // reads as "main".
    return "main";
}

bool LoggingPictureOpener::StartLevel(const ImageInfoPtr& image, LevelStartSource source) {
    // A null image is logged as "(none)" instead of being dereferenced.
    Log::Info("[menu] open picture " + (image ? image->Key : std::string("(none)")) + " from " +
              std::string(LevelStartSourceName(source)) + " (no game screen yet)");
    // Always false, since nothing was opened.
    return false;
}

void LoggingPictureOpener::OpenRestartDialog(const ImageInfoPtr& image) {
    Log::Info("[menu] restart dialog for " + (image ? image->Key : std::string("(none)")) + " (not built yet)");
}

void LoggingPictureOpener::OpenDeletePhotoDialog(const ImageInfoPtr& image) {
    Log::Info("[menu] delete-photo dialog for " + (image ? image->Key : std::string("(none)")) + " (not built yet)");
}

} // namespace pg
