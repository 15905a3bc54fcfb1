#include "services/windows/KeyboardFocus.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/ScrollArea.h"
#include "services/script/ScriptWidget.h"
#include "services/ui/Widgets.h"
#include "services/windows/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pg {
namespace {

constexpr int PointerIdKeys = 3; // the taps the focus makes, beside the mouse and a finger

// Something on the object takes a tap: an interactable button or toggle, or another handler of
// clicks (picture cells, month headers, switches) that is not switched off.
bool Pressable(const GameObject& o) {
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (!c.IsActiveAndEnabled()) continue;
        if (auto* selectable = dynamic_cast<ui::Selectable*>(&c)) {
            if (selectable->Interactable) return true;
            continue;
        }
        auto* handler = dynamic_cast<PointerHandler*>(&c);
        if (!handler || !(handler->Events() & PointerClickEvent)) continue;
        if (auto* described = dynamic_cast<script::ScriptWidget*>(&c); described && !described->ScriptInteractable())
            continue;
        return true;
    }
    return false;
}

bool Reaches(World& world, const GameObject& o, Vec2 at) {
    bool interactable = true;
    GameObject* hit = ui::RaycastInterface(world, at, interactable);
    return hit && interactable && (hit == &o || hit->IsDescendantOf(o));
}

} // namespace

bool& KeyboardFocus::Shown() {
    static bool shown = false;
    return shown;
}

void KeyboardFocus::Awake() {
    keys_ = GetWorld().Input().OnKey.Add([this](const KeyInput& key) { HandleKey(key); });
    // Every window manager answers for the one on top.
    state_ = script::StateProviders::Add("focus", [] {
        WindowManager* top = WindowManager::Instance();
        KeyboardFocus* focus = top ? top->Object().GetComponent<KeyboardFocus>() : nullptr;
        std::string path = focus ? focus->FocusedPath() : std::string();
        return path.empty() ? json::Value(nullptr) : json::Value(path);
    });
}

void KeyboardFocus::OnDestroy() {
    keys_.Disconnect();
    state_.Reset();
}

BaseWindow* KeyboardFocus::Window() const {
    if (!Manager || WindowManager::Instance() != Manager) return nullptr;
    BaseWindow* top = Manager->TopWindow();
    if (!top || top->OwnsKeyboard() || !top->Object().ActiveInHierarchy()) return nullptr;
    return top;
}

GameObject* KeyboardFocus::Focused() const {
    if (!Shown()) return nullptr;
    BaseWindow* window = Window();
    if (!window) return nullptr;
    auto it = focus_.find(window);
    if (it == focus_.end() || it->second.Alive.Expired() || !it->second.Object) return nullptr;
    GameObject* o = it->second.Object;
    return o->ActiveInHierarchy() && o->IsDescendantOf(window->Object()) ? o : nullptr;
}

std::string KeyboardFocus::FocusedPath() const {
    GameObject* o = Focused();
    if (!o) return {};
    BaseWindow* window = Window();
    std::string path;
    for (GameObject* at = o; at && at != &window->Object(); at = at->Parent()) path = "/" + at->Name() + path;
    return window->GetName() + path;
}

void KeyboardFocus::Collect(GameObject& o, Rect clip, GameObject* inScroll, std::vector<Target>& out) const {
    if (!o.ActiveInHierarchy() || !o.Rect()) return;
    if (auto* group = o.GetComponent<ui::CanvasGroup>(); group && group->IsActiveAndEnabled() && group->Alpha <= 0.01f) return;
    const Rect rect = o.Rect()->WorldRect();
    if (auto* mask = o.GetComponent<ui::RectMask>(); mask && mask->IsActiveAndEnabled()) clip = clip.Intersect(rect);
    if (auto* scroll = o.GetComponent<ui::ScrollArea>(); scroll && scroll->IsActiveAndEnabled()) inScroll = &o;
    const Vec2 screen = GetWorld().ScreenSize();
    // A shade over the whole screen (a tap beside a dialog) is no place for the focus.
    const bool wholeScreen = rect.Width() * rect.Height() > 0.8f * screen.x * screen.y;
    if (!wholeScreen && !rect.Empty() && Pressable(o)) {
        const Rect visible = rect.Intersect(clip);
        const bool reachable = !visible.Empty() && Reaches(GetWorld(), o, visible.Center());
        // Out of view inside a scroll area it can still be scrolled to.
        if (reachable || inScroll) out.push_back({&o, visible, rect, reachable, inScroll});
        return; // a control stands for what it holds
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i), clip, inScroll, out);
}

