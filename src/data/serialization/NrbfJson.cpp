/*
 * Turns a graph into JSON text by walking its nodes depth first with an explicit stack. Open
 * writes the start of a node and pushes a frame for an object or array; Step then writes one child
 * of the top frame or closes it, and Run repeats Step until the stack is empty. A set of node
 * addresses already begun turns shared nodes and cycles into references. The helpers above the
 * class append to the same string and handle escaping and number formats.
 */
#include "data/serialization/NrbfJson.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace pg::nrbf {
namespace {

// Appends s as a JSON string; bytes that are not UTF-8 become U+FFFD.
void Quote(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes; a stray continuation byte, or 0xF8
        // and up, gives 0 and is replaced. The size test keeps the loop below inside s. For C3 A9,
        // extra is 1 and cp starts as 3, then (3 << 6) | 0x29 = 0xE9.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < s.size();
        std::uint32_t cp = c & (0x3F >> extra);
        for (int k = 1; valid && k <= extra; ++k) {
            auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        static constexpr std::uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (valid && (cp < minimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) valid = false;
        if (valid) {
            out.append(s.substr(i, static_cast<std::size_t>(extra) + 1));
            i += static_cast<std::size_t>(extra) + 1;
        } else {
            // Moving on by a single byte keeps a good character that follows a broken sequence: C3
            // 41 gives U+FFFD and then A.
            out += "\\ufffd";
            ++i;
        }
    }
    out += '"';
}

// to_chars ignores the locale and gives floating-point values the shortest text that reads back as
// the same value.
template <class T>
void Number(std::string& out, T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// JSON has no NaN or infinity, so those become strings. Narrowing a Single back to float prints
// 0.1 where its double form would give 0.10000000149011612.
void Real(std::string& out, double d, bool single) {
    if (std::isnan(d)) out += "\"NaN\"";
    else if (std::isinf(d)) out += d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    else if (single) Number(out, static_cast<float>(d));
    else Number(out, d);
}

// Checks the whole text against JSON's number grammar. After a leading 0 no second digit is taken,
// so "007" stops at index 1 and fails the final length test; "1." and ".5" fail for lack of
// digits.
bool IsJsonNumber(std::string_view s) {
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > start;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') ++i;
    else if (!digits()) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

void Primitive(std::string& out, const Value& v) {
    auto bits = v.Bits();
    switch (v.Type()) {
    case PrimitiveType::Boolean: out += bits ? "true" : "false"; break;
    case PrimitiveType::Single: Real(out, std::bit_cast<float>(static_cast<std::uint32_t>(bits)), true); break;
    case PrimitiveType::Double: Real(out, std::bit_cast<double>(bits), false); break;
    case PrimitiveType::UInt64: Number(out, bits); break;
    case PrimitiveType::Decimal: {
        // A Decimal goes out as its own text, since a detour through double could lose digits.
        const std::string* text = v.AsString();
        if (text && IsJsonNumber(*text)) out += *text;
        else Quote(out, text ? *text : std::string());
        break;
    }
    default: Number(out, *v.AsInt()); break;
    }
}

class Printer {
public:
    std::string Run(const Graph& graph) {
        Open(graph.Root);
        while (!stack_.empty()) Step();
        out_ += '\n';
        return std::move(out_);
    }

private:
    struct Frame {
        const Node* node;
        std::size_t index;
    };

    void Value(const nrbf::Value& v) {
        if (v.IsNull()) out_ += "null";
        else if (v.IsPrimitive()) Primitive(out_, v);
        else if (const Node* node = v.GetNode()) Open(node);
        else out_ += "null";
    }

    void Open(const Node* node) {
        if (!node) {
            out_ += "null";
            return;
        }
        if (node->Kind == NodeKind::String) {
            Quote(out_, static_cast<const StringNode*>(node)->Text);
            return;
        }
        // Marking the node before its children are printed is what ends cycles. Strings have
        // returned above, so a shared string is repeated in full.
        if (!printed_.insert(node).second) {
            out_ += "{\"$ref\": ";
            Number(out_, node->Id);
            out_ += '}';
            return;
        }
        if (node->Kind == NodeKind::Object) {
            const auto* object = static_cast<const ObjectNode*>(node);
            out_ += "{\"$class\": ";
            Quote(out_, object->Class->Name);
            out_ += ", \"$library\": ";
            if (object->Class->Library.empty()) out_ += "null";
            else Quote(out_, object->Class->Library);
            out_ += ", \"$id\": ";
            Number(out_, node->Id);
        } else {
            const auto* array = static_cast<const ArrayNode*>(node);
            // One bracket per dimension, or a single one for an empty array; Step has to use the
            // same rule when it closes.
            out_.append(array->Items.empty() ? 1 : array->Rank(), '[');
        }
        stack_.push_back({node, 0});
    }

    // The index is advanced before the child is printed, because a push may move the stack's
    // storage and leave f dangling.
    void Step() {
        Frame& f = stack_.back();
        const Node* node = f.node;
        std::size_t i = f.index++;
        if (node->Kind == NodeKind::Object) {
            const auto* object = static_cast<const ObjectNode*>(node);
            if (i >= object->Values.size()) {
                out_ += '}';
                stack_.pop_back();
                return;
            }
            out_ += ", ";
            Quote(out_, i < object->Class->MemberNames.size() ? object->Class->MemberNames[i] : std::string("?"));
            out_ += ": ";
            Value(object->Values[i]); // may push: `f` is not used after this
            return;
        }
        const auto* array = static_cast<const ArrayNode*>(node);
        const std::size_t rank = array->Items.empty() ? 1 : array->Rank();
        if (i >= array->Items.size()) {
            out_.append(rank, ']');
            stack_.pop_back();
            return;
        }
        if (i > 0) {
            // Rows of a multi-dimensional array that end before item i.
            std::size_t closes = 0, stride = 1;
            // stride grows to the item count of a sub-array at dimension d; when it divides i,
            // that sub-array has just ended. With lengths 2, 2, 2, item 2 gives "], [" and item 4,
            // divisible by 2 and 4, gives "]], [[". Dimension 0 is left out because its end is the
            // end of the array.
            for (std::size_t d = rank; d-- > 1;) {
                stride *= static_cast<std::size_t>(array->Lengths[d]);
                if (i % stride == 0) ++closes;
            }
            out_.append(closes, ']');
            out_ += ", ";
            out_.append(closes, '[');
        }
        Value(array->Items[i]);
    }

    std::string out_;
    std::vector<Frame> stack_;
    std::unordered_set<const Node*> printed_;
};

} // namespace

std::string ToJson(const Graph& graph) { return Printer().Run(graph); }

} // namespace pg::nrbf
