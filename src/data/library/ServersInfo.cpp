#include "data/library/ServersInfo.h"

#include "platform/json/JsonCodec.h"

namespace pg {

bool ServersInfo::Parse(std::string_view json) {
    auto parsed = json::ParseObject(json);
    if (!parsed.Ok()) return false;
    // An object without the list (an error body such as {"message":"Not Found"}) is no server
    // list; a null list reads as empty.
    if (!json::FindMember(*parsed, "servers")) return false;
    std::vector<std::string> servers;
    json::ReadMember(*parsed, "servers", servers);
    Servers = std::move(servers);
    return true;
}

std::string ServersInfo::ToJson() const {
    json::Value object = json::Value::object();
    object["servers"] = json::Write(Servers);
    return json::Dump(object);
}

} // namespace pg
