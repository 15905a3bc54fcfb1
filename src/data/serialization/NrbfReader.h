#pragma once
// Reads one object graph from untrusted bytes. Every count, length, id and nesting depth is
// checked against the bytes that remain and the limits below; a malformed stream gives an error,
// never a crash or an allocation out of proportion to the input.
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace pg::nrbf {

struct ReadLimits {
    // Objects nested in place inside other objects (structs in structs).
    int MaxDepth = 64;
    // Array elements in the whole graph. Null runs describe many elements in a few bytes, so this
    // is counted apart from the bytes: ElementsPerByte per input byte plus MinElements.
    std::size_t ElementsPerByte = 16;
    std::size_t MinElements = 65536;
};

// True when the bytes start like an object-graph stream (a serialization header record).
bool LooksLikeGraph(std::span<const std::uint8_t> bytes);

// Reads the graph that starts at bytes[0] up to and including its message end. `consumed`, when
// given, receives the number of bytes the graph took; bytes after it are not looked at.
Result<Graph> ReadGraph(std::span<const std::uint8_t> bytes, std::size_t* consumed = nullptr,
                        const ReadLimits& limits = {});

} // namespace pg::nrbf
