/*
 * Turns a cache key into a texture in two stages. The fetch function resolves the key to candidate
 * files, then a routine hands reading and decoding to a worker and resumes to build the texture.
 * The result, or null, goes back through done.
 */
#include "platform/image/ImageFiles.h"

#include "base/Log.h"
#include "engine/time/Background.h"
#include "engine/time/Routines.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"

namespace pg::image {

namespace {

// A picture file is a few hundred kilobytes; this keeps a damaged one from filling the memory.
constexpr std::uint64_t MaxFileBytes = 64ull << 20;

// Worker thread: the first of the files that reads and decodes.
std::optional<Image> ReadFirst(const std::vector<std::filesystem::path>& files, DecodeLimit limit) {
    for (const auto& file : files) {
        auto bytes = files::ReadAll(file, MaxFileBytes);
        if (!bytes) continue;
        auto decoded = Decode(*bytes, limit);
        // A decoded picture without pixels is passed over like a damaged one, and the warning then
        // carries no reason.
        if (decoded && decoded->Width() > 0 && decoded->Height() > 0) return std::move(*decoded);
        Log::Warning("[images] " + file.string() + " does not decode" + (decoded ? std::string() : ": " + decoded.Message()));
    }
    return std::nullopt;
}

} // namespace

TextureCache::Fetch DecodeFilesInBackground(FilesOf filesOf, TextureFilter filter, DecodeLimit limit) {
    return [filesOf = std::move(filesOf), filter, limit](const std::string& key, TextureCache::Done done) {
        std::vector<std::filesystem::path> files = filesOf ? filesOf(key) : std::vector<std::filesystem::path>{};
        // A key without files is answered before the fetch call returns, so the caller's done must
        // cope with being run at once.
        if (files.empty()) return done(nullptr);
        StartRoutine(LambdaTask([files = std::move(files), filter, limit, done = std::move(done)]() -> Task<> {
            std::optional<Image> image = co_await RunInBackground(ReadFirst, files, limit);
            if (!image) co_return done(nullptr);
            // Pixels() is only a view into the image, so the bytes are copied into a vector that
            // Texture::Create can be given.
            std::vector<std::uint8_t> rgba(image->Pixels().begin(), image->Pixels().end());
            done(Texture::Create(image->Width(), image->Height(), std::move(rgba), filter));
        }));
    };
}

} // namespace pg::image
