// `decode` for object-graph files (cached documents, the own-picture store, the old progress store).
#include "Command.h"

#include "data/serialization/NrbfJson.h"
#include "data/serialization/NrbfReader.h"

#include <cstdio>

namespace pg::tool {
namespace {

DecoderRegistration graphDecoder{{
    "object graph",
    0,
    [](const std::vector<std::uint8_t>& bytes, const std::string&) { return nrbf::LooksLikeGraph(bytes); },
    [](const std::vector<std::uint8_t>& bytes, const std::string&) -> std::string {
        auto graph = nrbf::ReadGraph(bytes);
        if (!graph) return "not a readable object graph: " + graph.Message();
        std::string json = nrbf::ToJson(*graph);
        std::fwrite(json.data(), 1, json.size(), stdout);
        return {};
    },
}};

} // namespace
} // namespace pg::tool