std::vector<KeyboardFocus::Target> KeyboardFocus::Targets(BaseWindow& window) const {
    std::vector<Target> out;
    Collect(window.Object(), Rect{{0, 0}, GetWorld().ScreenSize()}, nullptr, out);
    return out;
}

bool KeyboardFocus::HandleKey(const KeyInput& key) {
    BaseWindow* window = Window();
    if (!window || !key.Down || GetWorld().Input().Locked()) return false;
    const bool plain = key.Mods == KeyModNone;
    const bool wasShown = Shown() && Focused();
    switch (key.Code) {
    case Key::Tab:
        if (!plain && key.Mods != KeyModShift) return false;
        MoveInOrder(key.Mods == KeyModShift ? -1 : 1);
        return true;
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
        if (!plain) return false;
        if (!wasShown) MoveInOrder(1);
        else MoveTowards(key.Code == Key::Left    ? Vec2(-1, 0)
                         : key.Code == Key::Right ? Vec2(1, 0)
                         : key.Code == Key::Up    ? Vec2(0, 1)
                                                  : Vec2(0, -1));
        return true;
    case Key::Return:
    case Key::Space:
        if (!plain || key.Repeat) return false;
        if (wasShown) Press();
        else MoveInOrder(1);
        return true;
    default: return false;
    }
}

void KeyboardFocus::MoveInOrder(int direction) {
    BaseWindow* window = Window();
    if (!window) return;
    std::vector<Target> targets = Targets(*window);
    std::erase_if(targets, [](const Target& t) { return !t.Reachable; });
    if (targets.empty()) return;
    GameObject* now = Shown() ? Focused() : nullptr;
    auto at = std::find_if(targets.begin(), targets.end(), [now](const Target& t) { return t.Object == now; });
    std::ptrdiff_t index = 0;
    const auto n = std::ptrdiff_t(targets.size());
    if (!now || at == targets.end()) index = direction > 0 ? 0 : n - 1;
    else index = ((at - targets.begin()) + direction % n + n) % n;
    SetFocus(targets[std::size_t(index)].Object);
}

void KeyboardFocus::MoveTowards(Vec2 direction) {
    BaseWindow* window = Window();
    GameObject* now = Focused();
    if (!window || !now) return;
    const Rect from = now->Rect()->WorldRect();
    const std::vector<Target> targets = Targets(*window);
    // Within a list the focus stays in it while the list goes on that way.
    GameObject* list = nullptr;
    for (const Target& t : targets)
        if (t.Object == now) list = t.Scroll;
    GameObject* best = nullptr;
    for (bool sameList : {true, false}) {
        if (sameList && !list) continue;
        float bestScore = std::numeric_limits<float>::max();
        for (const Target& t : targets) {
            if (t.Object == now || (sameList && t.Scroll != list)) continue;
            // What is scrolled out of view is reached from inside its own list only.
            if (!t.Reachable && (!t.Scroll || !now->IsDescendantOf(*t.Scroll))) continue;
            const Vec2 d = t.Full.Center() - from.Center();
            const float along = d.x * direction.x + d.y * direction.y;
            if (along <= 1) continue;
            // Beside the way: how far the rectangles miss each other across it (0 when they
            // overlap, so the cell straight below wins over a nearer one on the next column).
            const bool horizontal = direction.x != 0;
            const float gap = horizontal ? std::max({0.0f, t.Full.Min.y - from.Max.y, from.Min.y - t.Full.Max.y})
                                         : std::max({0.0f, t.Full.Min.x - from.Max.x, from.Min.x - t.Full.Max.x});
            const float across = horizontal ? std::abs(d.y) : std::abs(d.x);
            const float score = along + 4 * gap + 0.5f * across;
            if (score < bestScore) bestScore = score, best = t.Object;
        }
        if (best) break;
    }
    if (best) SetFocus(best);
}

