#pragma once
// The object-graph files we read and write use the published .NET binary format (MS-NRBF). A
// graph is kept as a small document model: string, object and array nodes owned by one Graph,
// values that are null, a primitive or a node. Objects share their class layout (ClassInfo), as
// the format's ClassWithId records do.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg::nrbf {

enum class PrimitiveType : std::uint8_t {
    Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
    SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
    Null = 17, String = 18,
};
// True for the types that may be stored as a member or array element value.
bool IsValuePrimitive(PrimitiveType type);
// Bytes of a fixed-size primitive; 0 for Char and Decimal (variable) and invalid types.
int FixedSize(PrimitiveType type);
const char* PrimitiveName(PrimitiveType type); // "Int32", …

enum class BinaryType : std::uint8_t {
    Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4,
    ObjectArray = 5, StringArray = 6, PrimitiveArray = 7,
};

// How a member or an array element is declared.
struct MemberType {
    BinaryType Kind = BinaryType::Object;
    PrimitiveType Primitive = PrimitiveType::Int32; // Primitive and PrimitiveArray
    std::string ClassName;                          // SystemClass and Class
    std::string Library;                            // Class

    static MemberType Of(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
    static MemberType String() { return {BinaryType::String, PrimitiveType::Int32, {}, {}}; }
    static MemberType Object() { return {BinaryType::Object, PrimitiveType::Int32, {}, {}}; }
    static MemberType SystemClass(std::string name) { return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), {}}; }
    static MemberType Class(std::string name, std::string library) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(name), std::move(library)};
    }
    static MemberType ArrayOf(PrimitiveType type) { return {BinaryType::PrimitiveArray, type, {}, {}}; }
    static MemberType StringArray() { return {BinaryType::StringArray, PrimitiveType::Int32, {}, {}}; }
    static MemberType ObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Int32, {}, {}}; }
    bool operator==(const MemberType&) const = default;
};

// A class layout: its name, its library (empty for system classes) and its members.
struct ClassInfo {
    std::string Name;
    std::string Library;
    bool Typed = true; // the record carries member types (ClassWithMembersAndTypes)
    std::vector<std::string> MemberNames;
    std::vector<MemberType> MemberTypes; // one per member; all Object when not Typed

    int IndexOf(std::string_view member) const;
};
using ClassPtr = std::shared_ptr<const ClassInfo>;

enum class NodeKind : std::uint8_t { String, Object, Array };

struct Node {
    explicit Node(NodeKind kind) : Kind(kind) {}
    NodeKind Kind;
    std::int32_t Id = 0; // 0 until read from a stream or written
};

struct StringNode;
struct ObjectNode;
struct ArrayNode;

class Value {
public:
    enum class Kind : std::uint8_t { Null, Primitive, Node, Reference };

    Value() = default;
    static Value Null() { return {}; }
    static Value Bool(bool v) { return Raw(PrimitiveType::Boolean, v ? 1 : 0); }
    static Value Byte(std::uint8_t v) { return Raw(PrimitiveType::Byte, v); }
    static Value Int16(std::int16_t v) { return Raw(PrimitiveType::Int16, static_cast<std::uint64_t>(std::int64_t{v})); }
    static Value Int32(std::int32_t v) { return Raw(PrimitiveType::Int32, static_cast<std::uint64_t>(std::int64_t{v})); }
    static Value Int64(std::int64_t v) { return Raw(PrimitiveType::Int64, static_cast<std::uint64_t>(v)); }
    static Value UInt32(std::uint32_t v) { return Raw(PrimitiveType::UInt32, v); }
    static Value UInt64(std::uint64_t v) { return Raw(PrimitiveType::UInt64, v); }
    static Value Single(float v);
    static Value Double(double v);
    static Value Char(char32_t v) { return Raw(PrimitiveType::Char, v); }
    // A DateTime as stored: ticks (100 ns since 0001-01-01) in the low 62 bits, the kind in the top 2.
    static Value DateTime(std::int64_t ticks, int kind = 0) {
        return Raw(PrimitiveType::DateTime, (static_cast<std::uint64_t>(ticks) & TicksMask) | (std::uint64_t(kind & 3) << 62));
    }
    static Value TimeSpan(std::int64_t ticks) { return Raw(PrimitiveType::TimeSpan, static_cast<std::uint64_t>(ticks)); }
    // Any primitive from its stored 64-bit form (integers two's complement, floats as their bits).
    static Value Raw(PrimitiveType type, std::uint64_t bits) {
        Value v;
        v.kind_ = Kind::Primitive;
        v.type_ = type;
        v.bits_ = bits;
        return v;
    }
    static Value Of(const Node* node) {
        Value v;
        if (node) {
            v.kind_ = Kind::Node;
            v.node_ = node;
        }
        return v;
    }
    // A reference by object id not yet resolved (only while a stream is being read).
    static Value Reference(std::int32_t id) {
        Value v;
        v.kind_ = Kind::Reference;
        v.bits_ = static_cast<std::uint32_t>(id);
        return v;
    }

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsPrimitive() const { return kind_ == Kind::Primitive; }
    PrimitiveType Type() const { return type_; }
    std::uint64_t Bits() const { return bits_; }
    const Node* GetNode() const { return kind_ == Kind::Node ? node_ : nullptr; }
    std::int32_t ReferenceId() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_)); }

    // Typed views; empty when the value is not of a fitting kind. Integers convert between widths
    // when the value fits; a float reads as a double and an integer as a double.
    std::optional<std::int64_t> AsInt() const;
    std::optional<double> AsDouble() const;
    std::optional<bool> AsBool() const;
    std::optional<std::int64_t> AsDateTicks() const; // DateTime ticks without the kind bits
    const std::string* AsString() const;             // a string node, or a Decimal's text
    const ObjectNode* AsObject() const;
    const ArrayNode* AsArray() const;

    static constexpr std::uint64_t TicksMask = (std::uint64_t{1} << 62) - 1;

