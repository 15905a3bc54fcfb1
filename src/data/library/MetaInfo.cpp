/*
 * Converts the meta document between JSON and one timestamp, which also serves as its version.
 */
#include "data/library/MetaInfo.h"

#include "platform/json/JsonCodec.h"

namespace pg {

bool MetaInfo::Parse(std::string_view json) {
    auto parsed = json::ParseObject(json);
    if (!parsed.Ok()) return false;
    // Starts from zero, so a document without the member does not keep an earlier timestamp.
    std::int64_t timestamp = 0;
    json::ReadMember(*parsed, "lastupdate", timestamp);
    Timestamp = timestamp;
    Version = timestamp;
    return true;
}

std::string MetaInfo::ToJson() const {
    json::Value object = json::Value::object();
    object["lastupdate"] = Timestamp;
    return json::Dump(object);
}

} // namespace pg
