#pragma once
// Record files under the private folder (the progress store's per-picture files). Paths are
// relative to LoadingLocal::LocalPath() and must stay inside it (StoragePaths.h); a refused path
// is logged and never touches the disk.
//
// A save builds the whole file in memory first and then replaces the old file atomically, so a
// saver that fails part-way, a crash or a full disk never leaves a partial or empty file where a
// good record was. Works synchronously on the calling thread.
#include "data/storage/IBinaryFormatData.h"
#include "base/Log.h"
#include "base/Result.h"
#include "base/BinaryStream.h"
#include "platform/Files.h"

#include <concepts>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pg {

class LoadingBinary {
public:
    // saver(binary::Writer&) returns void or Result<void>. Succeeds when it finished without
    // failure (no error, no exception) and the file was written; every failure is logged.
    template <class Saver>
        requires std::invocable<Saver&, binary::Writer&>
    static Result<void> SaveBinary(std::string_view fileNamePath, Saver&& saver);
    static Result<void> SaveBinary(std::string_view fileNamePath, const IBinaryFormatData& obj);
    // A file of length 0 (a marker).
    static Result<void> SaveEmpty(std::string_view fileNamePath);

    // loader(binary::Reader&) returns void or Result<void>. False, without calling the loader,
    // when the file does not exist; otherwise true when the loader finished without failure and
    // read nothing past the end of the file.
    template <class Loader>
        requires std::invocable<Loader&, binary::Reader&>
    static bool LoadBinary(std::string_view fileNamePath, Loader&& loader);
    static bool LoadBinary(std::string_view fileNamePath, IBinaryFormatData& obj);

    static bool Exists(std::string_view fileNamePath);
    // True when the file existed and was deleted.
    static bool Remove(std::string_view fileNamePath);
    // Full paths of the files in that folder (temporary files of interrupted writes left out).
    static std::vector<std::string> GetFileSaves(std::string_view directory);
    static bool DirectoryExists(std::string_view directoryNamePath);
    static void CreateDirectory(std::string_view directoryNamePath);

    // The building blocks of the templates above.
    static std::optional<std::filesystem::path> PathOf(std::string_view fileNamePath);
    static Result<void> Commit(std::string_view fileNamePath, const std::vector<std::uint8_t>& bytes);
    static std::optional<files::Bytes> ReadExisting(std::string_view fileNamePath);
    static void LogFailure(std::string_view what, std::string_view fileNamePath, std::string_view message);
};

template <class Saver>
    requires std::invocable<Saver&, binary::Writer&>
Result<void> LoadingBinary::SaveBinary(std::string_view fileNamePath, Saver&& saver) {
    binary::Writer writer;
    try {
        using R = std::invoke_result_t<Saver&, binary::Writer&>;
        if constexpr (std::is_void_v<R>) {
            saver(writer);
        } else {
            Result<void> saved = saver(writer);
            if (!saved.Ok()) {
                LogFailure("save", fileNamePath, saved.Message());
                return saved;
            }
        }
    } catch (const std::exception& e) {
        LogFailure("save", fileNamePath, e.what());
        return Error(e.what());
    } catch (...) {
        LogFailure("save", fileNamePath, "unknown failure");
        return Error("unknown failure");
    }
    return Commit(fileNamePath, writer.Bytes());
}

template <class Loader>
    requires std::invocable<Loader&, binary::Reader&>
bool LoadingBinary::LoadBinary(std::string_view fileNamePath, Loader&& loader) {
    std::optional<files::Bytes> bytes = ReadExisting(fileNamePath);
    if (!bytes) return false;
    binary::Reader reader(*bytes);
    try {
        using R = std::invoke_result_t<Loader&, binary::Reader&>;
        if constexpr (std::is_void_v<R>) {
            loader(reader);
        } else {
            Result<void> loaded = loader(reader);
            if (!loaded.Ok()) {
                LogFailure("load", fileNamePath, loaded.Message());
                return false;
            }
        }
    } catch (const std::exception& e) {
        LogFailure("load", fileNamePath, e.what());
        return false;
    } catch (...) {
        LogFailure("load", fileNamePath, "unknown failure");
        return false;
    }
    if (!reader.Ok()) {
        LogFailure("load", fileNamePath, reader.ErrorText());
        return false;
    }
    return true;
}

} // namespace pg
