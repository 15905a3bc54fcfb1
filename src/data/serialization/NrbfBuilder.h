#pragma once
// Builds graphs for writing: class layouts shared between objects of one class, and lists, maps
// and arrays in the member layout of the format's reference writer:
//   List<T>          -> _items (array of capacity 4, 8, 16, …), _size, _version
//   Dictionary<K,V>  -> Version, Comparer, HashSize, KeyValuePairs (array of key/value pairs)
//   GraphBuilder b;
//   auto cls = b.Class("Shop.Item", "Shop, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
//                      {{"Name", MemberType::String()}, {"Count", MemberType::Of(PrimitiveType::Int32)}});
//   ObjectNode* item = b.Object(cls, {b.String("pen"), Value::Int32(3)});
#include "data/serialization/NrbfGraph.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pg::nrbf {

// The library of the base types, as the reference writer names it.
extern const char* const CoreLibrary;

// A type argument of a generic collection: how its values are declared as members, and its
// assembly-qualified name.
struct TypeRef {
    MemberType Member;
    std::string Qualified;

    static TypeRef Primitive(PrimitiveType type);
    static TypeRef String();
    static TypeRef Class(const std::string& name, const std::string& library);
};

std::string ListClassName(const TypeRef& element);
std::string DictionaryClassName(const TypeRef& key, const TypeRef& value);
// Bucket count of a dictionary filled by adding `count` entries one at a time.
std::int32_t DictionaryHashSize(std::size_t count);

class GraphBuilder {
public:
    Graph& GetGraph() { return graph_; }
    Graph Take() { return std::move(graph_); }

    // One layout per class name, library and member list; later calls give the same layout, so
    // the writer records it once and refers to it from then on.
    ClassPtr Class(const std::string& name, const std::string& library,
                   const std::vector<std::pair<std::string, MemberType>>& members);
    ObjectNode* Object(const ClassPtr& cls, std::vector<Value> values);
    Value String(std::string text) { return graph_.String(std::move(text)); }

    Value List(const TypeRef& element, std::vector<Value> items);
    Value Dictionary(const TypeRef& key, const TypeRef& value, const std::vector<std::pair<Value, Value>>& entries);
    Value PrimitiveArray(PrimitiveType type, std::vector<Value> items);
    Value Bytes(std::span<const std::uint8_t> bytes);
    // A rectangular bool[width, height]; cell(x, y) gives each value.
    template <class Fn>
    Value BoolGrid(std::int32_t width, std::int32_t height, Fn&& cell) {
        ArrayNode* node = graph_.NewArray(ArrayRecord::Binary, MemberType::Of(PrimitiveType::Boolean), {width, height});
        node->Shape = ArrayShape::Rectangular;
        std::size_t i = 0;
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t y = 0; y < height; ++y) node->Items[i++] = Value::Bool(cell(x, y));
        return Value::Of(node);
    }

    static MemberType ListType(const TypeRef& element) { return MemberType::SystemClass(ListClassName(element)); }
    static MemberType DictionaryType(const TypeRef& key, const TypeRef& value) {
        return MemberType::SystemClass(DictionaryClassName(key, value));
    }
    static MemberType BoolGridType() { return MemberType::SystemClass("System.Boolean[,]"); }

private:
    Graph graph_;
    std::unordered_map<std::string, ClassPtr> classes_;
};

} // namespace pg::nrbf
