/*
 * Converts between the old release's object graph and ImageProgressData records. Reading starts in
 * FromGraph, which hands each non-null map entry to ReadRecord; that one reads plain members
 * through Fields and nested counts through ReadStamps and ReadZone. A failure at any depth is
 * passed up by the PG_TRY macros and fails the whole read, so the caller never gets half a store.
 * ToGraph goes the other way with a single GraphBuilder. Optional record fields keep null apart
 * from empty in both directions.
 */
#include "data/serialization/LegacyProgress.h"

#include "data/serialization/NrbfBuilder.h"
#include "data/serialization/NrbfLookup.h"
#include "data/serialization/Serializer.h"

namespace pg::legacy {
namespace {

using nrbf::ObjectNode;
using nrbf::Value;

// A member that is absent or null keeps the default; one of the wrong kind fails the read.
class Fields {
public:
    // Keeps a reference to the object, so a Fields must not outlive the graph it reads from.
    explicit Fields(const ObjectNode& object) : object_(object) {}

    // Folds absent and null into one null result; the typed readers below take that as success and
    // leave their output untouched.
    const Value* Find(std::string_view field) const {
        const Value* v = nrbf::FindMember(object_, field);
        return v && !v->IsNull() ? v : nullptr;
    }
    Result<void> Int(std::string_view field, std::int32_t& out) const {
        const Value* v = Find(field);
        if (!v) return {};
        // AsInt also accepts Boolean, Char and date values, so a stored true would read as 1.
        auto i = v->IsPrimitive() && v->Type() != nrbf::PrimitiveType::Single && v->Type() != nrbf::PrimitiveType::Double
                     ? v->AsInt() : std::nullopt;
        // The range test comes before the cast: an Int64 of 3000000000 is refused, where the cast
        // would turn it into -1294967296.
        if (!i || *i < INT32_MIN || *i > INT32_MAX) return Wrong(field);
        out = static_cast<std::int32_t>(*i);
        return {};
    }
    Result<void> Bool(std::string_view field, bool& out) const {
        const Value* v = Find(field);
        if (!v) return {};
        // Strict, unlike Int: a stored number 1 is an error here and not true.
        auto b = v->AsBool();
        if (!b) return Wrong(field);
        out = *b;
        return {};
    }
    Result<void> Float(std::string_view field, float& out) const {
        const Value* v = Find(field);
        if (!v) return {};
        // Integers and doubles are accepted too and narrowed to float, which may round them.
        auto d = v->AsDouble();
        if (!d) return Wrong(field);
        out = static_cast<float>(*d);
        return {};
    }
    Result<void> Ticks(std::string_view field, std::int64_t& out) const {
        const Value* v = Find(field);
        if (!v) return {};
        // For a DateTime, AsInt has already masked the value down to its ticks; a plain Int64 is
        // taken as it stands.
        auto t = v->IsPrimitive() ? v->AsInt() : std::nullopt;
        if (!t) return Wrong(field);
        out = *t;
        return {};
    }
    // Has three outcomes: an error for a wrong kind, a null pointer for an absent or null member,
    // and otherwise the node. Callers must test the pointer even after PG_TRY has succeeded.
    Result<const nrbf::ArrayNode*> Array(std::string_view field) const {
        const Value* v = Find(field);
        if (!v) return static_cast<const nrbf::ArrayNode*>(nullptr);
        if (!v->AsArray()) return Wrong(field);
        return v->AsArray();
    }
    Error Wrong(std::string_view field) const { return Error("member " + std::string(field) + " has a value of another kind"); }

private:
    const ObjectNode& object_;
};

// A count missing from the object keeps the StampsAmount default, but a value that is no object at
// all is an error.
Result<StampsAmount> ReadStamps(const Value& v) {
    const ObjectNode* object = v.AsObject();
    if (!object) return Error("stamp counts are not an object");
    Fields f(*object);
    StampsAmount s;
    PG_TRY_VOID(f.Int("amount1x1", s.amount1x1));
    PG_TRY_VOID(f.Int("amount1x3", s.amount1x3));
    PG_TRY_VOID(f.Int("amount3x1", s.amount3x1));
    return s;
}

// Applies the same 32-bit range rule as Fields::Int, because two wide keys cut down to 32 bits
// could fall together.
Result<std::int32_t> IntKey(const Value& key) {
    auto i = key.IsPrimitive() ? key.AsInt() : std::nullopt;
    if (!i || *i < INT32_MIN || *i > INT32_MAX) return Error("map key is not a number");
    return static_cast<std::int32_t>(*i);
}

// Leaves out without a value when the member is absent or null.
Result<void> ReadNumberStamps(const Fields& f, std::string_view field, std::optional<OrderedIntMap<StampsAmount>>& out) {
    const Value* v = f.Find(field);
    if (!v) return {};
    PG_TRY(entries, nrbf::DictionaryEntries(*v));
    // Done before the loop so that a map with no entries still gives an empty map and not "no
    // map"; ToGraph writes the two differently.
    out.emplace();
    for (const auto& [key, value] : entries) {
        PG_TRY(number, IntKey(key));
        PG_TRY(stamps, ReadStamps(value));
        // A repeated number fails the read instead of letting one of the entries win silently.
        if (!out->Add(number, stamps)) return Error("map key " + std::to_string(number) + " twice");
    }
    return {};
}

// A zone without "stamps" keeps the default counts, and its two number maps may each be missing
// independently.
Result<ZoneStamps> ReadZone(const Value& v) {
    const ObjectNode* object = v.AsObject();
    if (!object) return Error("zone counts are not an object");
    Fields f(*object);
    ZoneStamps zone;
    if (const Value* stamps = f.Find("stamps")) {
        PG_TRY(s, ReadStamps(*stamps));
        zone.stamps = s;
    }
    PG_TRY_VOID(ReadNumberStamps(f, "numberStamps", zone.numberStamps));
    PG_TRY_VOID(ReadNumberStamps(f, "numberTempStamps", zone.numberTempStamps));
    return zone;
}

// The record's own Key wins over the map key, which serves only when the member is absent or null.
// A Key of the wrong kind is an error and does not fall back to the map key.
Result<ImageProgressData> ReadRecord(const Value& mapKey, const ObjectNode& object) {
    Fields f(object);
    ImageProgressData r;
    if (const Value* key = f.Find("Key")) {
        // AsString also gives the text of a Decimal primitive, so the IsPrimitive test is what
        // keeps a number from passing as a picture key.
        if (!key->AsString() || key->IsPrimitive()) return f.Wrong("Key");
        r.Key = *key->AsString();
    } else if (mapKey.AsString() && !mapKey.IsPrimitive()) {
        r.Key = *mapKey.AsString();
    } else {
        return Error("record without a key");
    }
    PG_TRY(grid, f.Array("Progress"));
    if (grid) {
        PG_TRY(cells, nrbf::ReadBoolGrid(*grid));
        // Widened to 64 bits before multiplying: a grid of 70000 by 70000 has 4900000000 cells,
        // which would overflow 32 bits and might slip under the limit. The test stands before the
        // ProgressGrid is built from these sizes.
        if (std::int64_t{cells.Width} * cells.Height > ProgressGrid::MaxCells) return Error("grid too large");
        ProgressGrid progress(cells.Width, cells.Height);
        // Fails when the number of cells read does not fit the grid just built, so width, height
        // and contents agree in a finished record.
        if (!progress.AssignCells(cells.Cells.data(), cells.Cells.size())) return Error("grid of the wrong size");
        r.Progress = std::move(progress);
    }
    PG_TRY(preview, f.Array("Preview"));
    // An array of length zero still sets Preview; only an absent or null member leaves it without
    // a value.
    if (preview) {
        PG_TRY(bytes, nrbf::ReadBytes(*preview));
        r.Preview = std::move(bytes);
    }
    PG_TRY_VOID(f.Bool("Started", r.Started));
    PG_TRY_VOID(f.Bool("Finished", r.Finished));
    PG_TRY_VOID(f.Float("LevelTime", r.LevelTime));
    PG_TRY_VOID(f.Ticks("DateChange", r.DateChange));
    PG_TRY_VOID(f.Float("PartTime", r.PartTime));
    PG_TRY(times, f.Array("NumberTime"));
    if (times) {
        PG_TRY(numbers, nrbf::ReadFloats(*times));
        r.NumberTime = std::move(numbers);
    }
    PG_TRY_VOID(f.Bool("Opened", r.Opened));
    if (const Value* stamps = f.Find("StampsAmount")) {
        PG_TRY(s, ReadStamps(*stamps));
        r.Stamps = s;
    }
    if (const Value* zones = f.Find("allZoneStamps")) {
        PG_TRY(entries, nrbf::DictionaryEntries(*zones));
        // Zones are gathered in a local map and moved into the record once complete. As with the
        // number maps, a repeated index is an error and an empty map stays distinct from a missing
        // one.
        OrderedIntMap<ZoneStamps> out;
        for (const auto& [key, value] : entries) {
            PG_TRY(index, IntKey(key));
            PG_TRY(zone, ReadZone(value));
            if (!out.Add(index, std::move(zone))) return Error("zone " + std::to_string(index) + " twice");
        }
        r.AllZoneStamps = std::move(out);
    }
    PG_TRY_VOID(f.Bool("WasFinished", r.WasFinished));
    return r;
}

// The names the old release's writer would record; our reader does not depend on them.
const char* const Library = "Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

} // namespace

// A missing ImageProgressDatas member means the graph is something else and fails, while a member
// that is present but null is a valid store with no records.
Result<ProgressStore> ProgressStore::FromGraph(const nrbf::Graph& graph) {
    const Value root = Value::Of(graph.Root);
    const ObjectNode* object = root.AsObject();
    if (!object) return Error("progress store root is not an object");
    const Value* map = nrbf::FindMember(*object, "ImageProgressDatas");
    if (!map) return Error("progress store without ImageProgressDatas");
    ProgressStore store;
    if (map->IsNull()) return store;
    PG_TRY(entries, nrbf::DictionaryEntries(*map));
    store.Records.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        // Null records are skipped, so Records can be shorter than the map; a non-null value that
        // is not an object fails the whole read.
        if (value.IsNull()) continue;
        const ObjectNode* record = value.AsObject();
        if (!record) return Error("progress record is not an object");
        auto read = ReadRecord(key, *record);
        if (!read) return Error("progress record: " + read.Message());
        store.Records.push_back(std::move(read).Value());
    }
    return store;
}

