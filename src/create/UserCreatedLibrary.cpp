#include "create/UserCreatedLibrary.h"

#include "data/serialization/Serializer.h"
#include "data/serialization/SerializerAsync.h"
#include "data/storage/LoadingLocal.h"
#include "base/Log.h"
#include "engine/time/Background.h"
#include "engine/time/Routines.h"
#include "model/SizeClass.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/image/ImageCodec.h"
#include "services/ui/Toasts.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

namespace pg {

namespace {
constexpr std::string_view kErrorCreatePicture = "error_create_picture";

// A document that cannot be read is moved here (numbered beside earlier copies), never replaced.
constexpr std::string_view kDamagedFolder = "Damaged";

// The document as it was read: a missing file is an empty library; one that cannot be read is
// moved aside, so the list rebuilt from the images can be written without destroying it.
UserCreatedLibrary::Loaded ReadDocument(std::filesystem::path path) {
    UserCreatedLibrary::Loaded loaded;
    if (auto made = files::MakeDirs(path.parent_path()); !made)
        Log::Warning("[UserCreatedLibrary] " + made.Message());
    Result<LibraryInfo> info = LibraryInfo{};
    if (auto graph = serialization::ReadGraphFile(path); !graph) {
        info = Error(graph.Message());
    } else if (*graph) {
        info = GraphMapping<LibraryInfo>::FromGraph(**graph);
    }
    if (info) {
        loaded.Info = std::make_shared<LibraryInfo>(std::move(info).Value());
        return loaded;
    }
    loaded.Info = std::make_shared<LibraryInfo>();
    loaded.Problem = info.Message();
    auto moved = files::MoveAsideNumbered(path, path.parent_path() / std::string(kDamagedFolder));
    if (moved) {
        loaded.KeptAs = *moved;
    } else {
        loaded.Problem += "; it cannot be moved aside (" + moved.Message() + ")";
    }
    return loaded;
}

// The size of a PNG from its header, without decoding it.
std::optional<std::pair<std::int64_t, std::int64_t>> PngSize(const std::filesystem::path& file) {
    auto bytes = files::ReadAll(file, 64ull << 20);
    if (!bytes || bytes->size() < 24 || !image::LooksLikePng(*bytes)) return std::nullopt;
    const std::uint8_t* b = bytes->data();
    if (std::string_view(reinterpret_cast<const char*>(b + 12), 4) != "IHDR") return std::nullopt;
    auto big = [](const std::uint8_t* p) { return (std::int64_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
    std::int64_t width = big(b + 16), height = big(b + 20);
    if (width <= 0 || height <= 0) return std::nullopt;
    return std::pair{width, height};
}

} // namespace

UserCreatedLibrary::UserCreatedLibrary(Context context) : context_(std::move(context)) {
    std::filesystem::path root = context_.Root.empty() ? LoadingLocal::LocalPath() : context_.Root;
    path_ = root / std::string(LibraryManager::LibrariesFolder) / std::string(FileName);
    // The callback captures this object, which is why the destructor replaces it with an empty
    // one. It returns null until the document is loaded.
    if (context_.Library) context_.Library->SetUserLibrarySource([this] { return std::shared_ptr<const LibraryInfo>(libraryInfo_); });
}

UserCreatedLibrary::~UserCreatedLibrary() {
    if (context_.Library) context_.Library->SetUserLibrarySource({});
}

std::int64_t UserCreatedLibrary::Now() const {
    if (context_.NowMilliseconds) return context_.NowMilliseconds();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void UserCreatedLibrary::Fail() {
    Toasts::Show(std::string(kErrorCreatePicture));
}

Task<> UserCreatedLibrary::Initialize() {
    co_await LoadLibrary();
    if (rebuildPending_) {
        // The images of the library's own pictures must not be taken for the player's: wait a
        // little for the device's library (it is read from the disk at start-up as well).
        for (int i = 0; i < 100 && context_.Library && !context_.Library->Library(); ++i) co_await Delay(0.05);
        RebuildFromImages();
        co_await SaveAsync();
    }
    if (context_.Library) context_.Library->RefreshLibrary();
}

Task<> UserCreatedLibrary::LoadLibrary() {
    if (libraryInfo_) co_return;
    // The worker only reads the file; the result is published here, on the main thread.
    Loaded loaded = co_await RunInBackground(ReadDocument, path_);
    if (!libraryInfo_) Take(std::move(loaded));
}

void UserCreatedLibrary::CacheLibrary() {
    if (libraryInfo_) return;
    Take(ReadDocument(path_));
    if (rebuildPending_) RebuildFromImages(); // written with the next change
}

void UserCreatedLibrary::Take(Loaded loaded) {
    libraryInfo_ = std::move(loaded.Info);
    if (loaded.Problem.empty()) return;
    rebuildPending_ = true;
    damage_ = std::move(loaded.Problem);
    keptAs_ = std::move(loaded.KeptAs);
    // Whatever could not be moved aside must not be written over either.
    if (keptAs_.empty()) writable_ = false;
}

std::vector<std::filesystem::path> UserCreatedLibrary::ImageFolders() const {
    if (!context_.Root.empty()) return {context_.Root / "Downloads" / "Images"};
    std::vector<std::filesystem::path> folders = {paths::OwnImagesFolder()};
    if (std::filesystem::path downloads = paths::DownloadsFolder() / "Images"; downloads != folders.front())
        folders.push_back(downloads); // where an earlier version kept them
    return folders;
}

void UserCreatedLibrary::RebuildFromImages() {
    if (!std::exchange(rebuildPending_, false) || !libraryInfo_) return;
    // An own picture is an image whose name is its key, the decimal creation time, and which no
    // picture of the library has.
    std::set<std::string> known;
    if (context_.Library && context_.Library->Library())
        for (const ImageInfoPtr& entry : context_.Library->Library()->Images)
            if (entry) known.insert(entry->Key);
    std::vector<std::pair<std::string, std::int64_t>> found; // key, cells
    std::string where;
    for (const std::filesystem::path& folder : ImageFolders()) {
        where += (where.empty() ? "" : " and ") + folder.string();
        for (const std::string& name : files::ListFiles(folder)) {
            if (!name.ends_with(".png")) continue;
            std::string key = name.substr(0, name.size() - 4);
            if (key.empty() || key.size() > 19 ||
                !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            if (!known.insert(key).second || (context_.FindPicture && context_.FindPicture(key))) continue;
            auto size = PngSize(folder / name);
            if (!size) continue;
            found.emplace_back(std::move(key), size->first * size->second);
        }
    }
    // In the order they were made.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    for (auto& [key, cells] : found) {
        auto entry = std::make_shared<ImageInfo>();
        entry->Key = key;
        entry->Complexity = GetComplexity(cells);
        entry->UserCreated = true;
        libraryInfo_->Images.push_back(std::move(entry));
    }
    std::string kept = keptAs_.empty() ? std::string("left where it is, and the list is not written in this run")
                                       : "kept as " + keptAs_.string();
    Log::Error("[UserCreatedLibrary] " + path_.string() + " could not be read (" + damage_ + "); " + kept +
               "; the list was rebuilt from " + std::to_string(found.size()) + " own-picture images in " + where);
}

Task<bool> UserCreatedLibrary::SaveAsync() {
    if (!libraryInfo_ || !writable_) co_return false;
    LibraryInfo copy = *libraryInfo_;
    co_return co_await SerializerAsync::Serialize(path_, std::move(copy));
}

Task<std::pair<bool, ImageInfoPtr>> UserCreatedLibrary::CreateNewGame(const Image* image, float /*difficultyLevel*/) {
    using Answer = std::pair<bool, ImageInfoPtr>;
    if (!image || image->Empty()) co_return Answer{false, nullptr};
    CacheLibrary();

    // Two pictures made in the same millisecond would share a key and one would overwrite the
    // other's image, so a key already in use moves on to the next millisecond.
    std::int64_t millis = Now();
    auto taken = [this](const std::string& key) {
        return std::any_of(libraryInfo_->Images.begin(), libraryInfo_->Images.end(),
                           [&](const ImageInfoPtr& e) { return e && e->Key == key; });
    };
    while (taken(std::to_string(millis))) ++millis;
    const std::string key = std::to_string(millis);
    const std::int64_t cells = std::int64_t(image->Width()) * image->Height();

    auto png = image::EncodePng(*image, image::PngFormat::Rgb);
    bool saved = false;
    if (png.Ok() && context_.Data) saved = (co_await context_.Data->SaveImageAsync(key, std::move(png).Value())).Ok();
    if (!saved) {
        Fail();
        co_return Answer{false, nullptr};
    }

    auto entry = std::make_shared<ImageInfo>();
    entry->Key = key;
    entry->Complexity = GetComplexity(cells);
    entry->UserCreated = true;
    bool added = co_await AddNewImage(entry);
    if (added) {
        if (context_.Library) context_.Library->RefreshLibrary();
        if (ImageInfoPtr found = context_.FindPicture ? context_.FindPicture(key) : nullptr)
            co_return Answer{true, found};
        // Not in the progress store (no server library yet): take the entry out again, so the
        // document holds no picture the player cannot see.
        auto& images = libraryInfo_->Images;
        images.erase(std::remove(images.begin(), images.end(), entry), images.end());
        if (!co_await SaveAsync()) Log::Warning("[UserCreatedLibrary] could not take " + key + " out again");
    }
    Fail();
    if (context_.Data) co_await context_.Data->RemoveImageAsync(key);
    co_return Answer{false, nullptr};
}

// The pointer is taken by value, so the coroutine keeps the entry alive across the save.
Task<bool> UserCreatedLibrary::AddNewImage(ImageInfoPtr imageInfo) {
    if (!imageInfo) co_return false;
    CacheLibrary();
    imageInfo->UserCreated = true;
    libraryInfo_->Images.push_back(imageInfo);
    if (co_await SaveAsync()) co_return true;
    auto& images = libraryInfo_->Images;
    // Rolls back the addition by pointer, so another entry with an equal key would stay.
    images.erase(std::remove(images.begin(), images.end(), imageInfo), images.end());
    co_return false;
}

Task<bool> UserCreatedLibrary::DeleteImage(ImageInfoPtr imageInfo) {
    if (!imageInfo || !imageInfo->UserCreated) co_return false;
    CacheLibrary();
    auto& images = libraryInfo_->Images;
    // The entry may be the progress store's copy of a reloaded document, so it is found by key.
    auto it = std::find_if(images.begin(), images.end(),
                           [&](const ImageInfoPtr& e) { return e && e->UserCreated && e->Key == imageInfo->Key; });
    if (it == images.end()) co_return false;
    // Holds on to the list's own entry, which may differ from the one passed in, so that it can be
    // restored if the save fails.
    ImageInfoPtr removed = *it;
    images.erase(it);
    if (context_.ForgetCurrentPicture) context_.ForgetCurrentPicture(imageInfo->Key);
    if (co_await SaveAsync()) co_return true;
    // The restored entry goes to the end of the list, not to its former position, and the current
    // picture stays forgotten.
    libraryInfo_->Images.push_back(removed);
    co_return false;
}

} // namespace pg
