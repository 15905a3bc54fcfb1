#pragma once
// A pool of view objects made from one factory inside one container. Spawn takes the first free
// object (making `groupCount` new ones first when none is free); Despawn gives it back to the end
// of the free list. The views get OnCreate once, OnSpawn and OnDespawn on each use.
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace pg {

template <class T> class ComponentPool {
public:
    using Factory = std::function<T&(GameObject& container)>;

    ComponentPool(int initialCount, int groupCount, GameObject& container, Factory make)
        : groupCount_(std::max(1, groupCount)), container_(container), make_(std::move(make)) {
        Grow(initialCount);
    }

    T& Spawn() {
        if (pool_.empty()) Grow(groupCount_);
        T* item = pool_.front();
        pool_.pop_front();
        active_.push_back(item);
        item->OnSpawn();
        return *item;
    }
    void Despawn(T& item) {
        auto it = std::find(active_.begin(), active_.end(), &item);
        if (it == active_.end()) return;
        active_.erase(it);
        pool_.push_back(&item);
        item.OnDespawn();
    }
    void DespawnAll() {
        while (!active_.empty()) Despawn(*active_.front());
    }

    // Spawned objects in spawn order.
    const std::vector<T*>& Active() const { return active_; }
    std::size_t Created() const { return pool_.size() + active_.size(); }

private:
    void Grow(int count) {
        for (int i = 0; i < count; ++i) {
            T& item = make_(container_);
            item.OnCreate();
            pool_.push_back(&item);
        }
    }

    int groupCount_;
    GameObject& container_;
    Factory make_;
    std::deque<T*> pool_;
    std::vector<T*> active_;
};

} // namespace pg
