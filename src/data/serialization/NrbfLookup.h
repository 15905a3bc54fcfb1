#pragma once
// Reading fields out of graphs written by other programs, whose member names follow the usual
// spellings of one field: Key, key, _key, m_key or the compiler's <Key>k__BackingField.
#include "data/serialization/NrbfGraph.h"
#include "base/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pg::nrbf {

// The field name a member name stands for, lower-cased: "<Key>k__BackingField" -> "key".
std::string FieldName(std::string_view memberName);

// The member for `field` (any spelling); an exact match wins over the other spellings.
const Value* FindMember(const ObjectNode& object, std::string_view field);

std::optional<std::int64_t> GetInt(const ObjectNode& object, std::string_view field);
std::optional<double> GetNumber(const ObjectNode& object, std::string_view field);
std::optional<bool> GetBool(const ObjectNode& object, std::string_view field);
std::optional<std::int64_t> GetDateTicks(const ObjectNode& object, std::string_view field);
const std::string* GetString(const ObjectNode& object, std::string_view field);
const ObjectNode* GetObject(const ObjectNode& object, std::string_view field);
const ArrayNode* GetArray(const ObjectNode& object, std::string_view field);

// The items of a List<T> (its _items up to _size); a plain one-dimensional array reads as well.
Result<std::vector<Value>> ListItems(const Value& list);
// The entries of a Dictionary<K,V> from its KeyValuePairs (none when the member is absent).
Result<std::vector<std::pair<Value, Value>>> DictionaryEntries(const Value& dictionary);

// A two-dimensional bool array [width, height]; cells are stored x-major (index x * height + y).
struct BoolGrid {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Cells;
};
Result<BoolGrid> ReadBoolGrid(const ArrayNode& array);
Result<std::vector<std::uint8_t>> ReadBytes(const ArrayNode& array);
Result<std::vector<float>> ReadFloats(const ArrayNode& array);

} // namespace pg::nrbf
