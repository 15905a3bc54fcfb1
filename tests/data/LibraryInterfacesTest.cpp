/*
 * Checks, with a small document that merely stores its input, that Version stays as the caller set
 * it and that VersionedDocument accepts Note but not std::string.
 */
#include "data/library/IVersionedData.h"

#include <gtest/gtest.h>

#include <string>

using namespace pg;

namespace {
struct Note : IVersionedData {
    std::string Text;
    bool Parse(std::string_view json) override { Text = json; return !json.empty(); }
};
static_assert(VersionedDocument<Note>);
static_assert(!VersionedDocument<std::string>);
} // namespace

TEST(LibraryVersionedData, VersionIsStampedByTheCallerNotByParse) {
    Note note;
    note.Version = 42;
    EXPECT_TRUE(note.Parse("{\"version\":7}"));
    EXPECT_EQ(note.Version, 42);
}
