#pragma once
// Image files as textures for a TextureCache: each file is read and decoded on a worker thread and
// its texture made on the main thread, so a frame never waits for a PNG to inflate.
//
//   TextureCache previews(image::DecodeFilesInBackground([](const std::string& key) {
//       return std::optional(folder / (key + ".png")); }), 32);
#include "engine/render/TextureCache.h"
#include "platform/image/ImageCodec.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pg::image {

// The first readable, decodable file of those `filesOf` names for a key (none: the key answers
// null). A file that is there but does not decode is logged.
using FilesOf = std::function<std::vector<std::filesystem::path>(const std::string& key)>;
// Images larger than `limit` are refused from their header (logged, as one that does not decode).
TextureCache::Fetch DecodeFilesInBackground(FilesOf filesOf, TextureFilter filter = TextureFilter::Point,
                                            DecodeLimit limit = {});

} // namespace pg::image
