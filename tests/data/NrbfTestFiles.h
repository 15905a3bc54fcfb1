/*
 * Lists the sample graph files by name and loads them from the source folder fixed at build time.
 */
#pragma once
// Object-graph samples written by the format's reference writer (tests/data/nrbf/SOURCES.md).
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg::test {

inline const std::vector<std::string>& NrbfSampleNames() {
    static const std::vector<std::string> names = {
        "nrbfrs_list_string.bin",      "sharplearning_dict_string_int.bin", "touki_list_int32.bin",
        "tvarney_binary_arrays.bin",   "tvarney_game_data.bin",             "tvarney_primitive_arrays.bin",
        "tvarney_primitives.bin",      "tvarney_string_array.bin",
    };
    return names;
}

inline std::string NrbfSamplePath(const std::string& name) {
    return std::string(PIXELGEM_SOURCE_DIR) + "/tests/data/nrbf/" + name;
}

// A sample that cannot be read marks the test as failed but does not stop it: the caller goes on
// with an empty vector, which then fails to parse as a graph.
inline std::vector<std::uint8_t> NrbfSample(const std::string& name) {
    auto bytes = files::ReadAll(NrbfSamplePath(name));
    EXPECT_TRUE(bytes.Ok()) << name;
    return bytes.Ok() ? *bytes : std::vector<std::uint8_t>{};
}

} // namespace pg::test
