/*
 * Converts the cached values of the non-template preference types to the form kept in the store
 * and back. Value() calls Load on first use when the key exists, and a row of another kind, or
 * text that does not parse, gives the default. Set changes the cache first and then calls Save,
 * which writes value_ as it stands.
 */
#include "platform/prefs/Prefs.h"

#include "base/Text.h"

#include <charconv>

namespace pg::prefs {
void PrefsInt::Save() { (void)store_.SetInt(key_, value_); }
std::int32_t PrefsInt::Load(const std::int32_t& defaultValue) { return store_.GetInt(key_).value_or(defaultValue); }

std::string PrefsFloat::Encode(float v) {
    // The exact binary value to 20 places, with "." whatever the process locale says. Any float
    // fits: at most 39 integer digits, the point, 20 decimals and a sign.
    char buf[96];
    // Widening to double is exact, so the digits are the float's own: 0.1f becomes
    // "0.10000000149011611938".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 20);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::optional<float> PrefsFloat::Decode(std::string_view text) {
    text = text::Trim(text);
    // from_chars takes no leading plus, and the end check below refuses leftovers: "+1.5" gives
    // 1.5, "1.5x" gives nothing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

void PrefsFloat::Save() { (void)store_.SetText(key_, Encode(value_)); }
float PrefsFloat::Load(const float& defaultValue) {
    auto text = store_.GetText(key_);
    if (!text) return defaultValue;
    return Decode(*text).value_or(defaultValue);
}

void PrefsBool::Save() { (void)store_.SetInt(key_, value_ ? 1 : 0); }
bool PrefsBool::Load(const bool& defaultValue) {
    auto stored = store_.GetInt(key_);
    // A stored 2 reads as false, not as the default.
    return stored ? *stored == 1 : defaultValue;
}

void PrefsString::Save() { (void)store_.SetText(key_, value_); }
std::string PrefsString::Load(const std::string& defaultValue) { return store_.GetText(key_).value_or(defaultValue); }

// Text, because the store's integers have only 32 bits.
void PrefsDateTime::Save() { (void)store_.SetText(key_, std::to_string(value_.ToBinary())); }
DateTime PrefsDateTime::Load(const DateTime& defaultValue) {
    auto text = store_.GetText(key_);
    if (!text) return defaultValue;
    auto binary = text::ParseInt<std::int64_t>(text::Trim(*text));
    if (!binary) return defaultValue;
    return DateTime::FromBinary(*binary).value_or(defaultValue);
}

} // namespace pg::prefs
