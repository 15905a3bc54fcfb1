/*
 * Checks the order in which library pictures are shown and the key remembered for the next
 * refresh. SortAndPreorder sorts the list and moves a block of pre-ordered pictures, returning how
 * many it moved. RememberPreorderKey takes that count to find the end of the block and stores the
 * key of a picture after it. Reorder runs both steps as a task, which the last test drives with a
 * scheduler and a manual clock.
 */
#include "data/library/LibraryReorder.h"

#include "data/library/LibraryInfo.h"
#include "base/Log.h"
#include "engine/testing/RunUntilDone.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

ImageList Images(std::initializer_list<const char*> keys) {
    ImageList list;
    for (const char* k : keys) {
        auto e = std::make_shared<ImageInfo>();
        e->Key = k;
        list.push_back(e);
    }
    return list;
}

std::vector<std::string> Keys(const ImageList& list) {
    std::vector<std::string> keys;
    for (const auto& e : list) keys.push_back(e->Key);
    return keys;
}

} // namespace

TEST(LibraryReorder, SortsAndMovesThePreOrderedBlock) {
    struct Case {
        const char* name;
        ImageList images;
        std::optional<std::string> preorderKey;
        std::vector<std::string> preorder;
        std::vector<std::string> expected;
        int moved;
    };
    // Keys sort descending as text, so "300" and "200" come before "1000". In the second case 9,
    // 8, 7, 6 has no remembered key, so 7 goes to the top; 5 is not in the library and does not
    // count, giving 1 moved. In the third, key 8 is found at index 1 and 7 is put there, giving 9,
    // 7, 8, 6.
    const Case cases[] = {
        {"ordinal, not numeric", Images({"300", "1000", "200"}), std::nullopt, {}, {"300", "200", "1000"}, 0},
        {"first refresh: block on top, absent keys skipped", Images({"6", "9", "7", "8"}), std::nullopt, {"7", "5"}, {"7", "9", "8", "6"}, 1},
        {"remembered key: block above it", Images({"9", "8", "7", "6"}), "8", {"7", "5"}, {"9", "7", "8", "6"}, 1},
        {"block keeps the list's own order", Images({"1", "2", "3", "4", "5"}), std::nullopt, {"2", "4", "1"}, {"2", "4", "1", "5", "3"}, 3},
        // 7 is the insertion point (8 is pre-ordered); taking 8 from above it shifts the place by one.
        {"pre-ordered entries are no insertion point", Images({"9", "8", "7", "6"}), "8", {"8", "6"}, {"9", "6", "8", "7"}, 2},
        {"no entry at or below the key: top", Images({"9", "8"}), "1", {"8"}, {"8", "9"}, 1},
        {"place not shifted by a removal above it", Images({"9", "8", "7", "6"}), "7", {"9"}, {"8", "7", "9", "6"}, 1},
        {"empty", Images({}), "5", {"5"}, {}, 0},
    };
    // Taken by value, because SortAndPreorder reorders the list in place and the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        int moved = SortAndPreorder(c.images, c.preorderKey, c.preorder);
        EXPECT_EQ(Keys(c.images), c.expected);
        EXPECT_EQ(moved, c.moved);
    }
}

TEST(LibraryReorder, LogsTheInsertionIndexFoundForTheKey) {
    LogCapture log;
    ImageList images = Images({"9", "8", "7", "6"});
    SortAndPreorder(images, "8", {"7", "5"});
    // The index counts in the sorted list 9, 8, 7, 6, where 8 stands at 1.
    EXPECT_TRUE(log.Contains("get preorderKey: 8. Found index =1"));
    log.Clear();
    images = Images({"9"});
    SortAndPreorder(images, "1", {});
    // The single key 9 is above 1, so no place is found and the log shows -1.
    EXPECT_TRUE(log.Contains("get preorderKey: 1. Found index =-1"));
}

