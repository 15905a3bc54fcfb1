/*
 * Builds object graphs in the layouts that .NET gives its own collections. A TypeRef supplies both
 * the member declaration and the qualified name from which generic class names are put together.
 * List and Dictionary first create their array nodes, then obtain a layout from Class and wrap the
 * array with Object. Sizes such as list capacity and bucket count are worked out by replaying the
 * growth that adding items one at a time would cause.
 */
#include "data/serialization/NrbfBuilder.h"

#include <algorithm>
#include <array>

namespace pg::nrbf {

const char* const CoreLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// For Int32 the qualified name is "System.Int32, " followed by CoreLibrary.
TypeRef TypeRef::Primitive(PrimitiveType type) {
    return {MemberType::Of(type), std::string("System.") + PrimitiveName(type) + ", " + CoreLibrary};
}
TypeRef TypeRef::String() { return {MemberType::String(), std::string("System.String, ") + CoreLibrary}; }
TypeRef TypeRef::Class(const std::string& name, const std::string& library) {
    return {MemberType::Class(name, library), name + ", " + library};
}

// The inner brackets are needed because an assembly-qualified name itself contains commas, which
// would otherwise read as separators between type arguments.
std::string ListClassName(const TypeRef& element) {
    return "System.Collections.Generic.List`1[[" + element.Qualified + "]]";
}
std::string DictionaryClassName(const TypeRef& key, const TypeRef& value) {
    return "System.Collections.Generic.Dictionary`2[[" + key.Qualified + "],[" + value.Qualified + "]]";
}

namespace {

// The bucket counts the reference runtime grows a dictionary through.
constexpr std::array<std::int32_t, 72> Primes = {
    3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521, 631, 761, 919,
    1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103, 12143, 14591, 17519,
    21023, 25229, 30293, 36353, 43627, 52361, 62851, 75431, 90523, 108631, 130363, 156437, 187751,
    225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403, 968897, 1162687, 1395263, 1674319,
    2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

// Trial division by odd numbers up to the square root. The 64-bit divisor keeps d * d from
// overflowing for candidates near the 32-bit limit.
bool IsPrime(std::int64_t n) {
    if (n < 2 || n % 2 == 0) return n == 2;
    for (std::int64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}

// Gives the first table entry not below min, so 0 gives 3 and 6 gives 7. Past the table's end it
// tries odd numbers upwards, passing over a prime that is one above a multiple of 101, and returns
// min itself if nothing is found below the 32-bit limit.
std::int32_t GetPrime(std::int64_t min) {
    for (auto p : Primes)
        if (p >= min) return p;
    for (std::int64_t n = min | 1; n < 0x7FFFFFFF; n += 2)
        if (IsPrime(n) && (n - 1) % 101 != 0) return static_cast<std::int32_t>(n);
    return static_cast<std::int32_t>(min);
}

// Doubles from 4 until the items fit: 4 items give 4, 5 give 8, and an empty list gives 0.
std::int32_t ListCapacity(std::size_t count) {
    if (count == 0) return 0;
    std::size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return static_cast<std::int32_t>(capacity);
}

} // namespace

// Growth is replayed because the result depends on the path. For 8 entries the size starts at 3,
// becomes 7 when the fourth is added (first prime from 6) and 17 at the eighth (first prime from
// 14); asking for a prime from 8 directly would give 11.
std::int32_t DictionaryHashSize(std::size_t count) {
    if (count == 0) return 0;
    std::int32_t size = GetPrime(0);
    for (std::size_t added = 0; added < count; ++added)
        if (added == static_cast<std::size_t>(size)) size = GetPrime(2 * static_cast<std::int64_t>(added));
    return size;
}

ClassPtr GraphBuilder::Class(const std::string& name, const std::string& library,
                             const std::vector<std::pair<std::string, MemberType>>& members) {
    std::string key = name + '\n' + library;
    // Only member names enter the key, in order, and not their types. Callers must therefore use
    // the same types whenever they repeat a class with the same names, or they get the first
    // layout back.
    for (const auto& [member, type] : members) key += '\n' + member;
    auto it = classes_.find(key);
    if (it != classes_.end()) return it->second;
    auto info = std::make_shared<ClassInfo>();
    info->Name = name;
    info->Library = library;
    for (const auto& [member, type] : members) {
        info->MemberNames.push_back(member);
        info->MemberTypes.push_back(type);
    }
    classes_.emplace(std::move(key), info);
    return info;
}

ObjectNode* GraphBuilder::Object(const ClassPtr& cls, std::vector<Value> values) {
    ObjectNode* node = graph_.NewObject(cls);
    // Fits the values to the layout: a short list is filled up with default Values and surplus
    // ones are dropped. Values are matched to members by position.
    values.resize(node->Values.size());
    node->Values = std::move(values);
    return node;
}

// The array is as long as the capacity and not the item count, so readers must go by _size.
Value GraphBuilder::List(const TypeRef& element, std::vector<Value> items) {
    std::int32_t capacity = ListCapacity(items.size());
    auto size = static_cast<std::int32_t>(items.size());
    MemberType itemsType;
    ArrayNode* array = nullptr;
    switch (element.Member.Kind) {
    case BinaryType::Primitive:
        itemsType = MemberType::ArrayOf(element.Member.Primitive);
        array = graph_.NewArray(ArrayRecord::SinglePrimitive, element.Member, {capacity});
        // Unused slots of a primitive array need a typed zero, as they cannot hold null. With 5
        // items the capacity is 8 and the last three slots are filled here.
        std::fill(array->Items.begin() + size, array->Items.end(), Value::Raw(element.Member.Primitive, 0));
        break;
    case BinaryType::String:
        itemsType = MemberType::StringArray();
        array = graph_.NewArray(ArrayRecord::SingleString, MemberType::String(), {capacity});
        break;
    case BinaryType::Class:
        itemsType = MemberType::Class(element.Member.ClassName + "[]", element.Member.Library);
        array = graph_.NewArray(ArrayRecord::Binary, element.Member, {capacity});
        break;
    // Other kinds are declared as system classes, so the element must carry a ClassName.
    default:
        itemsType = MemberType::SystemClass(element.Member.ClassName + "[]");
        array = graph_.NewArray(ArrayRecord::Binary, element.Member, {capacity});
        break;
    }
    std::move(items.begin(), items.end(), array->Items.begin());
    auto cls = Class(ListClassName(element), "",
                     {{"_items", itemsType},
                      {"_size", MemberType::Of(PrimitiveType::Int32)},
                      {"_version", MemberType::Of(PrimitiveType::Int32)}});
    return Value::Of(Object(cls, {Value::Of(array), Value::Int32(size), Value::Int32(size)}));
}

// The member list is put together before Class is called, because it depends on the entries. Empty
// and filled dictionaries of the same types therefore get two separate layouts under one class
// name.
Value GraphBuilder::Dictionary(const TypeRef& key, const TypeRef& value,
                               const std::vector<std::pair<Value, Value>>& entries) {
    const std::string pairName = "System.Collections.Generic.KeyValuePair`2[[" + key.Qualified + "],[" + value.Qualified + "]]";
    auto comparerClass = Class("System.Collections.Generic.GenericEqualityComparer`1[[" + key.Qualified + "]]", "", {});
    ObjectNode* comparer = Object(comparerClass, {});
    const auto count = static_cast<std::int32_t>(entries.size());
    std::vector<std::pair<std::string, MemberType>> members = {
        {"Version", MemberType::Of(PrimitiveType::Int32)},
        {"Comparer", MemberType::SystemClass(comparerClass->Name)},
        {"HashSize", MemberType::Of(PrimitiveType::Int32)}};
    std::vector<Value> values = {Value::Int32(count), Value::Of(comparer), Value::Int32(DictionaryHashSize(entries.size()))};
    // A dictionary that never held an entry has no pair array at all.
    if (count > 0) {
        auto pairClass = Class(pairName, "", {{"key", key.Member}, {"value", value.Member}});
        ArrayNode* pairs = graph_.NewArray(ArrayRecord::Binary, MemberType::SystemClass(pairName), {count});
        for (std::size_t i = 0; i < entries.size(); ++i) {
            ObjectNode* pair = Object(pairClass, {entries[i].first, entries[i].second});
            // KeyValuePair is a value type in .NET, so its instances belong in the array itself
            // and are not shared objects.
            pair->Inline = true;
            pairs->Items[i] = Value::Of(pair);
        }
        // Name and value are appended together to keep the two lists in step for Object.
        members.emplace_back("KeyValuePairs", MemberType::SystemClass(pairName + "[]"));
        values.push_back(Value::Of(pairs));
    }
    auto cls = Class(DictionaryClassName(key, value), "", members);
    return Value::Of(Object(cls, std::move(values)));
}

Value GraphBuilder::PrimitiveArray(PrimitiveType type, std::vector<Value> items) {
    ArrayNode* node = graph_.NewArray(ArrayRecord::SinglePrimitive, MemberType::Of(type), {static_cast<std::int32_t>(items.size())});
    // Replaces the slots NewArray made; the length was taken from the same list, so the two agree.
    // The items must already be of the given type, as nothing here converts them.
    node->Items = std::move(items);
    return Value::Of(node);
}

// No bytes give an array of length zero and not a null value.
Value GraphBuilder::Bytes(std::span<const std::uint8_t> bytes) {
    std::vector<Value> items;
    items.reserve(bytes.size());
    for (auto b : bytes) items.push_back(Value::Byte(b));
    return PrimitiveArray(PrimitiveType::Byte, std::move(items));
}

} // namespace pg::nrbf
