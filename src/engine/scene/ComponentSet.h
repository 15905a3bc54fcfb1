#pragma once
// The live components of one kind, in the order they became live, so systems (physics, drawing,
// input) can find them without walking the tree. A component adds itself in OnEnable and removes
// itself in OnDisable.
//
// Adding and removing take constant time: each member remembers its slot, a removal leaves a hole,
// and the holes are closed (keeping the order) the next time the list is read. Hiding half of a
// large scene therefore costs one pass over the set, not one pass per object. A component belongs
// to at most one set.
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pg {

template <class T>
class ComponentSet {
public:
    void Add(T* item) {
        Component& c = *item;
        if (c.setSlot_ != Component::NoSlot) return; // already a member
        c.setSlot_ = static_cast<std::uint32_t>(items_.size());
        items_.push_back(item);
        ++version_;
    }
    void Remove(T* item) {
        Component& c = *item;
        if (c.setSlot_ >= items_.size() || items_[c.setSlot_] != item) return;
        items_[c.setSlot_] = nullptr;
        c.setSlot_ = Component::NoSlot;
        ++holes_;
        ++version_;
    }
    // The members in the order they became live; do not add or remove while iterating it.
    const std::vector<T*>& Items() const {
        if (holes_) Compact();
        return items_;
    }
    // Changes whenever a member comes or goes, so a cache built from Items() knows it is stale.
    std::uint64_t Version() const { return version_; }

private:
    void Compact() const {
        std::size_t out = 0;
        for (T* item : items_) {
            if (!item) continue;
            static_cast<Component&>(*item).setSlot_ = static_cast<std::uint32_t>(out);
            items_[out++] = item;
        }
        items_.resize(out);
        holes_ = 0;
    }

    mutable std::vector<T*> items_;
    mutable std::size_t holes_ = 0;
    std::uint64_t version_ = 0;
};

class ComponentSets {
public:
    template <class T>
    ComponentSet<T>& Of() {
        auto& slot = sets_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Holder<T>>();
        return static_cast<Holder<T>&>(*slot).Set;
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        ComponentSet<T> Set;
    };
    std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> sets_;
};

} // namespace pg
