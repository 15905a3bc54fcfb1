// pixelgem-reliability: the helper the reliability scripts (tools/reliability/*.sh) drive.
//
//   old-store DIR N            write DIR/Saves/progress1.bin, an old release's store of N records
//   save-loop DIR KEY FROM TO  save KEY's record with FROM, FROM+1, ... TO filled cells, through the
//                              progress store's own write; prints "saved I" or "failed I" once
//                              each write ended (a save replaced by a newer one prints nothing)
//   check DIR [KEY MIN]        every file in the private folder DIR decodes as what its name says;
//                              with KEY, its progress is at least MIN filled cells (or finished)
//
// check prints one line per problem and a summary; exit status 0 when there is none, 1 otherwise.
#include "data/library/LibraryInfo.h"
#include "data/library/LibraryPageImageList.h"
#include "data/library/LibraryPagesInfo.h"
#include "data/library/ServersInfo.h"
#include "data/localization/LockitInfo.h"
#include "data/progress/ProgressFiles.h"
#include "data/serialization/LegacyProgress.h"
#include "data/serialization/Serializer.h"
#include "data/storage/DocumentBytes.h"
#include "data/storage/LoadingLocal.h"
#include "data/storage/StoragePaths.h"
#include "base/Log.h"
#include "model/ImageProgressData.h"
#include "platform/Files.h"
#include "platform/WriteQueue.h"
#include "platform/image/ImageCodec.h"
#include "platform/json/Json.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pg;
namespace fs = std::filesystem;

namespace {

constexpr int kGridSide = 40;

// Record i of a made-up old store: a mix of started, finished and untouched pictures.
ImageProgressData OldRecord(int i) {
    ImageProgressData record(std::to_string(1640995200000ll + std::int64_t(i) * 21600000));
    if (i % 5 == 4) return record; // never opened
    int w = 10 + i % 30, h = 20 + i % 17;
    record.Progress = ProgressGrid(w, h);
    int filled = (i % 7 == 0) ? w * h : (i * 37) % (w * h);
    for (int c = 0; c < filled; ++c) record.Progress->Set(c % w, c / w, true);
    record.Preview = EncodeProgressPreview(*record.Progress).Value();
    record.Started = true;
    record.Finished = filled == w * h;
    record.LevelTime = float(i) * 1.5f;
    record.Stamps = StampsAmount{filled, 0, 0};
    return record;
}

// The live record of the save loop after `filled` placements.
ImageProgressData LoopRecord(const std::string& key, int filled) {
    ImageProgressData record(key);
    record.Progress = ProgressGrid(kGridSide, kGridSide);
    for (int c = 0; c < filled; ++c) record.Progress->Set(c % kGridSide, c / kGridSide, true);
    record.Preview = EncodeProgressPreview(*record.Progress).Value();
    record.Started = true;
    record.Finished = filled >= kGridSide * kGridSide;
    record.LevelTime = float(filled);
    record.Stamps = StampsAmount{filled, 0, 0};
    return record;
}

int OldStore(const fs::path& dir, int count) {
    legacy::ProgressStore store;
    for (int i = 0; i < count; ++i) store.Records.push_back(OldRecord(i));
    if (!Serializer::Serialize(dir / "Saves" / "progress1.bin", store)) return 1;
    std::printf("wrote %d records\n", count);
    return 0;
}

// As the game saves: the record's bytes taken here, the durable write on the background writer
// (a newer save replaces one that has not begun); "saved I" once save I is on disk.
int SaveLoop(const fs::path& dir, const std::string& key, int from, int to) {
    LoadingLocal::SetLocalPath(dir);
    files::WriteQueue writes;
    for (int i = from; i <= to; ++i) {
        std::optional<progress::LiveUpdate> update = progress::TakeLive(LoopRecord(key, i));
        if (!update) {
            std::printf("failed %d\n", i);
            continue;
        }
        writes.Submit(
            key, [update = std::move(*update)] { return progress::ApplyLive(update).Ok(); },
            [i](files::WriteQueue::Outcome outcome) {
                if (outcome == files::WriteQueue::Outcome::Replaced) return;
                std::printf("%s %d\n", outcome == files::WriteQueue::Outcome::Written ? "saved" : "failed", i);
                std::fflush(stdout);
            });
        // Keep the disk busy without racing ahead of it: one write running, at most one waiting.
        while (writes.Pending() > 1) ::usleep(200);
    }
    writes.Flush();
    return 0;
}

// ---- check ---------------------------------------------------------------------------------------

struct Checker {
    fs::path dir;
    int files = 0;
    int leftovers = 0;
    int problems = 0;

    void Problem(const fs::path& file, const std::string& what) {
        ++problems;
        std::printf("bad %s: %s\n", fs::relative(file, dir).string().c_str(), what.c_str());
    }

    template <class T>
    void Document(const fs::path& file, const files::Bytes& bytes) {
        auto document = storage::DecodeDocument<T>(bytes);
        if (!document) Problem(file, document.Message());
    }

    void Record(const fs::path& file, const files::Bytes& bytes) {
        auto record = ImageProgressData::FromBytes(bytes);
        if (!record) Problem(file, record.Message());
    }

