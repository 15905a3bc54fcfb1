/*
 * Holds an object graph in memory and gives typed access to it. Graph creates the nodes and owns
 * them, while a Value carries either a primitive as raw 64-bit contents with its type, or a
 * pointer to a node. The As functions test the kind before they cast and return an empty optional
 * or null pointer on a mismatch, so callers can probe a value without knowing its kind.
 */
#include "data/serialization/NrbfGraph.h"

#include <bit>
#include <limits>

namespace pg::nrbf {

// The format numbers its value types from 1 to 16 and leaves 4 unassigned; Null and String lie
// above that range.
bool IsValuePrimitive(PrimitiveType type) {
    auto t = static_cast<int>(type);
    return t >= 1 && t <= 16 && t != 4;
}

int FixedSize(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime: return 8;
    // Zero means no fixed size, not an empty value: Char and Decimal vary in length and must be
    // measured one by one.
    default: return 0;
    }
}

// The spelling matters, because TypeRef::Primitive puts "System." in front to form the type name
// that is written.
const char* PrimitiveName(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Boolean: return "Boolean";
    case PrimitiveType::Byte: return "Byte";
    case PrimitiveType::Char: return "Char";
    case PrimitiveType::Decimal: return "Decimal";
    case PrimitiveType::Double: return "Double";
    case PrimitiveType::Int16: return "Int16";
    case PrimitiveType::Int32: return "Int32";
    case PrimitiveType::Int64: return "Int64";
    case PrimitiveType::SByte: return "SByte";
    case PrimitiveType::Single: return "Single";
    case PrimitiveType::TimeSpan: return "TimeSpan";
    case PrimitiveType::DateTime: return "DateTime";
    case PrimitiveType::UInt16: return "UInt16";
    case PrimitiveType::UInt32: return "UInt32";
    case PrimitiveType::UInt64: return "UInt64";
    case PrimitiveType::Null: return "Null";
    case PrimitiveType::String: return "String";
    }
    return "?";
}

// Exact, case-sensitive search that returns the first match, or -1 when there is none.
int ClassInfo::IndexOf(std::string_view member) const {
    for (std::size_t i = 0; i < MemberNames.size(); ++i)
        if (MemberNames[i] == member) return static_cast<int>(i);
    return -1;
}

// The 32-bit pattern goes into the low half of the 64 bits, and AsDouble takes it back from there.
Value Value::Single(float v) { return Raw(PrimitiveType::Single, std::bit_cast<std::uint32_t>(v)); }
Value Value::Double(double v) { return Raw(PrimitiveType::Double, std::bit_cast<std::uint64_t>(v)); }

// Single, Double and Decimal give no value, so a fraction is never cut off silently.
std::optional<std::int64_t> Value::AsInt() const {
    if (kind_ != Kind::Primitive) return std::nullopt;
    switch (type_) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::UInt16:
    case PrimitiveType::UInt32:
    case PrimitiveType::Char: return static_cast<std::int64_t>(bits_);
    case PrimitiveType::UInt64:
        // Values above the signed maximum would turn negative in the cast, so they count as not
        // representable.
        if (bits_ > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(bits_);
    case PrimitiveType::SByte:
    case PrimitiveType::Int16:
    case PrimitiveType::Int32:
    case PrimitiveType::Int64:
    // The cast does not extend a sign, so bits_ must already hold the number widened to 64 bits:
    // an Int32 of -1 has to be stored as 64 one bits.
    case PrimitiveType::TimeSpan: return static_cast<std::int64_t>(bits_);
    // A serialized DateTime keeps its kind in the top bits; the mask leaves the ticks.
    case PrimitiveType::DateTime: return static_cast<std::int64_t>(bits_ & TicksMask);
    default: return std::nullopt;
    }
}

std::optional<double> Value::AsDouble() const {
    if (kind_ != Kind::Primitive) return std::nullopt;
    if (type_ == PrimitiveType::Single) return std::bit_cast<float>(static_cast<std::uint32_t>(bits_));
    if (type_ == PrimitiveType::Double) return std::bit_cast<double>(bits_);
    // Handled before AsInt, which refuses the upper half of the unsigned range. Integers beyond
    // 2^53 may be rounded.
    if (type_ == PrimitiveType::UInt64) return static_cast<double>(bits_);
    if (auto i = AsInt()) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<bool> Value::AsBool() const {
    if (kind_ != Kind::Primitive || type_ != PrimitiveType::Boolean) return std::nullopt;
    return bits_ != 0;
}

// Accepts DateTime only, whereas AsInt gives the ticks of a date as one integer among others.
std::optional<std::int64_t> Value::AsDateTicks() const {
    if (kind_ != Kind::Primitive || type_ != PrimitiveType::DateTime) return std::nullopt;
    return static_cast<std::int64_t>(bits_ & TicksMask);
}

const std::string* Value::AsString() const {
    if (kind_ == Kind::Node && node_->Kind == NodeKind::String) return &static_cast<const StringNode*>(node_)->Text;
    // A Decimal keeps its digits as text in a string node. The node is missing when the value was
    // made by Raw alone, as for the spare slots of a decimal list, and the result is then null.
    if (kind_ == Kind::Primitive && type_ == PrimitiveType::Decimal && node_)
        return &static_cast<const StringNode*>(node_)->Text;
    return nullptr;
}

const ObjectNode* Value::AsObject() const {
    if (kind_ == Kind::Node && node_->Kind == NodeKind::Object) return static_cast<const ObjectNode*>(node_);
    return nullptr;
}

const ArrayNode* Value::AsArray() const {
    if (kind_ == Kind::Node && node_->Kind == NodeKind::Array) return static_cast<const ArrayNode*>(node_);
    return nullptr;
}

const Value* ObjectNode::Get(std::string_view member) const {
    if (!Class) return nullptr;
    int i = Class->IndexOf(member);
    // The second test covers an object whose value list is shorter than its class's member list.
    return i < 0 || static_cast<std::size_t>(i) >= Values.size() ? nullptr : &Values[static_cast<std::size_t>(i)];
}

// The graph keeps the node and hands out a plain pointer that Values go on holding, so the
// container must not move its elements as it grows.
StringNode* Graph::NewString(std::string text) {
    auto& node = strings_.emplace_back();
    node.Text = std::move(text);
    return &node;
}

ObjectNode* Graph::NewObject(ClassPtr cls) {
    auto& node = objects_.emplace_back();
    // Sized before cls is moved away on the next line, since the member count comes from it.
    node.Values.resize(cls ? cls->MemberNames.size() : 0);
    node.Class = std::move(cls);
    return &node;
}

ArrayNode* Graph::NewArray(ArrayRecord record, MemberType element, std::vector<std::int32_t> lengths) {
    auto& node = arrays_.emplace_back();
    node.Record = record;
    node.Element = std::move(element);
    std::size_t total = 1;
    // A negative length counts as zero here but is stored unchanged in Lengths. Lengths of 3 and 4
    // give 12 items, 3 and -1 give none, and an empty length list gives one.
    for (auto length : lengths) total *= static_cast<std::size_t>(length < 0 ? 0 : length);
    node.LowerBounds.assign(lengths.size(), 0);
    node.Lengths = std::move(lengths);
    node.Items.resize(total);
    return &node;
}

// The raw contents stay zero; the text node is the value, and AsString is the way to read it.
Value Graph::Decimal(std::string text) {
    Value v = Value::Raw(PrimitiveType::Decimal, 0);
    v.node_ = NewString(std::move(text));
    return v;
}

} // namespace pg::nrbf
