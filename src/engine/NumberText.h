#pragma once
// Numbers typed by a person, such as command-line option values: the whole text must be the number
// and it must lie in its range, so "18642x", " 5", "+5", "0x10", "1e400", "nan" and "" are refused
// instead of being read as far as they go.
//   auto port = ParseNumber<int>("18642", 1, 65535);               // 18642
//   auto port = NumberOption<int>("--port", "18642x", 1, 65535);   // Error: bad value for --port: ...
#include "base/Result.h"
#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pg {

template <class T>
concept NumberType = (std::integral<T> && !std::same_as<T, bool>) || std::floating_point<T>;

// The number all of `text` spells (decimal; decimals finite), when it lies in [min, max].
template <NumberType T>
std::optional<T> ParseNumber(std::string_view text, T min, T max) {
    T value{};
    if constexpr (std::integral<T>) {
        // A person types no plus sign; otherwise the one integer reading of every layer.
        if (text.starts_with('+')) return std::nullopt;
        auto parsed = text::ParseInt<T>(text);
        if (!parsed) return std::nullopt;
        value = *parsed;
    } else {
        const char* last = text.data() + text.size();
        auto [end, ec] = std::from_chars(text.data(), last, value);
        if (text.empty() || ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

// What a number in [min, max] is, for messages: "a whole number from 1 to 65535",
// "a number of 0 or more".
template <NumberType T>
std::string DescribeNumberRange(T min, T max) {
    auto text = [](T v) {
        if constexpr (std::floating_point<T>) {
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
            return ec == std::errc() ? std::string(buffer, end) : std::string("?");
        } else {
            return std::to_string(v);
        }
    };
    std::string kind = std::integral<T> ? "a whole number" : "a number";
    if (max == std::numeric_limits<T>::max()) return kind + " of " + text(min) + " or more";
    return kind + " from " + text(min) + " to " + text(max);
}

// ParseNumber for the value of a named option, with the one-line error a program prints:
//   bad value for --port: "18642x" (a whole number from 1 to 65535)
template <NumberType T>
Result<T> NumberOption(std::string_view option, std::string_view text, T min, T max) {
    if (auto value = ParseNumber<T>(text, min, max)) return *value;
    return Error("bad value for " + std::string(option) + ": \"" + std::string(text) + "\" (" +
                 DescribeNumberRange<T>(min, max) + ")");
}

} // namespace pg
