#pragma once
// Names of enumeration values for JSON (and for any other text form that sends enumerations
// under their own names). An enumeration opts in with a function found next to it:
//
//   enum class ImageComplexity { supereasy, easy, midi, hard };
//   inline constexpr json::EnumName<ImageComplexity> kComplexityNames[] = {
//       {ImageComplexity::supereasy, "supereasy"}, ...};
//   constexpr std::span<const json::EnumName<ImageComplexity>> JsonEnumNames(ImageComplexity) {
//       return kComplexityNames;
//   }
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace pg::json {

bool NamesMatch(std::string_view a, std::string_view b);

template <class E>
struct EnumName {
    E Value;
    std::string_view Name;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { JsonEnumNames(e) } -> std::convertible_to<std::span<const EnumName<E>>>;
};

template <NamedEnum E>
std::span<const EnumName<E>> NamesOf() {
    return JsonEnumNames(E{});
}

// The value's own name; empty for a value that has none.
template <NamedEnum E>
std::string_view EnumToName(E value) {
    for (const auto& entry : NamesOf<E>())
        if (entry.Value == value) return entry.Name;
    return {};
}

// A name, matched without regard to letter case.
template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& entry : NamesOf<E>())
        if (NamesMatch(entry.Name, name)) return entry.Value;
    return std::nullopt;
}

// A number, accepted only when it is one of the named values.
template <NamedEnum E>
std::optional<E> EnumFromNumber(long long number) {
    for (const auto& entry : NamesOf<E>())
        if (static_cast<long long>(entry.Value) == number) return entry.Value;
    return std::nullopt;
}

} // namespace pg::json
