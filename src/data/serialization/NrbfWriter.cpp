/*
 * Turns an object graph into a byte stream of tagged records. WriteGraph builds a Writer, whose
 * constructor collects the ids already in the graph; Run then writes a header, drains a first-in
 * first-out queue of nodes and closes with an end record. Writing a node's values either puts a
 * string or in-place object right there, or writes a reference and queues the target. The maps of
 * met nodes, written layouts and written libraries choose between full and short forms, so the
 * order of writes also fixes new ids. The first error is kept and the partial bytes are dropped.
 */
#include "data/serialization/NrbfWriter.h"

#include "data/serialization/NrbfRecords.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pg::nrbf {
namespace {

// Same number as the default ReadLimits::MaxDepth. It bounds the recursion between RecordValue and
// Object.
constexpr int MaxInlineDepth = 64;

class Writer {
public:
    explicit Writer(const Graph& graph) : graph_(graph) {
        std::int64_t largest = 0;
        auto note = [&](std::int32_t id) {
            if (id != 0) used_.insert(id);
            // In-place objects carry negative ids, so magnitudes are compared: ids 4 and -9 make
            // numbering start at 10. Widening to 64 bits first keeps the absolute value of the
            // smallest 32-bit id representable.
            largest = std::max<std::int64_t>(largest, std::llabs(std::int64_t{id}));
        };
        for (const auto& n : graph.Strings()) note(n.Id);
        for (const auto& n : graph.Objects()) note(n.Id);
        for (const auto& n : graph.Arrays()) note(n.Id);
        for (const auto& [id, name] : graph.Libraries) {
            note(id);
            // emplace keeps the first id when two library entries share a name.
            keptLibraries_.emplace(name, id);
        }
        next_ = static_cast<std::int32_t>(largest + 1);
        // A single nonzero id on a node or library is enough to switch the whole graph to keeping
        // ids; otherwise numbering simply counts up from 1.
        preserve_ = !used_.empty();
        nodes_.reserve(graph.Strings().size() + graph.Objects().size() + graph.Arrays().size());
    }

    Result<std::vector<std::uint8_t>> Run() {
        if (!graph_.Root) return Error("graph has no root");
        Schedule(graph_.Root);
        U8(RecordType::SerializedStreamHeader);
        // The root takes its id here, ahead of any library or member, so in a graph without ids it
        // is 1.
        I32(IdOf(graph_.Root));
        I32(graph_.HeaderId);
        I32(1);
        I32(0);
        // Top may append to the queue while it drains. The loop still ends, because a node is
        // queued only when Meet reports it as new.
        while (!queue_.empty() && error_.empty()) {
            const Node* node = queue_.front();
            queue_.pop_front();
            Top(node);
        }
        if (!error_.empty()) return Error(error_);
        U8(RecordType::MessageEnd);
        // Moves the buffer out, so a Writer serves a single Run.
        return std::move(out_);
    }

private:
    void Fail(std::string message) {
        // Later failures are often consequences of the first, so only the first message is kept.
        // Writing may go on for a while after it, but Run returns the error instead of the bytes.
        if (error_.empty()) error_ = std::move(message);
    }

