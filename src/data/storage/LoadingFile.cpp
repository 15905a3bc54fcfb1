/*
 * Wraps the platform's whole-file reads so that every failure becomes none, without a reason or a
 * log line. An empty file still gives a value, of length 0.
 */
#include "data/storage/LoadingFile.h"

#include "engine/time/Background.h"

namespace pg {

std::optional<files::Bytes> LoadingFile::LoadFileBytes(std::string_view path) {
    if (path.empty()) return std::nullopt;
    auto bytes = files::ReadAll(std::string(path));
    if (!bytes.Ok()) return std::nullopt;
    return std::move(bytes).Value();
}

std::optional<std::string> LoadingFile::LoadFileString(std::string_view path) {
    if (path.empty()) return std::nullopt;
    auto text = files::ReadText(std::string(path));
    if (!text.Ok()) return std::nullopt;
    return std::move(text).Value();
}

// The path is taken by value because the coroutine's frame must own the text while the background
// read is awaited; the synchronous function takes only a view.
Task<std::optional<files::Bytes>> LoadingFile::LoadFileBytesAsync(std::string path) {
    if (path.empty()) co_return std::nullopt;
    co_return co_await RunInBackground(&LoadingFile::LoadFileBytes, path);
}

Task<std::optional<std::string>> LoadingFile::LoadFileStringAsync(std::string path) {
    if (path.empty()) co_return std::nullopt;
    co_return co_await RunInBackground(&LoadingFile::LoadFileString, path);
}

} // namespace pg
