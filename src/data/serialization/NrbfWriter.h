#pragma once
// Writes a graph in the record order of the format's reference writer: the root first, then every
// object and array in the order it was first referred to; strings and in-place objects (value
// types) where they are first met. Node ids already set are kept, so a graph read from a stream
// writes back the same bytes; nodes without one are numbered as the reference writer numbers them
// (one counter shared with libraries, negative ids for in-place objects).
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"

#include <cstdint>
#include <vector>

namespace pg::nrbf {

// Fails when the graph is inconsistent (a primitive member without a fitting value, an array whose
// items do not match its lengths, objects nested in place too deeply).
Result<std::vector<std::uint8_t>> WriteGraph(const Graph& graph);

} // namespace pg::nrbf
