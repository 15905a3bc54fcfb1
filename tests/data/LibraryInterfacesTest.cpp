/*
 * Checks two small contracts: a failed AsyncResult holds no data even if it was given some, and
 * Parse leaves Version to whoever calls it.
 */
#include "data/library/AsyncResult.h"
#include "data/library/IVersionedData.h"

#include <gtest/gtest.h>

#include <string>

using namespace pg;

namespace {
struct Note : IVersionedData {
    std::string Text;
    bool Parse(std::string_view json) override { Text = json; return !json.empty(); }
};
// Checked at compile time: the base class and a Parse override are enough for the concept, while a
// plain string is rejected.
static_assert(VersionedDocument<Note>);
static_assert(!VersionedDocument<std::string>);
} // namespace

TEST(LibraryAsyncResult, FailureNeverCarriesData) {
    AsyncResult<std::string> failed(false, "leftover");
    EXPECT_FALSE(failed.Success());
    EXPECT_FALSE(failed.Data().has_value());
    EXPECT_FALSE(AsyncResult<int>().Data().has_value());

    auto ok = AsyncResult<std::string>::Succeeded("page");
    ASSERT_TRUE(ok.Success());
    EXPECT_EQ(ok.Value(), "page");
    std::string taken = std::move(ok).Value();
    EXPECT_EQ(taken, "page");
}

TEST(LibraryVersionedData, VersionIsStampedByTheCallerNotByParse) {
    Note note;
    note.Version = 42;
    EXPECT_TRUE(note.Parse("{\"version\":7}"));
    EXPECT_EQ(note.Version, 42);
}
