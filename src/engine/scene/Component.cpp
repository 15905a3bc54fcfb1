/*
 * Reduces the enabled flag, destruction and the object's active state to one live flag, and calls
 * OnEnable or OnDisable only when it flips.
 */
#include "engine/scene/Component.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"

namespace pg {

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    SyncLive();
}

void Component::SyncLive() {
    bool want = enabled_ && !destroying_ && object_->ActiveInHierarchy();
    if (want == live_) return;
    // Stored before the callbacks, so a nested SyncLive sees the new state and returns.
    live_ = want;
    if (want) {
        if (!started_ && !startQueued_) {
            startQueued_ = true;
            GetWorld().QueueStart(*this);
        }
        OnEnable();
    } else {
        OnDisable();
    }
}

void Component::Destroy() {
    if (destroying_ || object_->IsDestroying()) return;
    destroying_ = true;
    removed_ = true;
    GetWorld().QueueDestroy(*this);
}

} // namespace pg
