#pragma once
// Whole-file reads by full path. None for an empty path, a missing file or a read error.
#include "engine/time/Task.h"
#include "platform/Files.h"

#include <optional>
#include <string>
#include <string_view>

namespace pg {

class LoadingFile {
public:
    static std::optional<files::Bytes> LoadFileBytes(std::string_view path);
    static std::optional<std::string> LoadFileString(std::string_view path);
    // The same read on a worker; none at once for an empty path.
    static Task<std::optional<files::Bytes>> LoadFileBytesAsync(std::string path);
    static Task<std::optional<std::string>> LoadFileStringAsync(std::string path);
};

} // namespace pg
