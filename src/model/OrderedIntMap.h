#pragma once
// A small map from int32 keys that enumerates in insertion order, as the stored records expect.
// Look-up is a linear scan: the maps hold a picture's zones or numbers, a few hundred at most.
#include "base/BinaryStream.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pg {

template <class V>
class OrderedIntMap {
public:
    using Entry = std::pair<std::int32_t, V>;

    V* Find(std::int32_t key) {
        for (auto& entry : entries_)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    const V* Find(std::int32_t key) const { return const_cast<OrderedIntMap*>(this)->Find(key); }
    V& GetOrAdd(std::int32_t key) {
        if (V* found = Find(key)) return *found;
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }
    // False (and no change) when the key is already present.
    bool Add(std::int32_t key, V value) {
        if (Find(key)) return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Reserve(std::size_t count) { entries_.reserve(count); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    friend bool operator==(const OrderedIntMap&, const OrderedIntMap&) = default;

private:
    std::vector<Entry> entries_;
};

// Stored form: an int32 count, then each key (int32) followed by its value's record, in order.
template <class V>
void WriteEntries(binary::Writer& writer, const OrderedIntMap<V>& map) {
    writer.I32(std::int32_t(map.Size()));
    for (const auto& [key, value] : map) {
        writer.I32(key);
        value.Write(writer);
    }
}

// Reads what WriteEntries wrote. `what` names a key in errors ("zone"); a count that cannot fit
// the data (each value takes at least minValueBytes) or a key met twice fails the reader.
template <class V>
OrderedIntMap<V> ReadEntries(binary::Reader& reader, std::size_t minValueBytes, const char* what) {
    std::int32_t count = reader.ReadCount(4 + minValueBytes, what);
    OrderedIntMap<V> map;
    map.Reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count && reader.Ok(); ++i) {
        std::int32_t key = reader.I32();
        V value = V::Read(reader);
        if (reader.Ok() && !map.Add(key, std::move(value)))
            reader.Fail(std::string(what) + " " + std::to_string(key) + " counted twice");
    }
    return map;
}

} // namespace pg
