#pragma once
// Typed, lenient reading and writing of JSON values.
//
//   struct PageInfo {
//       int PageIndex = 0; std::int64_t Timestamp = 0;
//       static constexpr auto JsonFields() {
//           return std::tuple{json::Field("page", &PageInfo::PageIndex),
//                             json::Field("modified", &PageInfo::Timestamp)};
//       }
//   };
//   PageInfo info; bool ok = json::ReadValue(value, info);   value = json::Write(info);
//
// Supported: bool, integers, floating point, std::string, named enumerations (JsonEnum.h),
// std::vector<T>, std::shared_ptr<T>, string-keyed maps (std::map, and a vector of pairs for a
// map that keeps document order), and mapped types with a JsonFields() table.
//
// Leniency, as content from a server needs it:
// - ReadValue of a mapped type needs an object; each member is matched to a field without regard
//   to letter case; a null member, or one that cannot be read as the field's type, is skipped and
//   leaves the field as it was; unknown members are ignored. Members are applied in document
//   order, so of two spellings of one name the last readable one wins.
// - Arrays skip null and unreadable elements and keep the rest; maps do the same per value.
// - Numbers: integers take integral numbers in range and decimal strings ("12"); a fraction or an
//   out-of-range number is unreadable. Floating fields take any number or a numeric string.
//   Booleans take true/false, integers (non-zero is true) and the strings "true"/"false".
//   Strings take strings and numbers (written as their decimal text).
// - Enumerations take a defined value as a number or numeric string, or a name in any case.
// Writing is plain: fields in table order, enumerations as numbers, null pointers as null.
#include "platform/json/Json.h"
#include "platform/json/JsonEnum.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace pg::json {

template <class Owner, class M>
struct Field {
    std::string_view Name;
    M Owner::*Member;
    constexpr Field(std::string_view name, M Owner::*member) : Name(name), Member(member) {}
};

template <class T>
concept Mapped = requires { T::JsonFields(); };

template <class T>
struct Codec; // specialised below for every supported type

template <class T>
concept Readable = requires(const Value& v, T& out) {
    { Codec<T>::Read(v, out) } -> std::same_as<bool>;
};

// Reads a non-null value into out; false, with out untouched, when its kind does not fit.
template <class T>
bool ReadValue(const Value& value, T& out) {
    return Codec<T>::Read(value, out);
}

template <class T>
Value Write(const T& value) {
    return Codec<T>::Write(value);
}

// Reads the named member of an object leniently (see above); true when a value was taken.
template <class T>
bool ReadMember(const Value& object, std::string_view name, T& field) {
    if (!object.is_object()) return false;
    bool taken = false;
    for (const auto& [key, member] : object.items()) {
        if (member.is_null() || !NamesMatch(key, name)) continue;
        T read{};
        if (Codec<T>::Read(member, read)) {
            field = std::move(read);
            taken = true;
        }
    }
    return taken;
}

// Parses a whole document into out (replacing it); false when the text is not JSON or its top
// level does not fit T (an array for a vector, an object for a mapped type or a map).
template <class T>
bool ReadDocument(std::string_view text, T& out) {
    auto parsed = Parse(text);
    if (!parsed.Ok()) return false;
    T read{};
    if (!Codec<T>::Read(*parsed, read)) return false;
    out = std::move(read);
    return true;
}

namespace detail {

bool ParseInteger(std::string_view text, long long& out);
bool ParseUnsigned(std::string_view text, unsigned long long& out);
bool ParseFloating(std::string_view text, double& out);

template <std::integral I>
bool FitInteger(const Value& value, I& out) {
    using Limits = std::numeric_limits<I>;
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(Limits::max())) return false;
        out = static_cast<I>(n);
        return true;
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<I>) {
            if (n < 0 || static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(Limits::max())) return false;
        } else {
            if (n < static_cast<std::int64_t>(Limits::min()) || n > static_cast<std::int64_t>(Limits::max())) return false;
        }
        out = static_cast<I>(n);
        return true;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Integral values only; the bounds are exact powers of two, so the comparison is exact.
        if (!std::isfinite(d) || std::trunc(d) != d) return false;
        if (d < static_cast<double>(Limits::min()) || d >= std::ldexp(1.0, Limits::digits)) return false;
        out = static_cast<I>(d);
        return true;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if constexpr (std::is_unsigned_v<I>) {
            unsigned long long n = 0;
            if (!ParseUnsigned(text, n) || n > Limits::max()) return false;
            out = static_cast<I>(n);
        } else {
            long long n = 0;
            if (!ParseInteger(text, n) || n < Limits::min() || n > Limits::max()) return false;
            out = static_cast<I>(n);
        }
        return true;
    }
    return false;
}

template <class Owner, class M>
bool ReadField(const Field<Owner, M>& field, std::string_view key, const Value& member, Owner& out) {
    if (!NamesMatch(key, field.Name)) return false;
    M read{};
    if (Codec<M>::Read(member, read)) out.*(field.Member) = std::move(read);
    return true; // the member belonged to this field, readable or not
}

} // namespace detail

