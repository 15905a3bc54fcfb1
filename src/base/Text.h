#pragma once
// Small text helpers every layer reads numbers and settings with.
#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace pg::text {

// Spaces, tabs and line ends: what a hand-edited or downloaded value may carry around it.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer with an optional sign ('+' or '-') that fills the whole text: nothing around
// it (trim first where spaces are allowed), nothing out of T's range.
template <std::integral T>
std::optional<T> ParseInt(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

} // namespace pg::text
