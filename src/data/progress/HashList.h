#pragma once
// An ordered list with set membership: the order of a picture list and a constant-time answer to
// "is it in the list". An item is in the list at most once. Picture entries (shared pointers) are
// members by identity, keys (text) by value.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pg {

template <class T, class Hash = std::hash<T>>
class HashList {
public:
    using iterator = typename std::vector<T>::const_iterator;

    HashList() = default;
    // Every item in order; later duplicates are dropped.
    template <class Range>
    explicit HashList(const Range& items) {
        for (const auto& item : items) Add(item);
    }

    // Appends when not yet a member; returns whether it did.
    bool Add(const T& item) {
        if (!hash_.insert(item).second) return false;
        list_.push_back(item);
        return true;
    }
    // Inserts at i (clamped to the end) when not yet a member.
    bool Insert(std::size_t i, const T& item) {
        if (!hash_.insert(item).second) return false;
        list_.insert(list_.begin() + std::ptrdiff_t(std::min(i, list_.size())), item);
        return true;
    }
    // Removes when a member; returns whether it was.
    bool Remove(const T& item) {
        if (hash_.erase(item) == 0) return false;
        for (auto it = list_.begin(); it != list_.end(); ++it) {
            if (*it == item) {
                list_.erase(it);
                break;
            }
        }
        return true;
    }
    void RemoveAt(std::size_t i) {
        if (i >= list_.size()) return;
        hash_.erase(list_[i]);
        list_.erase(list_.begin() + std::ptrdiff_t(i));
    }
    void Clear() {
        list_.clear();
        hash_.clear();
    }

    bool Contains(const T& item) const { return hash_.count(item) != 0; }
    // Position of the item, or -1.
    std::ptrdiff_t IndexOf(const T& item) const {
        if (!Contains(item)) return -1;
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (list_[i] == item) return std::ptrdiff_t(i);
        }
        return -1;
    }
    std::size_t Count() const { return list_.size(); }
    bool Empty() const { return list_.empty(); }
    const T& operator[](std::size_t i) const { return list_[i]; }

    // The first item that matches, or a default-made T (null for entries, empty for keys).
    template <class Predicate>
    T FirstOrDefault(Predicate&& predicate) const {
        for (const T& item : list_) {
            if (predicate(item)) return item;
        }
        return T{};
    }

    std::vector<T> ToArray() const { return list_; }
    std::vector<T> ToList() const { return list_; }
    // The list itself.
    const std::vector<T>& GetOriginalList() const { return list_; }

    iterator begin() const { return list_.begin(); }
    iterator end() const { return list_.end(); }

private:
    std::vector<T> list_;
    std::unordered_set<T, Hash> hash_;
};

} // namespace pg
