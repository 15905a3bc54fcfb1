// Writes the seed inputs that no shipped file gives in a small enough form: the stored documents
// cut down to a few entries, progress records, an old progress store, JPEG pictures, a remote
// configuration state file and response headers. Usage: fuzz_seeds DIR (one folder per fuzz
// target below DIR).
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/ServersInfo.h"
#include "data/localization/LockitInfo.h"
#include "data/serialization/LegacyProgress.h"
#include "data/storage/DocumentBytes.h"
#include "data/serialization/NrbfWriter.h"
#include "model/ImageProgressData.h"
#include "platform/Files.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace pg;
namespace fs = std::filesystem;

namespace {

// Makes the folder with any missing parents first, so callers can name a target's folder that does
// not exist yet. A failed write ends the whole program with status 1, so callers get no result to
// check.
void Put(const fs::path& dir, const std::string& name, std::span<const std::uint8_t> bytes) {
    fs::create_directories(dir);
    if (!files::WriteAtomic(dir / name, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
        std::exit(1);
    }
}
// Hands the characters on as bytes, with no terminator added. An empty view gives a file of zero
// bytes.
void Put(const fs::path& dir, const std::string& name, std::string_view text) {
    Put(dir, name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Three stages of one picture's life: unopened, part done and finished. The same list feeds both
// the single record files and the old store, so those seeds agree in content.
std::vector<ImageProgressData> Records() {
    std::vector<ImageProgressData> records;
    records.emplace_back("1643264137996"); // never opened

    ImageProgressData started("1641002400000");
    started.Progress = ProgressGrid(12, 20);
    // The first index runs 0 to 11 and the second goes up after each twelve: i = 69 gives (9, 5).
    // That is five full runs of 12 and ten cells of the sixth, so the grid stays partly filled.
    for (int i = 0; i < 70; ++i) started.Progress->Set(i % 12, i / 12, true);
    // Must follow the loop above, as the preview is made from the grid's cells at this moment.
    started.Preview = EncodeProgressPreview(*started.Progress).Value();
    started.Started = true;
    started.LevelTime = 93.5f;
    started.PartTime = 4.25f;
    started.DateChange = 638400000000000000;
    started.NumberTime = std::vector<float>{0, 1.5f, 2.5f, 7};
    started.Stamps = StampsAmount{40, 5, 5};
    OrderedIntMap<ZoneStamps> zones;
    ZoneStamps zone;
    zone.stamps = {20, 2, 3};
    zone.GetNumberStamps(1).amount1x1 = 12;
    zone.GetNumberTempStamps(2).amount3x1 = 1;
    zones.Add(0, zone);
    zones.Add(1, ZoneStamps{});
    started.AllZoneStamps = zones;
    records.push_back(started);

    // Starts as a copy, so times, stamps and zones carry over. It needs its own key because both
    // records go into one store.
    ImageProgressData finished = started;
    finished.Key = "1641024000000";
    finished.ForceFinish();
    finished.SetWasFinished(true);
    records.push_back(finished);
    return records;
}

// Encodes a made-up picture in memory. libjpeg's standard error handler ends the process on a
// fatal error, so no call here returns a failure to test.
std::vector<std::uint8_t> Jpeg(int width, int height, bool gray, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    // Has to be set before the create call, which may already report an error through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the memory itself and may move it as it
    // grows. Pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that is set above. Quality and progression come after it, since it
    // would reset them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(width) * std::size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i * 7 + info.next_scanline * 13);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release this buffer, so it is copied and then freed by
    // hand.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Decodes a shipped asset, lets cut shrink it in place and encodes it again. Callers spell out T,
// because it cannot be deduced from a lambda, and the lambda must capture nothing to become a
// plain function pointer.
template <class T>
void CutDocument(const fs::path& dir, const std::string& shipped, void (*cut)(T&)) {
    fs::path file = fs::path(PIXELGEM_SOURCE_DIR) / "assets" / shipped;
    auto bytes = files::ReadAll(file);
    // A failed read becomes the same kind of result as a failed decode, so one check covers both.
    auto document = bytes ? storage::DecodeDocument<T>(*bytes) : Result<T>(Error("unreadable"));
    if (!document) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    cut(*document);
    auto encoded = storage::EncodeDocument(*document);
    if (!encoded) std::exit(1);
    // Only the last part of the path is kept: "Pages/page_1.json" lands in dir as page_1.json.
    Put(dir, fs::path(shipped).filename().string(), *encoded);
}

// Only ever shortens. A bare resize would pad a list of 2 up to a count of 3 with an empty entry.
template <class List>
void KeepFirst(List& list, std::size_t count) {
    if (list.size() > count) list.resize(count);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    fs::path root = argv[1];
    std::vector<ImageProgressData> records = Records();
    for (std::size_t i = 0; i < records.size(); ++i)
        Put(root / "progress_record", "record" + std::to_string(i) + ".sfs", records[i].ToBytes());

    legacy::ProgressStore store;
    store.Records = records;
    auto graph = store.ToGraph();
    // Passes on the graph's error if there was one, so the message below fits whichever step
    // failed.
    auto bytes = graph ? nrbf::WriteGraph(*graph) : Result<std::vector<std::uint8_t>>(graph.Err());
    if (!bytes) {
        std::fprintf(stderr, "cannot build the old store: %s\n", bytes.Message().c_str());
        return 1;
    }
    Put(root / "graph_old_progress", "progress1.bin", *bytes);
    Put(root / "graph", "progress1.bin", *bytes);

    CutDocument<LibraryInfo>(root / "graph_library", "library.json", [](LibraryInfo& d) { KeepFirst(d.Images, 3); });
    CutDocument<LibraryPageImageList>(root / "graph_page", "Pages/page_1.json", [](LibraryPageImageList& d) {
        KeepFirst(d.Items, 2);
        if (!d.Items.empty()) d.Items.push_back(d.Items.front()); // one entry met twice
    });
    CutDocument<LibraryPagesInfo>(root / "graph_pages", "pages.json", [](LibraryPagesInfo& d) { KeepFirst(d.Pages, 3); });
    CutDocument<ServersInfo>(root / "graph_servers", "servers.json", [](ServersInfo&) {});
    CutDocument<LockitInfo>(root / "graph_lockit", "lockit.json", [](LockitInfo& d) {
        for (auto it = d.Localization.begin(); it != d.Localization.end();) {
            if (it->first != "en" && it->first != "de") {
                // erase returns the next entry, so the loop must skip its own step forward here.
                it = d.Localization.erase(it);
                continue;
            }
            while (it->second.size() > 4) it->second.erase(std::prev(it->second.end()));
            ++it;
        }
        // Replaced as well, or the order would still name languages erased above.
        d.LocaleOrder = {"en", "de"};
    });

    // The own-picture store: two pictures made from photos and one entry met twice.
    LibraryInfo own;
    for (const char* key : {"1766400000000", "1766400000001"}) {
        auto entry = std::make_shared<ImageInfo>();
        entry->Key = key;
        entry->UserCreated = true;
        entry->Complexity = ImageComplexity::midi;
        own.Images.push_back(entry);
    }
    // Adds the same shared object again: three list entries, two pictures.
    own.Images.push_back(own.Images.front());
    auto ownBytes = storage::EncodeDocument(own);
    if (!ownBytes) return 1;
    Put(root / "own_pictures", "user_created_library.bin", *ownBytes);
    Put(root / "own_pictures", "empty.bin", std::string_view());

    // 33 by 17 is one past a multiple of 8 each way, so the edge blocks are only partly covered;
    // the grey 16 by 16 fills its blocks exactly.
    Put(root / "jpeg", "colour.jpg", Jpeg(33, 17, false, false));
    Put(root / "jpeg", "grey.jpg", Jpeg(16, 16, true, false));
    Put(root / "jpeg", "progressive.jpg", Jpeg(40, 24, false, true));

    // The fetched set has one entry more than the active one, so the two differ. Both hold the key
    // that the target looks up.
    Put(root / "remote_config_state", "remote_config.json",
        R"({"last_fetch_status":"success","active":{"inter_time_delay":"45"},"fetched":{"inter_time_delay":"45","app_thems":"1"}})");
    // The target splits this at newlines, so one seed carries a comment line and eleven commands.
    Put(root / "script", "play.txt",
        "# a short session\nwait 2\ntap 540 960\ndrag 100 200 300 400 0.5\ndown 1 2\nmove 3 4\nup 5 6\n"
        "key back\nbackground 1800\nshot after.png\nstate state.json\nquit\n");
    Put(root / "http_headers", "plain",
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 120\r\nETag: \"x\"\r\n\r\n");
    // Two header blocks in a row, as when a redirect is followed. The second mixes the case of its
    // names and repeats one name in two spellings.
    Put(root / "http_headers", "redirect",
        "HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\ncontent-type: text/html; charset=utf-8\r\n"
        "Set-Cookie: a=1\r\nset-cookie: b=2\r\n\r\n");
    return 0;
}
