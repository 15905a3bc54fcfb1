/*
 * Turns parameter values into text and shortens text: ToText visits whichever alternative a Value
 * holds, and CutToChars limits length by UTF-8 characters, not bytes.
 */
#include "platform/analytics/AnalyticsEvent.h"

#include <charconv>

namespace pg::analytics {
namespace {

template <class F>
std::string ShortestText(F v) {
    // 64 bytes hold the shortest form of a float or double; 0.1f gives "0.1".
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

} // namespace

std::string ToText(const Value& value) {
    struct Visitor {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return ShortestText(f); }
        std::string operator()(double d) const { return ShortestText(d); }
        std::string operator()(const EnumValue& e) const { return e.Name; }
    };
    return std::visit(Visitor{}, value);
}

std::string CutToChars(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes look like 10xxxxxx and are not counted. With maxChars 2, "aéb" (4
        // bytes) is cut at byte index 3, where the third character starts.
        bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && chars++ == maxChars) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

} // namespace pg::analytics
