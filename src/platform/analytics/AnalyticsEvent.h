#pragma once
// An analytics event's parameters: named values that are text, bool, integers, floats or an
// enumeration value (sent under its name).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace pg::analytics {

struct EnumValue {
    std::string Name;
    std::int64_t Number = 0;
    bool operator==(const EnumValue&) const = default;
};

using Value = std::variant<std::string, bool, std::int32_t, std::int64_t, float, double, EnumValue>;
using Params = std::map<std::string, Value, std::less<>>;

// The value as text: numbers in the shortest form that reads back exactly, bools "true"/"false",
// enumerations by name.
std::string ToText(const Value& value);

// The first `maxChars` characters of UTF-8 text (never splits a character).
std::string CutToChars(std::string_view text, std::size_t maxChars);

} // namespace pg::analytics
