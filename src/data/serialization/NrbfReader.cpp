/*
 * Parses a serialized stream into a Graph in one forward pass. ReadAll checks the header and then
 * handles top-level records until the end record; Class and Array create a node and push a frame
 * for its slots, and FillFrames works the frame stack down, so nested objects need no recursion.
 * References may point forward, so they are stored by id and replaced with nodes in Finish, once
 * the whole stream is read. Methods return false on failure after Fail has recorded the reason,
 * and counts are checked against the remaining data or a budget before memory is reserved for
 * them.
 */
#include "data/serialization/NrbfReader.h"

#include "data/serialization/NrbfRecords.h"

#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace pg::nrbf {
namespace {

// Bounds the lengths vector that BinaryArray allocates from a rank given by the stream.
constexpr int MaxRank = 32;

class Reader {
public:
    // The budget grows with the input because a null run of 5 bytes can stand for millions of
    // elements, so the data size alone does not limit how large an object array may claim to be.
    Reader(std::span<const std::uint8_t> bytes, const ReadLimits& limits)
        : bytes_(bytes), limits_(limits),
          elementBudget_(limits.MinElements + limits.ElementsPerByte * bytes.size()) {}

    // Good for one call, since the graph is moved out. consumed is set on success alone and then
    // points just past the end record, so a caller can go on with data that follows.
    Result<Graph> Run(std::size_t* consumed) {
        if (!ReadAll()) return Error(error_);
        if (consumed) *consumed = pos_;
        return std::move(graph_);
    }

private:
    // One object or array being filled: its value slots, their declared types (objects only) and
    // how far it got.
    struct Frame {
        // Points into the node's own vector. It stays valid while frames are pushed and nodes are
        // added, because that vector is not resized during reading and the graph's deques do not
        // move their nodes.
        Value* slots;
        // Borrowed from the ClassInfo, which the node's Class pointer keeps alive.
        const MemberType* types; // null for arrays
        std::uint32_t index;
        std::uint32_t count;
    };

    // Keeps the first message, so callers further up cannot overwrite the cause. The offset is the
    // read position, which is past the bytes already taken for the faulty item.
    bool Fail(const std::string& message) {
        if (error_.empty()) error_ = message + " at offset " + std::to_string(pos_);
        return false;
    }
    std::size_t Remaining() const { return bytes_.size() - pos_; }

