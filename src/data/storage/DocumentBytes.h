#pragma once
// A document as the bytes of its object graph, and back (the stored form of every versioned
// document in the download folder and the shipped copies).
#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"
#include "data/serialization/Serializer.h"
#include "base/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pg::storage {

template <class T>
Result<std::vector<std::uint8_t>> EncodeDocument(const T& document) {
    PG_TRY(graph, GraphMapping<T>::ToGraph(document));
    return nrbf::WriteGraph(graph);
}

// Fails for bytes that are no graph and for a graph of another document class.
template <class T>
Result<T> DecodeDocument(std::span<const std::uint8_t> bytes) {
    PG_TRY(graph, nrbf::ReadGraph(bytes));
    return GraphMapping<T>::FromGraph(graph);
}

} // namespace pg::storage
