/*
 * Carries object graphs between memory and streams or files, leaving the byte format to the nrbf
 * reader and writer. Both write paths encode the whole graph before touching their target, so an
 * encoding failure writes nothing. Both read paths share one size cap and decode from a buffer in
 * memory.
 */
#include "data/serialization/Serializer.h"

#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"
#include "platform/Files.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <vector>

namespace pg::serialization {
namespace {
// 512 * 2^20 = 536,870,912 bytes, which still fits a 32-bit unsigned value.
constexpr std::size_t MaxGraphBytes = 512u << 20;
}

Result<void> WriteGraph(std::ostream& stream, const nrbf::Graph& graph) {
    PG_TRY(bytes, nrbf::WriteGraph(graph));
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    stream.flush();
    if (!stream) return Error("the stream refused the write");
    return {};
}

Result<nrbf::Graph> ReadGraph(std::istream& stream, bool fromStart) {
    // An end-of-file or fail flag left by an earlier read would make tellg report -1 and the loop
    // below read nothing.
    stream.clear();
    if (fromStart) stream.seekg(0);
    const auto start = stream.tellg();
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (stream && bytes.size() <= MaxGraphBytes) {
        stream.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail flag, yet gcount still gives the
        // bytes it delivered, so they are appended before the loop ends.
        bytes.insert(bytes.end(), buffer, buffer + stream.gcount());
    }
    if (bytes.size() > MaxGraphBytes) return Error("object graph larger than 512 MiB");
    std::size_t consumed = 0;
    auto graph = nrbf::ReadGraph(bytes, &consumed);
    // Leave the stream just after the graph, so that what follows can be read.
    stream.clear();
    // The loop read far past the graph, so the position is rebuilt: a graph of 300 bytes starting
    // at 100 leaves the stream at 400, and a failed decode returns it to 100. A stream that cannot
    // tell its position gives -1 and is not moved.
    if (start != std::istream::pos_type(-1)) stream.seekg(start + static_cast<std::streamoff>(graph ? consumed : 0));
    return graph;
}

Result<void> WriteGraphFile(const std::filesystem::path& path, const nrbf::Graph& graph) {
    PG_TRY(bytes, nrbf::WriteGraph(graph));
    return files::WriteAtomic(path, bytes);
}

Result<std::optional<nrbf::Graph>> ReadGraphFile(const std::filesystem::path& path) {
    if (!files::Exists(path)) return std::optional<nrbf::Graph>();
    PG_TRY(bytes, files::ReadAll(path, MaxGraphBytes));
    PG_TRY(graph, nrbf::ReadGraph(bytes));
    return std::optional<nrbf::Graph>(std::move(graph));
}

void ReportFailure(const std::string& what, const std::filesystem::path& path, const std::string& message) {
    Log::Error("[Serializer] " + what + " " + path.string() + " failed: " + message);
}

} // namespace pg::serialization