// Class layouts are made first, then the records, and the root last because it refers to the
// finished map. One builder serves throughout, since the nodes belong to its graph.
Result<nrbf::Graph> ProgressStore::ToGraph() const {
    using nrbf::MemberType;
    using nrbf::PrimitiveType;
    using nrbf::TypeRef;
    nrbf::GraphBuilder b;
    const auto intType = TypeRef::Primitive(PrimitiveType::Int32);
    const auto stampsRef = TypeRef::Class("StampsAmount", Library);
    const auto zoneRef = TypeRef::Class("ZoneStamps", Library);
    const auto recordRef = TypeRef::Class("ImageProgressData", Library);
    const auto i32 = MemberType::Of(PrimitiveType::Int32);
    const auto flag = MemberType::Of(PrimitiveType::Boolean);
    const auto single = MemberType::Of(PrimitiveType::Single);

    auto stampsClass = b.Class("StampsAmount", Library, {{"amount1x1", i32}, {"amount1x3", i32}, {"amount3x1", i32}});
    auto zoneClass = b.Class("ZoneStamps", Library,
                             {{"stamps", stampsRef.Member},
                              {"numberStamps", b.DictionaryType(intType, stampsRef)},
                              {"numberTempStamps", b.DictionaryType(intType, stampsRef)}});
    // The order here is the contract with the value list given to b.Object for each record: values
    // are matched by position and not by name, so a member added, removed or moved here needs the
    // same change there. The spellings must also be ones FindMember matches to the plain names
    // ReadRecord asks for.
    auto recordClass = b.Class("ImageProgressData", Library,
                               {{"<Key>k__BackingField", MemberType::String()},
                                {"Progress", b.BoolGridType()},
                                {"Preview", MemberType::ArrayOf(PrimitiveType::Byte)},
                                {"<Started>k__BackingField", flag},
                                {"<Finished>k__BackingField", flag},
                                {"LevelTime", single},
                                {"DateChange", MemberType::Of(PrimitiveType::DateTime)},
                                {"PartTime", single},
                                {"NumberTime", MemberType::ArrayOf(PrimitiveType::Single)},
                                {"Opened", flag},
                                {"_stampsAmount", stampsRef.Member},
                                {"_allZoneStamps", b.DictionaryType(intType, zoneRef)},
                                {"WasFinished", flag}});
    auto stamps = [&](const StampsAmount& s) {
        return Value::Of(b.Object(stampsClass, {Value::Int32(s.amount1x1), Value::Int32(s.amount1x3), Value::Int32(s.amount3x1)}));
    };
    // No map becomes null and an empty map becomes a dictionary without entries, which
    // ReadNumberStamps turns back into the same two states.
    auto numberStamps = [&](const std::optional<OrderedIntMap<StampsAmount>>& numbers) {
        if (!numbers) return Value::Null();
        std::vector<std::pair<Value, Value>> entries;
        for (const auto& [number, s] : *numbers) entries.emplace_back(Value::Int32(number), stamps(s));
        return b.Dictionary(intType, stampsRef, entries);
    };

    std::vector<std::pair<Value, Value>> records;
    for (const auto& r : Records) {
        // Stays a default Value when the record has no grid; numberTime and zones below work the
        // same way.
        Value grid;
        if (r.Progress)
            grid = b.BoolGrid(r.Progress->Width(), r.Progress->Height(),
                              [&](std::int32_t x, std::int32_t y) { return r.Progress->Get(x, y); });
        Value numberTime;
        if (r.NumberTime) {
            std::vector<Value> items;
            for (float t : *r.NumberTime) items.push_back(Value::Single(t));
            numberTime = b.PrimitiveArray(PrimitiveType::Single, std::move(items));
        }
        Value zones;
        if (r.AllZoneStamps) {
            std::vector<std::pair<Value, Value>> entries;
            for (const auto& [index, zone] : *r.AllZoneStamps) {
                ObjectNode* z = b.Object(zoneClass, {stamps(zone.stamps), numberStamps(zone.numberStamps), numberStamps(zone.numberTempStamps)});
                entries.emplace_back(Value::Int32(index), Value::Of(z));
            }
            zones = b.Dictionary(intType, zoneRef, entries);
        }
        ObjectNode* record = b.Object(
            recordClass,
            {b.String(r.Key), grid, r.Preview ? b.Bytes(*r.Preview) : Value(), Value::Bool(r.Started), Value::Bool(r.Finished),
             Value::Single(r.LevelTime), Value::DateTime(r.DateChange), Value::Single(r.PartTime), numberTime,
             Value::Bool(r.Opened), r.Stamps ? stamps(*r.Stamps) : Value(), zones, Value::Bool(r.WasFinished)});
        // The key is stored twice, here as the map key and inside the record, where ReadRecord
        // looks first.
        records.emplace_back(b.String(r.Key), Value::Of(record));
    }
    auto rootClass = b.Class("LibraryProgressData", Library,
                             {{"<LongFormat>k__BackingField", flag},
                              {"ImageProgressDatas", b.DictionaryType(TypeRef::String(), recordRef)}});
    // FromGraph looks only for ImageProgressDatas, so the false flag has no effect on reading
    // back.
    b.GetGraph().Root = b.Object(rootClass, {Value::Bool(false), b.Dictionary(TypeRef::String(), recordRef, records)});
    // Moves the graph out, so the builder must not be used for further nodes after this.
    return b.Take();
}

std::optional<ProgressStore> ReadProgressFile(const std::filesystem::path& path) {
    // The optional itself is the type asked for, so nullopt can be the default and a failed read
    // differs from a store with no records.
    return Serializer::Deserialize<std::optional<ProgressStore>>(path, std::nullopt);
}

} // namespace pg::legacy
