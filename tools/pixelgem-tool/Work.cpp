/*
 * Loads a picture together with its progress grid and packs both into a Work. The lookup by key
 * goes through several folders for the image and then through the saved progress; the lookup by
 * path decodes that one file and leaves the grid as constructed. Both end in Build, so a work is
 * measured with the same page size either way.
 */
#include "Work.h"

#include "data/storage/LoadingLocal.h"
#include "model/ImageProgressData.h"
#include "model/PictureBounds.h"
#include "model/SourceImageHelper.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <filesystem>

namespace pg::tool {
namespace {

namespace fs = std::filesystem;

// The page size the game opens pictures with.
constexpr PageSize GamePageSize{10, 20};

// A decoding message gets the path put in front; a reading message is passed on as it came.
Result<Image> ReadPicture(const fs::path& path) {
    auto bytes = files::ReadAll(path, 64ull << 20);
    if (!bytes) return Error(bytes.Message());
    auto image = PictureBounds::Decode(*bytes);
    if (!image) return Error(path.string() + ": " + image.Message());
    return std::move(*image);
}

Work Build(std::string name, bool fromKey, const Image& image, ProgressGrid& grid) {
    Work work;
    work.Name = std::move(name);
    work.FromKey = fromKey;
    work.Info = SourceImageHelper::GetImageInfo(image, grid, GamePageSize, AutoSaveSteps{});
    return work;
}

} // namespace

Result<Work> LoadWorkByKey(const std::string& key, const std::string& dataDir) {
    if (key.empty() || !files::IsSafeFileName(key))
        return Error("\"" + key + "\" is not a picture key (a plain record name)");
    if (!dataDir.empty()) {
        std::error_code ec;
        if (!fs::is_directory(dataDir, ec)) return Error(dataDir + ": not a folder");
        // This has to come before Setup and the folder lookups below, which are meant to see the
        // given folder.
        paths::SetPrivateFolder(dataDir);
    }
    LoadingLocal::Setup();
    const std::string file = "Images/" + key + ".png";
    std::optional<Image> image;
    std::string why = "no image of picture " + key;
    // The first image that decodes wins. One that is present but unreadable doesn't end the
    // search: its message is kept in why and the next folder is tried.
    for (const fs::path& folder : {LoadingLocal::DownloadsPath(), LoadingLocal::KeptPath(), paths::AssetsFolder()}) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / file, ec)) continue;
        auto read = ReadPicture(folder / file);
        if (read) {
            image = std::move(*read);
            break;
        }
        why = read.Message();
    }
    if (!image) return Error(why);

    ProgressGrid grid(image->Width(), image->Height());
    const fs::path progress = LoadingLocal::LocalPath() / "Progress";
    std::error_code ec;
    // An .sfs record takes precedence; the .cfs marker is looked for when there is no .sfs file.
    if (fs::is_regular_file(progress / (key + ".sfs"), ec)) {
        auto bytes = files::ReadAll(progress / (key + ".sfs"), 64ull << 20);
        if (!bytes) return Error(bytes.Message());
        auto record = ImageProgressData::FromBytes(*bytes);
        if (!record) return Error((progress / (key + ".sfs")).string() + ": " + record.Message());
        if (record->Key != key) return Error((progress / (key + ".sfs")).string() + " is the record of another picture");
        // A record without a grid is valid and leaves the new grid untouched.
        if (record->Progress) {
            if (record->Progress->Width() != grid.Width() || record->Progress->Height() != grid.Height())
                return Error("the record of " + key + " does not fit its picture's size");
            grid = *record->Progress;
        }
    } else if (fs::is_regular_file(progress / (key + ".cfs"), ec)) {
        grid.Fill(true); // finished: only the marker is kept
    }
    return Build(key, true, *image, grid);
}

Result<Work> LoadWorkFromFile(const std::string& path) {
    PG_TRY(image, ReadPicture(path));
    ProgressGrid grid(image.Width(), image.Height());
    // The extension stays in the name: "art/cat.png" gives "cat.png".
    return Build(fs::path(path).filename().string(), false, image, grid);
}

} // namespace pg::tool
