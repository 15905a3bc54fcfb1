#pragma once
// Lenient JSON documents over nlohmann-json, read the way content from a server must be read:
// member names match without regard to letter case, a member of the wrong kind is skipped and
// reading goes on, absent or null members leave their fields at the defaults, enumerations read
// from numbers or names. Objects keep their members in document order.
//
// Parse and Dump never throw. The typed reading and writing lives in JsonCodec.h and
// JsonMapping.h; this header is the document itself.
#include "base/Result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace pg::json {

using Value = nlohmann::ordered_json;

// The whole text must be one JSON value (surrounding white space and a UTF-8 byte-order mark
// are fine). Error text names the position of the fault.
Result<Value> Parse(std::string_view text);

// The same for documents whose top level must be an object (or an array): anything else is an
// error, so a document is never taken as read with its content missing.
Result<Value> ParseObject(std::string_view text);
Result<Value> ParseArray(std::string_view text);

// Compact text. Strings that are not valid UTF-8 have the bad bytes replaced, never a throw.
std::string Dump(const Value& value);

// ASCII letters compare without case; everything else byte by byte.
bool NamesMatch(std::string_view a, std::string_view b);

// The value of the last member of an object whose name matches (a later duplicate wins, as it
// would when reading in order); null when the value is not an object or has no such member.
const Value* FindMember(const Value& object, std::string_view name);

} // namespace pg::json