template <>
struct Codec<bool> {
    static bool Read(const Value& value, bool& out);
    static Value Write(bool value) { return value; }
};

template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
struct Codec<I> {
    static bool Read(const Value& value, I& out) { return detail::FitInteger(value, out); }
    static Value Write(I value) { return value; }
};

template <std::floating_point F>
struct Codec<F> {
    static bool Read(const Value& value, F& out) {
        double d = 0;
        if (value.is_number()) d = value.get<double>();
        else if (!value.is_string() || !detail::ParseFloating(value.get_ref<const std::string&>(), d)) return false;
        out = static_cast<F>(d);
        return true;
    }
    static Value Write(F value) { return std::isfinite(value) ? Value(value) : Value(nullptr); }
};

template <>
struct Codec<std::string> {
    static bool Read(const Value& value, std::string& out);
    static Value Write(const std::string& value) { return value; }
};

template <NamedEnum E>
struct Codec<E> {
    static bool Read(const Value& value, E& out) {
        long long number = 0;
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            if (auto named = EnumFromName<E>(text)) { out = *named; return true; }
            if (!detail::ParseInteger(text, number)) return false;
        } else if (!detail::FitInteger(value, number)) {
            return false;
        }
        auto defined = EnumFromNumber<E>(number);
        if (!defined) return false;
        out = *defined;
        return true;
    }
    static Value Write(E value) { return static_cast<long long>(value); }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool Read(const Value& value, std::vector<T>& out) {
        if (!value.is_array()) return false;
        std::vector<T> read;
        read.reserve(value.size());
        for (const auto& element : value) {
            if (element.is_null()) continue;
            T item{};
            if (Codec<T>::Read(element, item)) read.push_back(std::move(item));
        }
        out = std::move(read);
        return true;
    }
    static Value Write(const std::vector<T>& values) {
        Value array = Value::array();
        for (const auto& v : values) array.push_back(Codec<T>::Write(v));
        return array;
    }
};

// An object read as name/value pairs in document order (a map that keeps its enumeration order).
template <class T>
struct Codec<std::vector<std::pair<std::string, T>>> {
    using Pairs = std::vector<std::pair<std::string, T>>;
    static bool Read(const Value& value, Pairs& out) {
        if (!value.is_object()) return false;
        Pairs read;
        for (const auto& [key, member] : value.items()) {
            if (member.is_null()) continue;
            T item{};
            if (Codec<T>::Read(member, item)) read.emplace_back(key, std::move(item));
        }
        out = std::move(read);
        return true;
    }
    static Value Write(const Pairs& pairs) {
        Value object = Value::object();
        for (const auto& [key, v] : pairs) object[key] = Codec<T>::Write(v);
        return object;
    }
};

template <class T, class Compare, class Alloc>
struct Codec<std::map<std::string, T, Compare, Alloc>> {
    using Map = std::map<std::string, T, Compare, Alloc>;
    static bool Read(const Value& value, Map& out) {
        if (!value.is_object()) return false;
        Map read;
        for (const auto& [key, member] : value.items()) {
            if (member.is_null()) continue;
            T item{};
            if (Codec<T>::Read(member, item)) read.insert_or_assign(key, std::move(item));
        }
        out = std::move(read);
        return true;
    }
    static Value Write(const Map& map) {
        Value object = Value::object();
        for (const auto& [key, v] : map) object[key] = Codec<T>::Write(v);
        return object;
    }
};

template <class T>
struct Codec<std::shared_ptr<T>> {
    static bool Read(const Value& value, std::shared_ptr<T>& out) {
        auto read = std::make_shared<T>();
        if (!Codec<T>::Read(value, *read)) return false;
        out = std::move(read);
        return true;
    }
    static Value Write(const std::shared_ptr<T>& value) {
        return value ? Codec<T>::Write(*value) : Value(nullptr);
    }
};

template <Mapped T>
struct Codec<T> {
    static bool Read(const Value& value, T& out) {
        if (!value.is_object()) return false;
        T read{};
        constexpr auto fields = T::JsonFields();
        // Named references rather than a structured binding: clang 14 does not let lambdas
        // capture bindings.
        for (const auto& entry : value.items()) {
            const std::string& key = entry.key();
            const Value& member = entry.value();
            if (member.is_null()) continue;
            std::apply([&](const auto&... field) { (detail::ReadField(field, key, member, read) || ...); }, fields);
        }
        out = std::move(read);
        return true;
    }
    static Value Write(const T& value) {
        Value object = Value::object();
        constexpr auto fields = T::JsonFields();
        std::apply([&](const auto&... field) {
            ((object[std::string(field.Name)] = Codec<std::remove_cvref_t<decltype(value.*(field.Member))>>::Write(value.*(field.Member))), ...);
        }, fields);
        return object;
    }
};

} // namespace pg::json
