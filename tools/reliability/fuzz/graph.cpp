// Any object graph, as `pixelgem-tool decode` reads one: read it, print it as JSON, and a graph
// that was read and can be written again must read back.
#include "FuzzSupport.h"

#include "data/serialization/NrbfJson.h"
#include "data/serialization/NrbfReader.h"
#include "data/serialization/NrbfWriter.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    std::size_t consumed = 0;
    auto graph = nrbf::ReadGraph(fuzz::Bytes(data, size), &consumed);
    if (!graph) return 0;
    fuzz::Check(consumed <= size, "graph read past its input");
    (void)nrbf::ToJson(*graph);
    auto written = nrbf::WriteGraph(*graph);
    if (!written) return 0;
    fuzz::Check(nrbf::ReadGraph(*written).Ok(), "a graph that was read and written does not read back");
    return 0;
}