TEST(LibraryReorder, RemembersTheFirstPictureAfterTheBlockOnlyOnce) {
    std::optional<std::string> stored;
    bool active = true;
    // The lambdas capture by reference, so the test can switch the pack timestamp on and off and
    // see the stored key between calls.
    PreorderContext context{
        .GetPreOrderList = [] { return std::vector<std::string>{"7", "5"}; },
        .PackTimestampActive = [&] { return active; },
        .HasStoredPreorderKey = [&] { return stored.has_value(); },
        .StorePreorderKey = [&](const std::string& key) { stored = key; },
    };
    ImageList images = Images({"9", "8", "7", "6"});
    // The list is now 7, 9, 8, 6 and moved is 1, which is also the index of the first picture
    // after the block.
    int moved = SortAndPreorder(images, std::nullopt, context.GetPreOrderList());
    LogCapture log;
    active = false;
    RememberPreorderKey(images, moved, context);
    EXPECT_FALSE(stored.has_value()) << "only while the pack timestamp is active";

    active = true;
    RememberPreorderKey(images, moved, context);
    EXPECT_EQ(stored, "9");
    EXPECT_TRUE(log.Contains("saved PreorderKey[1]: 9"));

    // With nothing moved the search would start at index 0, but the key stored earlier ends the
    // matter first.
    RememberPreorderKey(Images({"1", "2"}), 0, context);
    EXPECT_EQ(stored, "9") << "a stored key is never replaced";

    stored.reset();
    // The block fills the whole list, so index 1 is already past the end.
    RememberPreorderKey(Images({"7"}), 1, context);
    EXPECT_FALSE(stored.has_value()) << "nothing after the block";

    // Daily pictures (future dates) and own pictures after the block are passed over.
    ImageList mixed = Images({"7", "1830211200001", "user_1", "9"});
    // Index 0 is the block, 1 is daily and 2 is the user's own, so the search runs on to 9 at
    // index 3, the number seen in the log.
    mixed[1]->daily = true;
    mixed[2]->UserCreated = true;
    RememberPreorderKey(mixed, 1, context);
    EXPECT_EQ(stored, "9");
    EXPECT_TRUE(log.Contains("saved PreorderKey[3]: 9"));
    stored.reset();
    // Drops the 9, leaving just pictures that are passed over, so nothing may be stored.
    RememberPreorderKey(ImageList(mixed.begin(), mixed.begin() + 3), 1, context);
    EXPECT_FALSE(stored.has_value()) << "no library picture after the block";
}

TEST(LibraryReorder, ReorderRunsTheSortInTheBackgroundAndFinishesOnTheMainThread) {
    Scheduler scheduler;
    ManualClock clock;
    std::optional<std::string> stored;
    int listCalls = 0;
    PreorderContext context{
        .GetPreOrderList = [&] { ++listCalls; return std::vector<std::string>{"7", "5"}; },
        .PackTimestampActive = [] { return true; },
        .HasStoredPreorderKey = [&] { return stored.has_value(); },
        .StorePreorderKey = [&](const std::string& key) { stored = key; },
    };
    LibraryInfo library;
    // Deliberately unsorted, so the result shows both the sort and the move of 7.
    library.Images = Images({"6", "8", "9", "7"});
    Task<> task = library.Reorder(std::nullopt, context);
    // The task needs the scheduler to finish, so the list and the stored key may be checked after
    // this call and not before.
    ASSERT_TRUE(RunUntilDone(task, scheduler, clock));
    EXPECT_FALSE(task.Failed());
    EXPECT_EQ(Keys(library.Images), (std::vector<std::string>{"7", "9", "8", "6"}));
    EXPECT_EQ(stored, "9");
    // The pre-order list is fetched once per reorder, though both steps depend on the block.
    EXPECT_EQ(listCalls, 1);

    // An empty library finishes at once and asks for nothing.
    LibraryInfo empty;
    Task<> quick = empty.Reorder("5", context);
    // Done without the scheduler having run, and the call count is still 1.
    EXPECT_TRUE(quick.Done());
    EXPECT_EQ(listCalls, 1);
}