private:
    friend class Graph;
    Kind kind_ = Kind::Null;
    PrimitiveType type_ = PrimitiveType::Null;
    std::uint64_t bits_ = 0;
    const Node* node_ = nullptr; // the node; for Decimal, a StringNode holding its text
};

struct StringNode : Node {
    StringNode() : Node(NodeKind::String) {}
    std::string Text;
};

struct ObjectNode : Node {
    ObjectNode() : Node(NodeKind::Object) {}
    ClassPtr Class;
    std::vector<Value> Values; // one per member of Class, in its order
    // Written in place inside its owner (a value type such as a struct or KeyValuePair) rather
    // than as a record of its own referred to by id.
    bool Inline = false;

    const Value* Get(std::string_view member) const; // exact member name
};

enum class ArrayRecord : std::uint8_t { SinglePrimitive, SingleString, SingleObject, Binary };
enum class ArrayShape : std::uint8_t {
    Single = 0, Jagged = 1, Rectangular = 2, SingleOffset = 3, JaggedOffset = 4, RectangularOffset = 5,
};

struct ArrayNode : Node {
    ArrayNode() : Node(NodeKind::Array) {}
    ArrayRecord Record = ArrayRecord::SingleObject;
    ArrayShape Shape = ArrayShape::Single;       // Binary only
    std::vector<std::int32_t> Lengths;           // one per dimension
    std::vector<std::int32_t> LowerBounds;       // one per dimension (zeros unless an offset shape)
    MemberType Element;                          // SinglePrimitive: Of(type); SingleString: String()
    std::vector<Value> Items;                    // row-major: the last index varies fastest

    std::size_t Rank() const { return Lengths.size(); }
};

// Owns every node of one graph. Nodes keep their addresses for the graph's life, also across moves.
class Graph {
public:
    Graph() = default;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    StringNode* NewString(std::string text);
    ObjectNode* NewObject(ClassPtr cls);
    ArrayNode* NewArray(ArrayRecord record, MemberType element, std::vector<std::int32_t> lengths);
    Value String(std::string text) { return Value::Of(NewString(std::move(text))); }
    Value Decimal(std::string text);

    const Node* Root = nullptr;
    std::int32_t HeaderId = -1;
    // Library ids as read, so that a graph written back keeps them; the writer numbers others.
    std::vector<std::pair<std::int32_t, std::string>> Libraries;

    const std::deque<StringNode>& Strings() const { return strings_; }
    const std::deque<ObjectNode>& Objects() const { return objects_; }
    const std::deque<ArrayNode>& Arrays() const { return arrays_; }
    std::deque<ObjectNode>& MutableObjects() { return objects_; }
    std::deque<ArrayNode>& MutableArrays() { return arrays_; }

private:
    std::deque<StringNode> strings_;
    std::deque<ObjectNode> objects_;
    std::deque<ArrayNode> arrays_;
};

} // namespace pg::nrbf
