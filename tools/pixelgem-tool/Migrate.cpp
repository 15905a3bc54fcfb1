// `migrate --data-dir DIR`: creates the progress store of a copied private folder the way start-up
// does, converting "Saves/progress1.bin" into per-picture files in "Progress" when it is there.
// Support staff run it on a player's data to see what the old store held.
#include "Command.h"

#include "data/progress/ProgressManager.h"
#include "data/storage/LoadingLocal.h"
#include "engine/testing/RunUntilDone.h"
#include "platform/FolderLock.h"
#include "platform/json/Json.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace pg::tool {
namespace {

// Failed writes are retried this many times before the tool gives up (start-up retries forever).
constexpr int kMaxAttempts = 10;
// Converted, but some records could not be: the old store was kept aside with them.
constexpr int kSkippedStatus = 3;

using Record = ProgressManager::ConvertedRecord;

const char* StatusOf(const Record& record) {
    if (record.Skipped) return "skipped (the key cannot name a file)";
    if (record.Started && record.Finished) return "finished";
    if (record.Started) return "started";
    return "not started";
}

void PrintRecord(const Record& record) {
    std::string grid = "none";
    if (record.Width > 0 || record.Height > 0) grid = std::to_string(record.Width) + "x" + std::to_string(record.Height);
    // A key that cannot name a file may hold anything: it is shown quoted and escaped.
    std::string key = record.Skipped ? json::Dump(json::Value(record.Key)) : record.Key;
    std::printf("%s\t%s\tgrid %s\tfilled %lld\n", key.c_str(), StatusOf(record), grid.c_str(),
                static_cast<long long>(record.Filled));
}

int Run(const Args& args) {
    if (args.size() != 2 || args[0] != "--data-dir") {
        std::fprintf(stderr, "usage: pixelgem-tool migrate --data-dir DIR\n");
        return 2;
    }
    std::filesystem::path dir = args[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "error: %s: not a folder\n", dir.string().c_str());
        return 2;
    }
    // The game running on the folder would write over what the conversion writes, and back.
    files::FolderLock lock;
    if (auto taken = lock.Acquire(dir); !taken.Held) {
        if (taken.InUse) {
            std::fprintf(stderr, "error: the game is running with the folder %s; close it first (nothing was changed)\n",
                         dir.string().c_str());
            return 1;
        }
        std::fprintf(stderr, "warning: the folder cannot be locked (%s)\n", taken.Message.c_str());
    }
    LoadingLocal::SetLocalPath(dir);

    ProgressSettings settings;
    settings.ShuttingDown = [] {
        ProgressManager* manager = ProgressManager::Instance();
        return manager && manager->LastConversion().Attempts >= kMaxAttempts;
    };
    Scheduler scheduler;
    ManualClock clock;
    Task<ProgressManager*> creating = ProgressManager::CreateProgressManager(std::move(settings));
    RunUntilDone(creating, scheduler, clock, 0.1, kMaxAttempts * 4);
    ProgressManager* manager = ProgressManager::Instance();
    if (!creating.Done() || !manager) {
        std::fprintf(stderr, "error: the progress store could not be created\n");
        return 2;
    }
    const ProgressManager::Conversion& conversion = manager->LastConversion();
    std::string oldFile = (std::filesystem::path(ProgressManager::ProgressPath) / ProgressManager::ProgressFile).string();
    if (!conversion.Found) {
        std::printf("no old progress store (%s); nothing to convert\n", oldFile.c_str());
        return 0;
    }
    if (!conversion.Read) {
        std::fprintf(stderr, "error: %s: the old progress store could not be read; it was left as it is\n",
                     oldFile.c_str());
        return 1;
    }
    int started = 0, finished = 0, other = 0;
    for (const Record& record : conversion.Records) {
        PrintRecord(record);
        if (record.Skipped) continue;
        (record.Started && record.Finished ? finished : record.Started ? started : other)++;
    }
    std::printf("%zu records: %d started, %d finished, %d not started, %d skipped\n", conversion.Records.size(),
                started, finished, other, conversion.Skipped);
    if (!conversion.Complete && conversion.Failures > 0) {
        std::fprintf(stderr, "error: %d records could not be written after %d attempts; %s was kept\n",
                     conversion.Failures, conversion.Attempts, oldFile.c_str());
        return 2;
    }
    if (!conversion.Complete) {
        std::fprintf(stderr, "error: every record was written, but %s could not be deleted\n", oldFile.c_str());
        return 2;
    }
    if (conversion.Skipped > 0) {
        std::printf("converted into %s; %d records were skipped, so %s was kept as %s\n",
                    (dir / "Progress").string().c_str(), conversion.Skipped, oldFile.c_str(),
                    conversion.KeptAs.string().c_str());
        return kSkippedStatus;
    }
    std::printf("converted into %s; %s deleted\n", (dir / "Progress").string().c_str(), oldFile.c_str());
    return 0;
}

Registration reg{"migrate", "--data-dir DIR  create the progress store of a private folder, converting Saves/progress1.bin",
                 &Run};

} // namespace
} // namespace pg::tool