void KeyboardFocus::Press() {
    GameObject* o = Focused();
    if (!o) return;
    BringIntoView(*o);
    const Vec2 screen = GetWorld().ScreenSize();
    const Rect visible = o->Rect()->WorldRect().Intersect(Rect{{0, 0}, screen});
    if (visible.Empty() || !Reaches(GetWorld(), *o, visible.Center())) return;
    // A tap at its middle, as the finger would give it: the element reacts as it always does.
    InputSystem& input = GetWorld().Input();
    input.Push(PointerInput{PointerAction::Down, visible.Center(), PointerIdKeys});
    input.Push(PointerInput{PointerAction::Up, visible.Center(), PointerIdKeys});
}

void KeyboardFocus::SetFocus(GameObject* object) {
    BaseWindow* window = Window();
    if (!window || !object) return;
    Shown() = true;
    focus_[window] = Kept{object, object->Token()};
    BringIntoView(*object);
    ShowRing();
}

void KeyboardFocus::BringIntoView(GameObject& object) {
    // Every scroll area that holds it, the innermost first.
    for (GameObject* at = object.Parent(); at; at = at->Parent()) {
        auto* scroll = at->GetComponent<ui::ScrollArea>();
        if (!scroll || !scroll->IsActiveAndEnabled()) continue;
        scroll->ScrollIntoView(object.Rect()->WorldRect(), 24);
    }
}

void KeyboardFocus::ShowRing() {
    GameObject* o = Focused();
    if (ring_ && ringOwner_ == o && ringAlive_.Alive()) return;
    HideRing();
    if (!o) return;
    GameObject& ring = GetWorld().CreateUiObject("focusRing", o);
    // Just outside the element, with rounded corners, in the skin's accent colour.
    // Where the element meets the screen's edge (a tab of the bar), the ring keeps inside it.
    const Rect r = o->Rect()->WorldRect();
    const Vec2 screen = GetWorld().ScreenSize();
    const Vec2 size = o->Rect()->Size();
    const float unit = size.x > 0 ? r.Width() / size.x : 1; // screen pixels per canvas unit
    const float out = 14, reach = out * unit;
    auto side = [&](bool atEdge) { return atEdge ? 4.0f : -out; };
    ring.Rect()->Stretch({side(r.Min.x - reach < 0), side(r.Min.y - reach < 0)},
                         {side(r.Max.x + reach > screen.x), side(r.Max.y + reach > screen.y)});
    auto& image = ring.AddComponent<ui::Image>();
    image.Sprite = widgets::RingSprite(36, 7);
    image.Type = ui::ImageType::Sliced;
    image.Tint = widgets::CurrentTheme().Accent;
    image.RaycastTarget = false;
    ring_ = &ring;
    ringOwner_ = o;
    ringAlive_ = ring.Token();
}

void KeyboardFocus::HideRing() {
    if (ring_ && ringAlive_.Alive()) ring_->Destroy();
    ring_ = nullptr;
    ringOwner_ = nullptr;
}

void KeyboardFocus::LateUpdate(float) {
    if (!Shown()) return;
    // A finger or the mouse took over: the ring goes until the next key.
    if (GetWorld().Input().PointerIsDown()) {
        Shown() = false;
        HideRing();
        return;
    }
    BaseWindow* window = Window();
    if (!window) {
        HideRing();
        return;
    }
    if (!Focused()) {
        // A window came up (or the focused element went): its kept focus, else its first element.
        auto it = focus_.find(window);
        GameObject* kept = it != focus_.end() && it->second.Alive.Alive() ? it->second.Object : nullptr;
        std::vector<Target> targets;
        if (!kept || !kept->ActiveInHierarchy()) {
            targets = Targets(*window);
            std::erase_if(targets, [](const Target& t) { return !t.Reachable; });
            kept = targets.empty() ? nullptr : targets.front().Object;
        }
        if (!kept) {
            HideRing();
            return;
        }
        focus_[window] = Kept{kept, kept->Token()};
    }
    ShowRing();
}

} // namespace pg
