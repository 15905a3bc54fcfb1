/*
 * Finds members by loosely matched name and turns common .NET collection layouts into plain
 * vectors. FindMember matches through FieldName, the Get functions put a typed view on its result,
 * and ListItems and DictionaryEntries build on these. The Get functions report a missing member
 * and one of the wrong kind alike, as empty or nullptr, while the collection and array readers
 * return an Error. Returned pointers lead into the graph, which must outlive them.
 */
#include "data/serialization/NrbfLookup.h"

#include <cctype>

namespace pg::nrbf {

// Strips one decoration at most, so "__key" becomes "_key". The length test demands at least one
// character between the angle brackets. For "<Key>k__BackingField", 20 characters long, substr(1,
// 20 - 1 - 16) leaves "Key".
std::string FieldName(std::string_view name) {
    constexpr std::string_view backing = ">k__BackingField";
    if (name.size() > backing.size() + 1 && name.front() == '<' && name.ends_with(backing))
        name = name.substr(1, name.size() - 1 - backing.size());
    else if (name.starts_with("m_"))
        name.remove_prefix(2);
    else if (name.starts_with("_"))
        name.remove_prefix(1);
    std::string out(name);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const Value* FindMember(const ObjectNode& object, std::string_view field) {
    if (!object.Class) return nullptr;
    if (const Value* exact = object.Get(field)) return exact;
    // The requested name is reduced like the stored ones, so both sides may be spelled
    // differently. If several members reduce to the same name, the first in layout order wins.
    const std::string wanted = FieldName(field);
    const auto& names = object.Class->MemberNames;
    for (std::size_t i = 0; i < names.size() && i < object.Values.size(); ++i)
        if (FieldName(names[i]) == wanted) return &object.Values[i];
    return nullptr;
}

std::optional<std::int64_t> GetInt(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    // Floating-point members are refused before AsInt is asked, so a number such as 2.0 does not
    // count as an integer.
    if (!v || v->Type() == PrimitiveType::Single || v->Type() == PrimitiveType::Double) return std::nullopt;
    return v->AsInt();
}
std::optional<double> GetNumber(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    return v ? v->AsDouble() : std::nullopt;
}
std::optional<bool> GetBool(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    return v ? v->AsBool() : std::nullopt;
}
std::optional<std::int64_t> GetDateTicks(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    return v ? v->AsDateTicks() : std::nullopt;
}
const std::string* GetString(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    // AsString also yields a Decimal's text, so primitives are excluded to keep numbers from
    // passing as strings.
    return v && !v->IsPrimitive() ? v->AsString() : nullptr;
}
const ObjectNode* GetObject(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    return v ? v->AsObject() : nullptr;
}
const ArrayNode* GetArray(const ObjectNode& object, std::string_view field) {
    const Value* v = FindMember(object, field);
    return v ? v->AsArray() : nullptr;
}

Result<std::vector<Value>> ListItems(const Value& list) {
    if (const ArrayNode* plain = list.AsArray()) {
        if (plain->Rank() != 1) return Error("list is a multi-dimensional array");
        return plain->Items;
    }
    const ObjectNode* object = list.AsObject();
    if (!object) return Error("list is not an object");
    const ArrayNode* items = GetArray(*object, "items");
    auto size = GetInt(*object, "size");
    if (!items || !size || items->Rank() != 1) return Error("list without items and size");
    // The array may have spare slots: 4 items with size 3 yield the first 3. The check must
    // precede the iterator arithmetic below.
    if (*size < 0 || static_cast<std::uint64_t>(*size) > items->Items.size()) return Error("list size out of range");
    return std::vector<Value>(items->Items.begin(), items->Items.begin() + *size);
}

Result<std::vector<std::pair<Value, Value>>> DictionaryEntries(const Value& dictionary) {
    const ObjectNode* object = dictionary.AsObject();
    if (!object) return Error("map is not an object");
    std::vector<std::pair<Value, Value>> entries;
    const Value* pairs = FindMember(*object, "KeyValuePairs");
    // Without pairs, a HashSize member is what tells an empty map from an unrelated object.
    if (!pairs || pairs->IsNull()) {
        if (!FindMember(*object, "HashSize")) return Error("map without HashSize or KeyValuePairs");
        return entries;
    }
    const ArrayNode* array = pairs->AsArray();
    if (!array) return Error("map pairs are not an array");
    entries.reserve(array->Items.size());
    for (const auto& item : array->Items) {
        const ObjectNode* pair = item.AsObject();
        if (!pair) return Error("map pair is not an object");
        const Value* key = FindMember(*pair, "key");
        const Value* value = FindMember(*pair, "value");
        if (!key || !value) return Error("map pair without key and value");
        // Array order is kept, and so are entries with equal keys.
        entries.emplace_back(*key, *value);
    }
    return entries;
}

Result<BoolGrid> ReadBoolGrid(const ArrayNode& array) {
    if (array.Rank() != 2) return Error("grid is not two-dimensional");
    BoolGrid grid;
    grid.Width = array.Lengths[0];
    grid.Height = array.Lengths[1];
    grid.Cells.reserve(array.Items.size());
    // Row-major items already have the grid's x-major order, so they are copied straight through:
    // in a 2 by 3 array, item 5 is x = 1, y = 2.
    for (const auto& item : array.Items) {
        auto b = item.AsBool();
        if (!b) return Error("grid cell is not a bool");
        grid.Cells.push_back(*b ? 1 : 0);
    }
    return grid;
}

Result<std::vector<std::uint8_t>> ReadBytes(const ArrayNode& array) {
    if (array.Rank() != 1) return Error("byte array is not one-dimensional");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(array.Items.size());
    for (const auto& item : array.Items) {
        // Other integer types are refused even when the value would fit in a byte.
        if (!item.IsPrimitive() || item.Type() != PrimitiveType::Byte) return Error("array item is not a byte");
        bytes.push_back(static_cast<std::uint8_t>(item.Bits()));
    }
    return bytes;
}

Result<std::vector<float>> ReadFloats(const ArrayNode& array) {
    if (array.Rank() != 1) return Error("number array is not one-dimensional");
    std::vector<float> numbers;
    numbers.reserve(array.Items.size());
    for (const auto& item : array.Items) {
        // Integers and doubles are accepted too; narrowing them to float may round.
        auto d = item.AsDouble();
        if (!d) return Error("array item is not a number");
        numbers.push_back(static_cast<float>(*d));
    }
    return numbers;
}

} // namespace pg::nrbf
