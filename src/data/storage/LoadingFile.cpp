#include "data/storage/LoadingFile.h"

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

} // namespace pg
