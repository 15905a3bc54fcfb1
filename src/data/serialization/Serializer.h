#pragma once
// Object-graph files for whole documents. A type T is written and read through GraphMapping<T>,
// which by default calls its members:
//   Result<nrbf::Graph> ToGraph() const;            static Result<T> FromGraph(const nrbf::Graph&);
// A FromGraph that meets a root of another class fails: that is the cast failure of reading a
// graph as the wrong type.
#include "data/serialization/NrbfGraph.h"
#include "base/Log.h"
#include "base/Result.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace pg {

template <class T>
struct GraphMapping {
    static Result<nrbf::Graph> ToGraph(const T& value) { return value.ToGraph(); }
    static Result<T> FromGraph(const nrbf::Graph& graph) { return T::FromGraph(graph); }
};

// "T or none" as a value: reading gives the T, writing an empty optional fails.
template <class T>
struct GraphMapping<std::optional<T>> {
    static Result<nrbf::Graph> ToGraph(const std::optional<T>& value) {
        if (!value) return Error("nothing to write");
        return GraphMapping<T>::ToGraph(*value);
    }
    static Result<std::optional<T>> FromGraph(const nrbf::Graph& graph) {
        auto value = GraphMapping<T>::FromGraph(graph);
        if (!value) return value.Err();
        return std::optional<T>(std::move(value).Value());
    }
};

namespace serialization {
// The graph-level steps the templates below are made of.
Result<void> WriteGraph(std::ostream& stream, const nrbf::Graph& graph);
// Reads one graph from the stream's position and leaves the stream just after it.
Result<nrbf::Graph> ReadGraph(std::istream& stream, bool fromStart);
// Writes atomically (temporary file, flush, rename): a failed write leaves the old file whole.
Result<void> WriteGraphFile(const std::filesystem::path& path, const nrbf::Graph& graph);
// Missing file: an empty optional without an error.
Result<std::optional<nrbf::Graph>> ReadGraphFile(const std::filesystem::path& path);
void ReportFailure(const std::string& what, const std::filesystem::path& path, const std::string& message);
} // namespace serialization

class Serializer {
public:
    // Writes the graph of `value` at the stream's position.
    template <class T>
    static Result<void> Serialize(std::ostream& stream, const T& value) {
        PG_TRY(graph, GraphMapping<T>::ToGraph(value));
        return serialization::WriteGraph(stream, graph);
    }

    // Moves the stream to its start and reads one graph as a T.
    template <class T>
    static Result<T> Deserialize(std::istream& stream) {
        return Read<T>(stream, true);
    }

    // Reads one graph as a T from the stream's current position.
    template <class T>
    static Result<T> LoadFromStream(std::istream& stream) {
        return Read<T>(stream, false);
    }

    // Writes the file; any failure is logged and gives false. The old file, if any, stays whole
    // until the new one is complete.
    template <class T>
    static bool Serialize(const std::filesystem::path& path, const T& value) {
        auto graph = GraphMapping<T>::ToGraph(value);
        Result<void> written = graph ? serialization::WriteGraphFile(path, *graph) : Result<void>(graph.Err());
        if (written) return true;
        serialization::ReportFailure("write", path, written.Message());
        return false;
    }

    // The file's graph as a T; `fallback` when the file does not exist (silently) or cannot be
    // read as a T (with a log line).
    template <class T>
    static T Deserialize(const std::filesystem::path& path, T fallback) {
        auto graph = serialization::ReadGraphFile(path);
        if (graph && !*graph) return fallback;
        if (!graph) {
            serialization::ReportFailure("read", path, graph.Message());
            return fallback;
        }
        auto value = GraphMapping<T>::FromGraph(**graph);
        if (!value) {
            serialization::ReportFailure("read", path, value.Message());
            return fallback;
        }
        return std::move(value).Value();
    }

private:
    template <class T>
    static Result<T> Read(std::istream& stream, bool fromStart) {
        PG_TRY(graph, serialization::ReadGraph(stream, fromStart));
        return GraphMapping<T>::FromGraph(graph);
    }
};

} // namespace pg
