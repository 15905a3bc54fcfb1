#pragma once
// A graph as JSON, for looking into stored files: each object as
//   {"$class": "Name", "$library": "Library" or null, "$id": N, "member": value, …}
// with members in stream order; arrays as JSON arrays (a multi-dimensional one as nested arrays),
// strings as strings, primitives as numbers or booleans (dates and time spans as tick counts),
// null as null, and an object or array met again as {"$ref": N}. Deep graphs print without
// recursion.
#include "data/serialization/NrbfGraph.h"

#include <string>

namespace pg::nrbf {

std::string ToJson(const Graph& graph);

} // namespace pg::nrbf