    void U8(std::uint8_t b) { out_.push_back(b); }
    void U8(RecordType t) { out_.push_back(static_cast<std::uint8_t>(t)); }
    void LittleEndian(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { LittleEndian(static_cast<std::uint32_t>(v), 4); }
    // The byte length goes first, seven bits at a time from the low end, with the high bit set
    // while more follow: 300 becomes AC 02. The loop tests at its end so that an empty string
    // still writes its one zero byte.
    void Text(const std::string& s) {
        auto length = static_cast<std::uint32_t>(s.size());
        do {
            std::uint8_t b = length & 0x7F;
            length >>= 7;
            U8(static_cast<std::uint8_t>(length ? b | 0x80 : b));
        } while (length);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // Ids of a graph read from a stream are kept; the rest are numbered from past the largest.
    std::int32_t Fresh(bool negative) {
        // With kept ids, used_ also covers nodes not reached yet, so a new number cannot take an
        // id that a later node brings along.
        if (preserve_) {
            while (used_.count(next_)) ++next_;
            used_.insert(next_);
        }
        // One counter serves both signs: after 2, an in-place object gets -3 and the next plain id
        // is 4.
        std::int32_t id = next_++;
        if (preserve_) claimed_.insert(id);
        return negative ? -id : id;
    }

    struct NodeState {
        std::int32_t Id = 0;
    };
    // The node's state, and whether this is the first time it is met.
    std::pair<NodeState*, bool> Meet(const Node* node) {
        // Meeting a node marks it as seen for good. The returned pointer stays valid while the map
        // grows, since unordered_map does not move its elements.
        auto [it, first] = nodes_.try_emplace(node);
        return {&it->second, first};
    }

    std::int32_t IdOf(const Node* node) { return IdOf(node, *Meet(node).first); }
    std::int32_t IdOf(const Node* node, NodeState& state) {
        if (state.Id != 0) return state.Id;
        std::int32_t id = node->Id;
        // The insert both tests and claims the id. When two nodes carry the same id, the first one
        // written keeps it and the other gets a fresh one, so references stay unambiguous.
        if (id == 0 || !preserve_ || !claimed_.insert(id).second) {
            bool inlineObject = node->Kind == NodeKind::Object && static_cast<const ObjectNode*>(node)->Inline;
            id = Fresh(inlineObject);
        }
        state.Id = id;
        return id;
    }

    void Schedule(const Node* node) {
        if (Meet(node).second) queue_.push_back(node);
    }

    // On first use of a name this writes a whole library record into the stream, so that first
    // call must not fall in the middle of another record. Later calls only look up the id.
    std::int32_t Library(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        std::int32_t id;
        auto kept = keptLibraries_.find(name);
        // The claim comes last in the test, so the kept id is taken only if it is really going to
        // be used.
        if (kept != keptLibraries_.end() && preserve_ && claimed_.insert(kept->second).second) id = kept->second;
        else id = Fresh(false);
        libraries_.emplace(name, id);
        U8(RecordType::BinaryLibrary);
        I32(id);
        Text(name);
        return id;
    }
    void NeedLibrary(const MemberType& type) {
        if (type.Kind == BinaryType::Class) Library(type.Library);
    }

    void TypeInfo(const MemberType& type) {
        switch (type.Kind) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: U8(static_cast<std::uint8_t>(type.Primitive)); break;
        case BinaryType::SystemClass: Text(type.ClassName); break;
        case BinaryType::Class:
            Text(type.ClassName);
            // Writes no library record here, because Object and Array call NeedLibrary for the
            // same type before they start their own record.
            I32(Library(type.Library));
            break;
        default: break;
        }
    }

    // Writes the bare value without a type tag; the type must already stand in the stream, from
    // the class layout, the array header or the tag RecordValue writes.
    void Primitive(PrimitiveType type, const Value& v) {
        if (!v.IsPrimitive() || v.Type() != type) {
            Fail(std::string("a ") + PrimitiveName(type) + " value was expected");
            return;
        }
        int size = FixedSize(type);
        if (size > 0) {
            LittleEndian(v.Bits(), size);
        } else if (type == PrimitiveType::Char) {
            // A character takes one to four bytes of UTF-8, so it has no fixed size: U+20AC comes
            // out as E2 82 AC.
            auto cp = static_cast<std::uint32_t>(v.Bits());
            if (cp < 0x80) {
                U8(static_cast<std::uint8_t>(cp));
            } else if (cp < 0x800) {
                U8(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
                U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                U8(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
                U8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
            } else {
                U8(static_cast<std::uint8_t>(0xF0 | ((cp >> 18) & 0x07)));
                U8(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
                U8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                U8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
            }
        } else if (type == PrimitiveType::Decimal) {
            // Decimals travel as text; a value without any is written as 0.
            const std::string* text = v.AsString();
            Text(text ? *text : std::string("0"));
        } else {
            Fail("invalid primitive type");
        }
    }

    // A value given by a record of its own: null, a boxed primitive, a string, an object or array.
    void RecordValue(const Value& v) {
        if (v.IsNull()) {
            U8(RecordType::ObjectNull);
            return;
        }
        if (v.IsPrimitive()) {
            U8(RecordType::MemberPrimitiveTyped);
            U8(static_cast<std::uint8_t>(v.Type()));
            Primitive(v.Type(), v);
            return;
        }
        const Node* node = v.GetNode();
        if (!node) {
            Fail("unresolved reference in graph");
            return;
        }
        // Strings and in-place objects are written out at first sight only. A second sight falls
        // through to a reference, which also ends cycles among in-place objects.
        auto [state, firstSight] = Meet(node);
        if (firstSight && node->Kind == NodeKind::String) {
            String(static_cast<const StringNode*>(node));
            return;
        }
        if (firstSight && node->Kind == NodeKind::Object && static_cast<const ObjectNode*>(node)->Inline) {
            // Only in-place nesting recurses; other objects and arrays go through the queue, so a
            // long linked list does not deepen the stack. 64 levels pass and the 65th fails.
            if (depth_ >= MaxInlineDepth) {
                Fail("objects nested too deeply");
                return;
            }
            ++depth_;
            Object(static_cast<const ObjectNode*>(node));
            --depth_;
            return;
        }
        U8(RecordType::MemberReference);
        // The id is fixed when the node is first referred to, not when its record is written, so
        // numbering follows the order of references.
        I32(IdOf(node, *state));
        // Pushed directly, since Schedule would call Meet again, find the node already known and
        // skip it.
        if (firstSight) queue_.push_back(node);
    }

    void String(const StringNode* node) {
        U8(RecordType::BinaryObjectString);
        I32(IdOf(node));
        Text(node->Text);
    }

    void Object(const ObjectNode* node) {
        const ClassInfo* cls = node->Class.get();
        if (!cls || node->Values.size() != cls->MemberNames.size() || cls->MemberTypes.size() != cls->MemberNames.size()) {
            Fail("object without a complete class layout");
            return;
        }
        // Layouts are matched by ClassInfo address, not by content. Objects sharing one ClassInfo
        // write it once and then name the id of the first such object; equal but separate
        // ClassInfo instances are each written in full.
        auto meta = metadata_.find(cls);
        if (meta != metadata_.end()) {
            U8(RecordType::ClassWithId);
            I32(IdOf(node));
            I32(meta->second);
        } else {
            bool system = cls->Library.empty();
            // Libraries are written before the class record opens. They also draw their numbers
            // before an in-place object gets its own: with 5 next, the library is 5 and the object
            // -6.
            if (!system) Library(cls->Library);
            if (cls->Typed)
                for (const auto& t : cls->MemberTypes) NeedLibrary(t);
            U8(cls->Typed ? (system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes)
                          : (system ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers));
            std::int32_t id = IdOf(node);
            I32(id);
            Text(cls->Name);
            I32(static_cast<std::int32_t>(cls->MemberNames.size()));
            for (const auto& name : cls->MemberNames) Text(name);
            if (cls->Typed) {
                for (const auto& t : cls->MemberTypes) U8(static_cast<std::uint8_t>(t.Kind));
                for (const auto& t : cls->MemberTypes) TypeInfo(t);
            }
            if (!system) I32(Library(cls->Library));
            // Registered before the values are written, so a member of the same class nested in
            // place can already use the short form.
            metadata_.emplace(cls, id);
        }
        for (std::size_t i = 0; i < node->Values.size() && error_.empty(); ++i) {
            const MemberType& t = cls->MemberTypes[i];
            // Only a typed layout has told the stream the member's primitive type; in an untyped
            // one the same value goes out as a record with its own tag.
            if (cls->Typed && t.Kind == BinaryType::Primitive) Primitive(t.Primitive, node->Values[i]);
            else RecordValue(node->Values[i]);
        }
    }

    void Items(const std::vector<Value>& items) {
        for (std::size_t i = 0; i < items.size() && error_.empty();) {
            if (!items[i].IsNull()) {
                RecordValue(items[i++]);
                continue;
            }
            // Neighbouring nulls are folded into one record: 3 nulls take two bytes, 300 take
            // five. The count byte holds at most 255, hence the split at 256.
            std::size_t run = 1;
            while (i + run < items.size() && items[i + run].IsNull()) ++run;
            if (run == 1) {
                U8(RecordType::ObjectNull);
            } else if (run < 256) {
                U8(RecordType::ObjectNullMultiple256);
                U8(static_cast<std::uint8_t>(run));
            } else {
                U8(RecordType::ObjectNullMultiple);
                I32(static_cast<std::int32_t>(run));
            }
            i += run;
        }
    }

    void Array(const ArrayNode* node) {
        std::size_t total = 1;
        // The product of the lengths must equal the item count: lengths 2 and 3 need 6 items, and
        // a zero length needs none.
        for (auto length : node->Lengths) total *= static_cast<std::size_t>(length < 0 ? 0 : length);
        if (node->Lengths.empty() || total != node->Items.size()) {
            Fail("array items do not match its lengths");
            return;
        }
        // The single-dimension records hold just an id and a length, plus the element type for
        // primitives, so they have no room for shape, rank or lower bounds.
        if (node->Record != ArrayRecord::Binary) {
            if (node->Rank() != 1) {
                Fail("a single-dimension array record with more dimensions");
                return;
            }
            U8(node->Record == ArrayRecord::SinglePrimitive ? RecordType::ArraySinglePrimitive
               : node->Record == ArrayRecord::SingleString  ? RecordType::ArraySingleString
                                                            : RecordType::ArraySingleObject);
            I32(IdOf(node));
            I32(node->Lengths[0]);
            if (node->Record == ArrayRecord::SinglePrimitive) {
                U8(static_cast<std::uint8_t>(node->Element.Primitive));
                for (const auto& item : node->Items) Primitive(node->Element.Primitive, item);
            } else {
                Items(node->Items);
            }
            return;
        }
        NeedLibrary(node->Element);
        U8(RecordType::BinaryArray);
        I32(IdOf(node));
        U8(static_cast<std::uint8_t>(node->Shape));
        I32(static_cast<std::int32_t>(node->Rank()));
        for (auto length : node->Lengths) I32(length);
        if (node->Shape == ArrayShape::SingleOffset || node->Shape == ArrayShape::JaggedOffset ||
            node->Shape == ArrayShape::RectangularOffset) {
            // Lower bounds are written only for the offset shapes, one per dimension, with 0
            // filling in for those not given: rank 2 with the single bound 1 writes 1, 0.
            for (std::size_t i = 0; i < node->Rank(); ++i) I32(i < node->LowerBounds.size() ? node->LowerBounds[i] : 0);
        }
        U8(static_cast<std::uint8_t>(node->Element.Kind));
        TypeInfo(node->Element);
        if (node->Element.Kind == BinaryType::Primitive) {
            for (const auto& item : node->Items) Primitive(node->Element.Primitive, item);
        } else {
            Items(node->Items);
        }
    }

    // Writes a queued node. A string or in-place object gets here only as the root, since
    // elsewhere RecordValue writes it on the spot.
    void Top(const Node* node) {
        switch (node->Kind) {
        case NodeKind::String: String(static_cast<const StringNode*>(node)); break;
        case NodeKind::Object: Object(static_cast<const ObjectNode*>(node)); break;
        case NodeKind::Array: Array(static_cast<const ArrayNode*>(node)); break;
        }
    }

    // Held by reference, so the graph must outlive the Writer.
    const Graph& graph_;
    std::vector<std::uint8_t> out_;
    std::unordered_map<const Node*, NodeState> nodes_; // every node met so far
    bool preserve_ = false;
    std::unordered_set<std::int32_t> used_;    // ids present in the graph or handed out
    std::unordered_set<std::int32_t> claimed_; // ids given to a written node or library
    std::deque<const Node*> queue_;
    // Class layout to the id of the object whose record carried it in full.
    std::unordered_map<const ClassInfo*, std::int32_t> metadata_;
    // Library name to id, for libraries already written to the stream.
    std::unordered_map<std::string, std::int32_t> libraries_;
    // Ids the graph brought along by library name; merely candidates until Library claims them.
    std::unordered_map<std::string, std::int32_t> keptLibraries_;
    std::int32_t next_ = 1;
    int depth_ = 0;
    std::string error_;
};

} // namespace

// The graph stays unchanged: newly assigned ids live in the Writer and are not stored back into
// the nodes.
Result<std::vector<std::uint8_t>> WriteGraph(const Graph& graph) {
    Writer writer(graph);
    return writer.Run();
}

} // namespace pg::nrbf
