#pragma once
// Reads of the content shipped with the program (the assets folder). On the desktop these are
// plain file reads; a phone build reads them from its package instead. Paths are relative to
// StreamingPath and must stay inside it (see StoragePaths.h).
#include "base/Result.h"
#include "platform/Files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

class LoadingStreaming {
public:
    static std::filesystem::path StreamingPath(); // paths::AssetsFolder()

    // None for an empty path or a file that cannot be read.
    static std::optional<files::Bytes> LoadFileBytes(std::string_view path);
    static std::optional<std::string> LoadFileString(std::string_view path);

    // The same read with the reason of a failure, for callers that report it.
    static Result<files::Bytes> Read(std::string_view path);
};

} // namespace pg