    // Comparing with what remains, rather than adding n to pos_, avoids overflow for a huge n.
    bool Need(std::size_t n) {
        if (Remaining() < n) return Fail("unexpected end of data");
        return true;
    }
    bool U8(std::uint8_t& out) {
        if (!Need(1)) return false;
        out = bytes_[pos_++];
        return true;
    }
    // Does no bounds check: callers must have passed Need(n) first, with n at most 8. Bytes 2C 01
    // 00 00 give 0x2C | (0x01 << 8) = 300.
    std::uint64_t LittleEndian(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= std::uint64_t{bytes_[pos_ + static_cast<std::size_t>(i)]} << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return v;
    }
    bool I32(std::int32_t& out) {
        if (!Need(4)) return false;
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(4)));
        return true;
    }
    // Refusing negative numbers here lets callers convert to std::size_t without getting a huge
    // value.
    bool Count(std::int32_t& out, const char* what) {
        if (!I32(out)) return false;
        if (out < 0) return Fail(std::string("negative ") + what);
        return true;
    }
    // The length comes in groups of 7 bits, lowest first, with the top bit meaning that another
    // byte follows: AC 02 is 0x2C | (2 << 7) = 300. A fifth byte may use its low 3 bits alone,
    // which caps the length at 31 bits and also ends the loop. The text is copied without checking
    // its encoding.
    bool Text(std::string& out) {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b;
            if (!U8(b)) return false;
            if (i == 4 && (b & 0xF8)) return Fail("string length out of range");
            length |= std::uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (!Need(length)) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }

    bool Primitive(PrimitiveType type, Value& out) {
        // Size 0 sends Char, Decimal and invalid types to the branches below, as their length is
        // not known in advance.
        int size = FixedSize(type);
        if (size > 0) {
            if (!Need(static_cast<std::size_t>(size))) return false;
            std::uint64_t bits = LittleEndian(size);
            // Signed integers keep their value in 64 bits, as Value::Int32 and friends do.
            if (type == PrimitiveType::SByte) bits = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int8_t>(bits)});
            // Sign extension: bytes FE FF are read as 0xFFFE, become -2 as an int16 and are stored
            // as 0xFFFFFFFFFFFFFFFE.
            if (type == PrimitiveType::Int16) bits = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int16_t>(bits)});
            if (type == PrimitiveType::Int32) bits = static_cast<std::uint64_t>(std::int64_t{static_cast<std::int32_t>(bits)});
            out = Value::Raw(type, bits);
            return true;
        }
        if (type == PrimitiveType::Char) return Char(out);
        if (type == PrimitiveType::Decimal) {
            std::string text;
            if (!Text(text)) return false;
            out = graph_.Decimal(std::move(text));
            return true;
        }
        return Fail("invalid primitive type " + std::to_string(static_cast<int>(type)));
    }

    // A char is one UTF-8 encoded code point.
    bool Char(Value& out) {
        std::uint8_t lead;
        if (!U8(lead)) return false;
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) return Fail("invalid char");
        // The mask leaves the payload bits of the lead byte. E2 82 AC starts with 2, then (2 << 6)
        // | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            std::uint8_t b;
            if (!U8(b)) return false;
            if ((b & 0xC0) != 0x80) return Fail("invalid char");
            cp = (cp << 6) | (b & 0x3F);
        }
        out = Value::Char(cp);
        return true;
    }

    bool PrimitiveTypeByte(PrimitiveType& out) {
        std::uint8_t b;
        if (!U8(b)) return false;
        out = static_cast<PrimitiveType>(b);
        if (!IsValuePrimitive(out)) return Fail("invalid primitive type " + std::to_string(b));
        return true;
    }

    // Id 0 is refused because Node uses it for "no id yet", and a repeated id because references
    // to it would be ambiguous. Negative ids are accepted.
    bool Register(Node* node, std::int32_t id) {
        if (id == 0) return Fail("object id 0");
        node->Id = id;
        if (!nodes_.emplace(id, node).second) return Fail("object id " + std::to_string(id) + " used twice");
        return true;
    }

    // The map serves lookups by id while reading; the graph's list keeps the order of the stream
    // for writing it back.
    bool Library() {
        std::int32_t id;
        std::string name;
        if (!I32(id) || !Text(name)) return false;
        if (!libraries_.emplace(id, name).second) return Fail("library id " + std::to_string(id) + " used twice");
        graph_.Libraries.emplace_back(id, std::move(name));
        return true;
    }
    // A library must have been declared earlier in the stream than the class that names it.
    bool LibraryName(std::string& out) {
        std::int32_t id;
        if (!I32(id)) return false;
        auto it = libraries_.find(id);
        if (it == libraries_.end()) return Fail("unknown library id " + std::to_string(id));
        out = it->second;
        return true;
    }

    // Reads what follows a type's kind byte; the kinds in the default branch have nothing more.
    // For Class, the order of the && operands is the order in the stream.
    bool AdditionalInfo(MemberType& type) {
        switch (type.Kind) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: return PrimitiveTypeByte(type.Primitive);
        case BinaryType::SystemClass: return Text(type.ClassName);
        case BinaryType::Class: return Text(type.ClassName) && LibraryName(type.Library);
        default: return true;
        }
    }
    bool BinaryTypeByte(MemberType& type) {
        std::uint8_t b;
        if (!U8(b)) return false;
        if (b > 7) return Fail("invalid member type " + std::to_string(b));
        type.Kind = static_cast<BinaryType>(b);
        return true;
    }

    // An empty object or array gets no frame, as there is nothing to fill. A push may move the
    // stack's storage, so a Frame reference held by a caller must not be used afterwards.
    bool PushFrame(Value* slots, const MemberType* types, std::size_t count) {
        if (count == 0) return true;
        if (stack_.size() >= static_cast<std::size_t>(limits_.MaxDepth)) return Fail("objects nested too deeply");
        stack_.push_back({slots, types, 0, static_cast<std::uint32_t>(count)});
        return true;
    }

    // Handles the five class record types. ClassWithId names an earlier object and shares its
    // layout; the others carry their own, read in the order name, member names, types, library id.
    // Member values are not read here but by FillFrames.
    bool Class(RecordType type, Node*& out) {
        std::int32_t id;
        if (!I32(id)) return false;
        ClassPtr cls;
        if (type == RecordType::ClassWithId) {
            std::int32_t metadataId;
            if (!I32(metadataId)) return false;
            auto it = metadata_.find(metadataId);
            if (it == metadata_.end()) return Fail("class metadata of unknown id " + std::to_string(metadataId));
            cls = it->second;
        } else {
            auto info = std::make_shared<ClassInfo>();
            std::int32_t count;
            if (!Text(info->Name) || !Count(count, "member count")) return false;
            // A member name takes at least its length byte, so a larger count cannot be genuine;
            // checking now avoids a huge resize.
            if (static_cast<std::size_t>(count) > Remaining()) return Fail("member count larger than the data");
            info->MemberNames.resize(static_cast<std::size_t>(count));
            for (auto& name : info->MemberNames)
                if (!Text(name)) return false;
            // Without types in the record the members keep the default kind Object, so FillFrames
            // expects a full record for each of them.
            info->MemberTypes.resize(static_cast<std::size_t>(count));
            info->Typed = type == RecordType::SystemClassWithMembersAndTypes || type == RecordType::ClassWithMembersAndTypes;
            if (info->Typed) {
                // Two loops, because the stream lists the kind bytes of all members before the
                // extra details. Members Int32 and String are stored as 00 01, then 08 for Int32.
                for (auto& t : info->MemberTypes)
                    if (!BinaryTypeByte(t)) return false;
                for (auto& t : info->MemberTypes)
                    if (!AdditionalInfo(t)) return false;
            }
            if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
                if (!LibraryName(info->Library)) return false;
            }
            cls = std::move(info);
            // Keyed by the id of the object that carried the layout, which is what a later
            // ClassWithId refers to.
            metadata_[id] = cls;
        }
        ObjectNode* node = graph_.NewObject(cls);
        if (!Register(node, id)) return false;
        out = node;
        return PushFrame(node->Values.data(), cls->MemberTypes.data(), node->Values.size());
    }

    // The used count stays at or below the budget, so the subtraction cannot wrap and the sum
    // cannot overflow. The total runs over the whole stream, so many medium-sized arrays are
    // limited as well.
    bool TakeElements(std::uint64_t count) {
        if (count > elementBudget_ - elementsUsed_) return Fail("arrays larger than the data could describe");
        elementsUsed_ += count;
        return true;
    }

    bool PrimitiveItems(ArrayNode& node, PrimitiveType type) {
        // Char and Decimal have no fixed size but take at least one byte. Dividing what remains
        // avoids an overflowing product: with 100 bytes left, an Int32 array can hold 25 items.
        std::size_t minSize = FixedSize(type) > 0 ? static_cast<std::size_t>(FixedSize(type)) : 1;
        if (node.Items.size() > Remaining() / minSize) return Fail("array longer than the data");
        for (auto& item : node.Items)
            if (!Primitive(type, item)) return false;
        return true;
    }

    bool Array(RecordType type, Node*& out) {
        std::int32_t id;
        if (!I32(id)) return false;
        if (type == RecordType::BinaryArray) return BinaryArray(id, out);
        std::int32_t length;
        if (!Count(length, "array length")) return false;
        MemberType element = type == RecordType::ArraySingleString ? MemberType::String() : MemberType::Object();
        // Primitive items are backed by bytes in the stream, so their length is checked against
        // those; the other arrays may be filled by null runs and are charged to the budget.
        if (type == RecordType::ArraySinglePrimitive) {
            PrimitiveType p;
            if (!PrimitiveTypeByte(p)) return false;
            std::size_t minSize = FixedSize(p) > 0 ? static_cast<std::size_t>(FixedSize(p)) : 1;
            if (static_cast<std::size_t>(length) > Remaining() / minSize) return Fail("array longer than the data");
            element = MemberType::Of(p);
        } else if (!TakeElements(static_cast<std::uint64_t>(length))) {
            return false;
        }
        ArrayRecord record = type == RecordType::ArraySinglePrimitive ? ArrayRecord::SinglePrimitive
                             : type == RecordType::ArraySingleString  ? ArrayRecord::SingleString
                                                                      : ArrayRecord::SingleObject;
        ArrayNode* node = graph_.NewArray(record, element, {length});
        if (!Register(node, id)) return false;
        out = node;
        if (record == ArrayRecord::SinglePrimitive) return PrimitiveItems(*node, element.Primitive);
        return PushFrame(node->Items.data(), nullptr, node->Items.size());
    }

    bool BinaryArray(std::int32_t id, Node*& out) {
        std::uint8_t shapeByte;
        std::int32_t rank;
        if (!U8(shapeByte) || !I32(rank)) return false;
        if (shapeByte > 5) return Fail("invalid array shape " + std::to_string(shapeByte));
        if (rank < 1 || rank > MaxRank) return Fail("invalid array rank " + std::to_string(rank));
        auto shape = static_cast<ArrayShape>(shapeByte);
        std::vector<std::int32_t> lengths(static_cast<std::size_t>(rank));
        // Checked after each factor: total is at most 2^31 - 1 before a multiplication and so is
        // length, so the 64-bit product cannot overflow. A zero length makes the whole array
        // empty.
        std::uint64_t total = 1;
        for (auto& length : lengths) {
            if (!Count(length, "array length")) return false;
            total *= static_cast<std::uint64_t>(length);
            if (total > elementBudget_ || total > std::numeric_limits<std::int32_t>::max())
                return Fail("arrays larger than the data could describe");
        }
        std::vector<std::int32_t> lowerBounds(lengths.size(), 0);
        // Lower bounds are present in the stream for the offset shapes alone; reading them for
        // others would shift everything after.
        if (shape == ArrayShape::SingleOffset || shape == ArrayShape::JaggedOffset || shape == ArrayShape::RectangularOffset)
            for (auto& bound : lowerBounds)
                if (!I32(bound)) return false;
        MemberType element;
        if (!BinaryTypeByte(element) || !AdditionalInfo(element)) return false;
        bool primitive = element.Kind == BinaryType::Primitive;
        if (primitive) {
            std::size_t minSize = FixedSize(element.Primitive) > 0 ? static_cast<std::size_t>(FixedSize(element.Primitive)) : 1;
            if (total > Remaining() / minSize) return Fail("array longer than the data");
        } else if (!TakeElements(total)) {
            return false;
        }
        ArrayNode* node = graph_.NewArray(ArrayRecord::Binary, std::move(element), std::move(lengths));
        node->Shape = shape;
        node->LowerBounds = std::move(lowerBounds);
        if (!Register(node, id)) return false;
        out = node;
        // element was moved into the node, so its type is taken from there.
        if (primitive) return PrimitiveItems(*node, node->Element.Primitive);
        return PushFrame(node->Items.data(), nullptr, node->Items.size());
    }

    bool StringRecord(Node*& out) {
        std::int32_t id;
        StringNode* node = graph_.NewString({});
        if (!I32(id) || !Text(node->Text) || !Register(node, id)) return false;
        out = node;
        return true;
    }

    // Reads the record that gives the next value of the frame on top of the stack.
    bool Slot() {
        // Loops because a library record may come before the value and fills no slot itself.
        // FillFrames calls this with a frame that still has a free slot.
        for (;;) {
            std::uint8_t b;
            if (!U8(b)) return false;
            Frame& f = stack_.back();
            bool inArray = f.types == nullptr;
            Value* slot = f.slots + f.index;
            auto type = static_cast<RecordType>(b);
            Node* node = nullptr;
            switch (type) {
            case RecordType::BinaryLibrary:
                if (!Library()) return false;
                continue;
            case RecordType::ObjectNull:
                // Slots start out null, so skipping one is enough; null runs below work the same
                // way.
                ++f.index;
                return true;
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                std::int32_t n;
                if (type == RecordType::ObjectNullMultiple256) {
                    std::uint8_t small;
                    if (!U8(small)) return false;
                    n = small;
                } else if (!I32(n)) {
                    return false;
                }
                if (!inArray) return Fail("null run outside an array");
                // With 10 slots and index 4, a run of up to 6 fits. Without this test the index
                // would pass the end of the slots.
                if (n < 1 || static_cast<std::uint32_t>(n) > f.count - f.index) return Fail("null run past the array's end");
                f.index += static_cast<std::uint32_t>(n);
                return true;
            }
            case RecordType::MemberReference: {
                std::int32_t id;
                if (!I32(id)) return false;
                *slot = Value::Reference(id);
                // The target may not have been read yet, so the id stays in the slot and
                // references_ tells Finish to resolve it.
                ++f.index;
                references_ = true;
                return true;
            }
            // A primitive in a slot not declared as one, so it brings its own type byte.
            case RecordType::MemberPrimitiveTyped: {
                PrimitiveType p;
                if (!PrimitiveTypeByte(p) || !Primitive(p, *slot)) return false;
                ++f.index;
                return true;
            }
            case RecordType::BinaryObjectString:
                ++f.index;
                if (!StringRecord(node)) return false;
                *slot = Value::Of(node);
                return true;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                ++f.index; // before the push below moves the stack
                if (!Class(type, node)) return false;
                // Marks an object written inside its owner; class records that ReadAll meets at
                // top level stay unmarked. The slot gets the node before its members are read.
                static_cast<ObjectNode*>(node)->Inline = true;
                *slot = Value::Of(node);
                return true;
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                ++f.index;
                if (!Array(type, node)) return false;
                *slot = Value::Of(node);
                return true;
            default: return Fail("unexpected record type " + std::to_string(b));
            }
        }
    }

    // Works on the innermost frame until it is full, then the owner resumes at its next slot.
    // Members declared primitive have no record byte and are read directly. For members Int32 and
    // String, index 0 takes 4 raw bytes, index 1 goes through Slot, and index 2 pops the frame.
    // The top frame is fetched anew each round because Slot may push.
    bool FillFrames() {
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            if (f.index >= f.count) {
                stack_.pop_back();
                continue;
            }
            if (f.types && f.types[f.index].Kind == BinaryType::Primitive) {
                if (!Primitive(f.types[f.index].Primitive, f.slots[f.index])) return false;
                ++f.index;
                continue;
            }
            if (!Slot()) return false;
        }
        return true;
    }

    bool Header() {
        std::uint8_t type;
        std::int32_t rootId, headerId, major, minor;
        if (!U8(type)) return false;
        if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) return Fail("not an object-graph stream");
        if (!I32(rootId) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
        if (major != 1 || minor != 0) return Fail("unsupported format version");
        // The root object comes later in the stream, so its id is kept for Finish.
        rootId_ = rootId;
        graph_.HeaderId = headerId;
        return true;
    }

    // Leaves other values as they are; a reference may become a string, an object or an array.
    bool Resolve(Value& v) {
        if (v.GetKind() != Value::Kind::Reference) return true;
        auto it = nodes_.find(v.ReferenceId());
        if (it == nodes_.end()) return Fail("reference to unknown object id " + std::to_string(v.ReferenceId()));
        v = Value::Of(it->second);
        return true;
    }

    bool ReadAll() {
        if (!Header()) return false;
        // Leaves by the end record or a failure, so a stream cut short is an error even if its
        // objects are complete. FillFrames empties the stack before the next top-level record is
        // read.
        for (;;) {
            std::uint8_t b;
            if (!U8(b)) return false;
            auto type = static_cast<RecordType>(b);
            Node* node = nullptr;
            switch (type) {
            case RecordType::MessageEnd: return Finish();
            case RecordType::BinaryLibrary:
                if (!Library()) return false;
                break;
            case RecordType::BinaryObjectString:
                if (!StringRecord(node)) return false;
                break;
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                if (!Class(type, node) || !FillFrames()) return false;
                break;
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString:
                if (!Array(type, node) || !FillFrames()) return false;
                break;
            default: return Fail("unexpected record type " + std::to_string(b));
            }
        }
    }

    bool Finish() {
        // Runs after the last record, when forward references can be found too. Nodes the root
        // does not reach are resolved as well, so a bad id anywhere fails the read.
        if (references_) {
            for (auto& object : graph_.MutableObjects())
                for (auto& v : object.Values)
                    if (!Resolve(v)) return false;
            for (auto& array : graph_.MutableArrays())
                for (auto& v : array.Items)
                    if (!Resolve(v)) return false;
        }
        auto root = nodes_.find(rootId_);
        if (root == nodes_.end()) return Fail("root object " + std::to_string(rootId_) + " missing");
        graph_.Root = root->second;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    ReadLimits limits_;
    std::uint64_t elementBudget_;
    std::uint64_t elementsUsed_ = 0;
    Graph graph_;
    std::int32_t rootId_ = 0;
    bool references_ = false;
    // Points to nodes owned by graph_, whose deques keep them in place as more are added.
    std::unordered_map<std::int32_t, const Node*> nodes_;
    std::unordered_map<std::int32_t, ClassPtr> metadata_;
    std::unordered_map<std::int32_t, std::string> libraries_;
    // Innermost frame last; its size is what MaxDepth limits.
    std::vector<Frame> stack_;
    std::string error_;
};

} // namespace

// A quick test of the 17-byte header: record type at 0, root id at 1, header id at 5, versions at
// 9 and 13. The ids are not looked at, and a match does not promise that ReadGraph succeeds. The
// size test must come first.
bool LooksLikeGraph(std::span<const std::uint8_t> bytes) {
    // Header record, then major version 1 and minor version 0.
    static constexpr std::uint8_t versions[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    return bytes.size() >= 17 && bytes[0] == 0 && std::memcmp(bytes.data() + 9, versions, 8) == 0;
}

// Text is copied into the graph, so bytes need not outlive the call. consumed may be null.
Result<Graph> ReadGraph(std::span<const std::uint8_t> bytes, std::size_t* consumed, const ReadLimits& limits) {
    Reader reader(bytes, limits);
    return reader.Run(consumed);
}

} // namespace pg::nrbf