    void Sqlite(const fs::path& file) {
        // Opened as the game opens it (read and write, so an interrupted transaction's journal is
        // rolled back), but on a copy, so the check changes nothing.
        fs::path copyDir = fs::temp_directory_path() / ("pixelgem-check-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(copyDir, ec);
        fs::create_directories(copyDir, ec);
        fs::path copy = copyDir / file.filename();
        for (const char* side : {"", "-journal", "-wal"}) {
            fs::path from = file.string() + side;
            if (fs::exists(from, ec)) fs::copy_file(from, copy.string() + side, ec);
        }
        SqliteCopy(file, copy);
        fs::remove_all(copyDir, ec);
    }

    void SqliteCopy(const fs::path& file, const fs::path& copy) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            Problem(file, "cannot open");
            sqlite3_close(db);
            return;
        }
        sqlite3_stmt* statement = nullptr;
        std::string result = "no answer";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (result != "ok") Problem(file, "integrity check: " + result);
    }

    void JsonLines(const fs::path& file, const files::Bytes& bytes) {
        std::string text(bytes.begin(), bytes.end());
        if (!text.empty() && text.back() != '\n') Problem(file, "the last line is cut short");
        std::size_t start = 0, number = 1;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (!json::ParseObject(std::string_view(text).substr(start, end - start)))
                Problem(file, "line " + std::to_string(number) + " is not a JSON object");
            start = end + 1;
            ++number;
        }
    }

    void File(const fs::path& file) {
        std::string rel = fs::relative(file, dir).generic_string();
        std::string name = file.filename().string();
        if (storage::IsLeftoverTempFile(name)) {
            ++leftovers; // an interrupted write's temporary file: never read, the old file stands
            return;
        }
        ++files;
        if (rel.starts_with("Progress/Damaged/")) return; // moved aside on purpose, kept as found
        if (name.ends_with(".sqlite")) return Sqlite(file);
        if (name.starts_with("preferences.sqlite")) return; // journals and renamed broken copies
        auto bytes = files::ReadAll(file);
        if (!bytes) return Problem(file, bytes.Message());
        if (rel.starts_with("Progress/") && name.ends_with(".sfs")) return Record(file, *bytes);
        if (rel.starts_with("Progress/") && name.ends_with(".cfs")) {
            if (!bytes->empty()) Problem(file, "a finished marker is not empty");
            return;
        }
        if (rel == "Saves/progress1.bin") {
            auto graph = nrbf::ReadGraph(*bytes);
            auto store = graph ? legacy::ProgressStore::FromGraph(*graph) : Result<legacy::ProgressStore>(graph.Err());
            if (!store) Problem(file, store.Message());
            return;
        }
        if (rel == "Saves/progress1.bin.converted") return;
        if (name.ends_with(".png")) {
            auto picture = image::Decode(*bytes);
            if (!picture) Problem(file, picture.Message());
            return;
        }
        if (name.ends_with(".jsonl")) return JsonLines(file, *bytes);
        if (rel == "Downloads/servers.json") return Document<ServersInfo>(file, *bytes);
        if (rel == "Downloads/library.json") return Document<LibraryInfo>(file, *bytes);
        if (rel == "Downloads/pages.json") return Document<LibraryPagesInfo>(file, *bytes);
        if (rel == "Downloads/lockit.json") return Document<LockitInfo>(file, *bytes);
        if (rel.starts_with("Downloads/Pages/")) return Document<LibraryPageImageList>(file, *bytes);
        if (name.ends_with(".json")) {
            auto parsed = json::Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            if (!parsed) Problem(file, parsed.Message());
            return;
        }
        std::printf("unknown %s (%zu bytes, not checked)\n", rel.c_str(), bytes->size());
    }

    void Progress(const std::string& key, long long atLeast) {
        LoadingLocal::SetLocalPath(dir);
        if (progress::HasFinishedMarker(key)) return;
        fs::path file = dir / "Progress" / (key + ".sfs");
        auto bytes = files::ReadAll(file);
        if (!bytes) {
            if (atLeast > 0) Problem(file, "missing, but " + std::to_string(atLeast) + " cells were saved");
            return;
        }
        auto record = ImageProgressData::FromBytes(*bytes);
        if (!record) return; // reported above
        long long filled = record->Progress ? record->Progress->FilledCount() : 0;
        if (filled < atLeast)
            Problem(file, std::to_string(filled) + " cells, but " + std::to_string(atLeast) + " were saved");
    }
};

int Check(const fs::path& dir, const std::string& key, long long atLeast) {
    Checker checker{dir};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) checker.File(it->path());
    if (!key.empty()) checker.Progress(key, atLeast);
    std::printf("checked %d files, %d leftover temporary files, %d problems\n", checker.files, checker.leftovers,
                checker.problems);
    return checker.problems == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: pixelgem-reliability old-store DIR N | save-loop DIR KEY FROM TO | check DIR [KEY MIN]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) return Usage();
    // Failures are counted by the caller; the store's own log lines would only repeat them.
    if (args[0] != "check") Log::SetMinLevel(LogLevel::Error);
    fs::path dir = args[1];
    if (args[0] == "old-store" && args.size() == 3) return OldStore(dir, std::atoi(args[2].c_str()));
    if (args[0] == "save-loop" && args.size() == 5)
        return SaveLoop(dir, args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()));
    if (args[0] == "check" && (args.size() == 2 || args.size() == 4))
        return Check(dir, args.size() == 4 ? args[2] : "", args.size() == 4 ? std::atoll(args[3].c_str()) : 0);
    return Usage();
}
