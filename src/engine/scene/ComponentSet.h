#pragma once
// The live components of one kind, in the order they became live, so systems (physics, drawing,
// input) can find them without walking the tree. A component adds itself in OnEnable and removes
// itself in OnDisable.
#include <algorithm>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pg {

template <class T>
class ComponentSet {
public:
    void Add(T* item) { items_.push_back(item); }
    void Remove(T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it != items_.end()) items_.erase(it);
    }
    const std::vector<T*>& Items() const { return items_; }

private:
    std::vector<T*> items_;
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
