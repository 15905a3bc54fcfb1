/*
 * Holds the compiled parts of the typed JSON reading: text-to-number parsers shared by the codec
 * templates, and the bool and string readers. Each reports a value it cannot read by returning
 * false instead of throwing.
 */
#include "platform/json/JsonCodec.h"

#include "base/Text.h"

#include <cstdlib>

namespace pg::json {
namespace detail {

bool ParseInteger(std::string_view text, long long& out) {
    auto value = text::ParseInt<long long>(text);
    if (value) out = *value;
    return value.has_value();
}

// std::from_chars takes no plus sign, so one is dropped first. The whole text must be used up:
// "+12" gives 12, while "12x" returns false with 12 already in out, so callers must ignore out on
// failure.
bool ParseUnsigned(std::string_view text, unsigned long long& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseFloating(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also accepts "inf" and "nan"; the finite check turns them away.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() && std::isfinite(out);
}

} // namespace detail

bool Codec<bool>::Read(const Value& value, bool& out) {
    if (value.is_boolean()) {
        out = value.get<bool>();
        return true;
    }
    // Floating numbers are not taken: 1 reads as true, 1.0 is unreadable.
    if (value.is_number_integer() || value.is_number_unsigned()) {
        out = value.get<std::int64_t>() != 0;
        return true;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (NamesMatch(text, "true")) { out = true; return true; }
        if (NamesMatch(text, "false")) { out = false; return true; }
    }
    return false;
}

bool Codec<std::string>::Read(const Value& value, std::string& out) {
    if (value.is_string()) {
        out = value.get_ref<const std::string&>();
        return true;
    }
    if (value.is_number()) { // keys published as numbers still name the same picture
        out = Dump(value);
        return true;
    }
    return false;
}

} // namespace pg::json
