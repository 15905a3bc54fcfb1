/*
 * Prepares picture entries, records and files for progress tests and runs the progress manager on
 * a scheduler and a clock moved by hand. A test puts its files in place first and then calls
 * Create, since the manager converts an old store while it starts. The manager is one shared
 * instance, so it is destroyed after each test.
 */
#pragma once
// A private folder of its own, picture entries and a progress store for each progress test.
#include "StorageFixture.h"

#include "data/progress/ProgressManager.h"
#include "data/serialization/LegacyProgress.h"
#include "data/serialization/Serializer.h"
#include "engine/testing/RunUntilDone.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace pg::testing {

inline ImageInfoPtr Entry(std::string key, ImageComplexity complexity = ImageComplexity::easy) {
    auto info = std::make_shared<ImageInfo>();
    info->Key = std::move(key);
    info->Complexity = complexity;
    return info;
}

inline ImageList Entries(std::initializer_list<const char*> keys) {
    ImageList list;
    for (const char* key : keys) list.push_back(Entry(key));
    return list;
}

inline std::vector<std::string> KeysOf(const std::vector<ImageInfoPtr>& list) {
    std::vector<std::string> keys;
    for (const auto& info : list) keys.push_back(info->Key);
    return keys;
}

// A started record with a w × h grid of which the first `filled` cells (x outer) are filled.
inline ImageProgressData StartedRecord(std::string key, int w, int h, int filled) {
    ImageProgressData record(std::move(key));
    record.Progress = ProgressGrid(w, h);
    // Goes down a column before moving to the next: with h = 18, seven cells are (0,0) to (0,6),
    // and 3 x 3 with nine fills the grid. `filled` must not exceed w * h, or x would run past the
    // last column.
    for (int i = 0; i < filled; ++i) record.Progress->Set(i / h, i % h, true);
    // Made from the finished grid, so it has to come after the loop.
    record.Preview = EncodeProgressPreview(*record.Progress).Value();
    record.Started = true;
    record.LevelTime = 42.5f;
    return record;
}

class ProgressTest : public StorageTest {
protected:
    void TearDown() override {
        // The manager goes first, while the storage it was created on is still set up.
        ProgressManager::DestroyInstance();
        StorageTest::TearDown();
    }

    // Creates the store as start-up does, pumping frames until it is there.
    ProgressManager& Create(ProgressSettings settings = {}) {
        Task<ProgressManager*> task = ProgressManager::CreateProgressManager(std::move(settings));
        EXPECT_TRUE(RunUntilDone(task, scheduler_, clock_, 0.05, 200));
        return *ProgressManager::Instance();
    }

    std::filesystem::path ProgressFolder() const { return Private() / "Progress"; }
    std::filesystem::path OldStore() const { return Private() / "Saves" / "progress1.bin"; }
    // A failed ASSERT in here returns from this helper alone; the test is marked as failed but
    // carries on.
    void WriteOldStore(const std::vector<ImageProgressData>& records) {
        legacy::ProgressStore store;
        store.Records = records;
        ASSERT_TRUE(Serializer::Serialize(OldStore(), store));
    }
    void WriteRecordFile(const ImageProgressData& record) {
        ASSERT_TRUE(files::WriteAtomic(ProgressFolder() / (record.Key + ".sfs"), record.ToBytes()).Ok());
    }
    // An empty file is enough where a test depends on the name alone.
    void Touch(const std::string& name) { Put(ProgressFolder() / name, ""); }
    bool Has(const std::string& name) const { return std::filesystem::exists(ProgressFolder() / name); }

    Scheduler scheduler_;
    ManualClock clock_;
};

} // namespace pg::testing
