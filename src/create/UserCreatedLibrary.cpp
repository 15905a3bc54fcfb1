/*
 * Keeps the player's own pictures as a list in memory backed by a document on disk, with the image
 * files stored through the data manager. A new picture's image is saved first, then its entry is
 * added and written, then the library is refreshed and the finished entry looked up; a failure
 * along the way undoes the earlier steps. The list is loaded once, by a worker or on demand, and
 * the library manager reads it through a callback.
 */
#include "create/UserCreatedLibrary.h"

#include "data/serialization/Serializer.h"
#include "data/serialization/SerializerAsync.h"
#include "data/storage/LoadingLocal.h"
#include "engine/Log.h"
#include "engine/time/Background.h"
#include "model/SizeClass.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "services/ui/Toasts.h"

#include <algorithm>
#include <chrono>

namespace pg {

namespace {
constexpr std::string_view kErrorCreatePicture = "error_create_picture";

std::shared_ptr<LibraryInfo> ReadDocument(std::filesystem::path path) {
    // A folder that cannot be made is only logged; the read still goes ahead and falls back to an
    // empty library.
    if (auto made = files::MakeDirs(path.parent_path()); !made)
        Log::Warning("[UserCreatedLibrary] " + made.Message());
    return std::make_shared<LibraryInfo>(Serializer::Deserialize<LibraryInfo>(path, LibraryInfo{}));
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
    // Loading comes first so that the refresh finds a list behind the callback.
    co_await LoadLibrary();
    if (context_.Library) context_.Library->RefreshLibrary();
}

Task<> UserCreatedLibrary::LoadLibrary() {
    if (libraryInfo_) co_return;
    // The worker only reads the file; the result is published here, on the main thread.
    std::shared_ptr<LibraryInfo> loaded = co_await RunInBackground(ReadDocument, path_);
    // Checked again because CacheLibrary may have loaded the document while the worker was
    // reading. That list may already hold changes, so it wins.
    if (!libraryInfo_) libraryInfo_ = std::move(loaded);
}

void UserCreatedLibrary::CacheLibrary() {
    if (!libraryInfo_) libraryInfo_ = ReadDocument(path_);
}

Task<bool> UserCreatedLibrary::SaveAsync() {
    if (!libraryInfo_) co_return false;
    // A copy is written, so adding or removing entries during the write does not alter the list
    // being serialised.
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
    // Widened before multiplying to avoid int overflow. The image is last read by the encoding
    // just below, before the first suspension.
    const std::int64_t cells = std::int64_t(image->Width()) * image->Height();

    auto png = image::EncodePng(*image, image::PngFormat::Rgb);
    bool saved = false;
    // A failed encoding or an absent data manager leaves saved false and ends in the same failure
    // path.
    if (png.Ok() && context_.Data) saved = co_await context_.Data->SaveImageAsync(key, std::move(png).Value());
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
        // The refresh has to precede the lookup, since the progress store learns of the new entry
        // through it. An empty FindPicture counts as not found.
        if (context_.Library) context_.Library->RefreshLibrary();
        if (ImageInfoPtr found = context_.FindPicture ? context_.FindPicture(key) : nullptr)
            co_return Answer{true, found};
        // Not in the progress store (no server library yet): take the entry out again, so the
        // document holds no picture the player cannot see.
        auto& images = libraryInfo_->Images;
        images.erase(std::remove(images.begin(), images.end(), entry), images.end());
        if (!co_await SaveAsync()) Log::Warning("[UserCreatedLibrary] could not take " + key + " out again");
    }
    // Reached both when the entry could not be written and when it was taken out again; in either
    // case the image saved earlier is removed.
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
