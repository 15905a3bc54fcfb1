// The player's own-picture store ("Libraries/user_created_library.bin"), read from its file the
// way start-up reads it. Whatever the file holds, the store must come up with a library (a file it
// cannot read gives an empty one), the progress store must list every entry it loaded next to the
// server's pictures, and the document the next new picture rewrites must read back with the same
// pictures, or that save would drop the player's own pictures.
#include "FuzzSupport.h"

#include "create/UserCreatedLibrary.h"
#include "data/progress/LibraryProgressData.h"
#include "data/storage/DocumentBytes.h"

#include <fstream>
#include <unistd.h>

PG_FUZZ_QUIET

namespace {

namespace fs = std::filesystem;

// A private folder of this process's own, on a memory file system where there is one.
const fs::path& Root() {
    static const fs::path root = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("pixelgem-fuzz-own-" + std::to_string(::getpid()));
        fs::create_directories(dir / pg::LibraryManager::LibrariesFolder);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root(), ec);
        });
        return dir;
    }();
    return root;
}

pg::ImageList ServerPictures() {
    pg::ImageList list;
    for (const char* key : {"1641002400000", "1641024000000"}) {
        auto entry = std::make_shared<pg::ImageInfo>();
        entry->Key = key;
        list.push_back(entry);
    }
    return list;
}

std::vector<std::string> Keys(const pg::ImageList& list) {
    std::vector<std::string> keys;
    for (const auto& entry : list) keys.push_back(entry ? entry->Key : std::string("\x01null"));
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    const fs::path file = Root() / LibraryManager::LibrariesFolder / UserCreatedLibrary::FileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    UserCreatedLibrary own({.Root = Root()});
    own.CacheLibrary();
    std::error_code ec;
    fs::remove_all(Root() / LibraryManager::LibrariesFolder / "Damaged", ec); // unreadable inputs are kept there
    fuzz::Check(own.libraryInfo() != nullptr, "the store has no library after reading its file");
    const ImageList& images = own.libraryInfo()->Images;

    LibraryProgressData progress;
    progress.UpdateLibrary(ServerPictures(), &images, {}, PreorderSource{});
    for (const ImageInfoPtr& entry : images) {
        if (!entry) continue;
        fuzz::Check(progress.UserCreatedImageInfosList.Contains(entry), "an own picture is not in the own list");
        fuzz::Check(progress.IsInProgress(entry) || progress.IsFinished(entry), "an own picture is in no tab");
    }

    auto encoded = storage::EncodeDocument(*own.libraryInfo());
    fuzz::Check(encoded.Ok(), "a loaded store does not encode");
    auto again = storage::DecodeDocument<LibraryInfo>(*encoded);
    fuzz::Check(again.Ok(), "a rewritten store does not decode");
    fuzz::Check(Keys(again->Images) == Keys(images), "a rewritten store lost or changed pictures");
    return 0;
}
