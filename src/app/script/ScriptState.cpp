/*
 * Builds a JSON picture of the interface by walking the object tree of each root canvas, lowest
 * sorting order first, after running its layout. Visit carries the path, opacity, clip and masks
 * down the tree, Describe decides what an object counts as, and Add appends an entry to the list
 * held by Walk. Walk also holds the masked rectangle, which Visit must set before it calls
 * Describe, because Add reads it. BuildState puts the window stack, the toasts and the providers'
 * data around that list.
 */
#include "app/script/ScriptState.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "services/script/ScriptWidget.h"
#include "services/script/StateProviders.h"
#include "services/ui/Toasts.h"
#include "services/windows/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace pg::script {
namespace {

template <class T>
T* Live(const GameObject& o) {
    T* t = o.GetComponent<T>();
    return t && t->IsActiveAndEnabled() ? t : nullptr;
}

struct Walk {
    World& world;
    const ToWindowPixels& toWindow;
    Rect screen;
    json::Value widgets = json::Value::array();
    // The object being described, as far as the masks above it show it (the screen's edge aside).
    Rect masked;
};

// The text a control shows: the first live text below it.
std::string LabelOf(const GameObject& o) {
    // Depth first, and a child's own text comes before anything below it; the text of the object
    // itself is not looked at. The result is empty when no live text has content.
    for (std::size_t i = 0; i < o.ChildCount(); ++i) {
        const GameObject& c = *o.Child(i);
        if (!c.ActiveInHierarchy()) continue;
        if (auto* t = Live<ui::Text>(c); t && !t->Content.empty()) return t->Content;
        if (std::string inner = LabelOf(c); !inner.empty()) return inner;
    }
    return {};
}

// Whether a tap at the centre of the rectangle reaches this object (or something inside it).
bool Reachable(World& world, const GameObject& o, const Rect& visible) {
    bool interactable = true;
    GameObject* hit = ui::RaycastInterface(world, (visible.Min + visible.Max) * 0.5f, interactable);
    return hit && interactable && (hit == &o || hit->IsDescendantOf(o));
}

void Add(Walk& w, const GameObject& o, const std::string& path, std::string kind, std::string text, const Rect& visible,
         bool interactable, json::Value value) {
    json::Value item = json::Value::object();
    item["path"] = path;
    item["kind"] = std::move(kind);
    item["text"] = std::move(text);
    item["rect"] = WindowRect(visible, w.toWindow);
    item["interactable"] = interactable && !w.world.Input().Locked() && Reachable(w.world, o, visible);
    // Part of it lies beyond the window's edge (not merely scrolled out of a list's view).
    const float slack = 0.5f;
    // masked is compared because visible is already clipped to the screen and could never reach
    // past it. With a screen 1080 wide, a right edge at 1080.4 is within the slack and one at 1081
    // is cut.
    item["cut"] = w.masked.Min.x < w.screen.Min.x - slack || w.masked.Min.y < w.screen.Min.y - slack ||
                  w.masked.Max.x > w.screen.Max.x + slack || w.masked.Max.y > w.screen.Max.y + slack;
    item["value"] = std::move(value);
    w.widgets.push_back(std::move(item));
}

// Describes the object; true when it stands for its subtree's labels (a control).
bool Describe(Walk& w, const GameObject& o, const std::string& path, const Rect& visible, bool insideControl) {
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (!c.IsActiveAndEnabled()) continue;
        if (auto* described = dynamic_cast<ScriptWidget*>(&c)) {
            std::string text = described->ScriptText();
            if (text.empty()) text = LabelOf(o);
            Add(w, o, path, described->ScriptKind(), std::move(text), visible, described->ScriptInteractable(),
                described->ScriptValue());
            return true;
        }
    }
    if (auto* toggle = Live<ui::Toggle>(o)) {
        Add(w, o, path, "toggle", LabelOf(o), visible, toggle->Interactable, toggle->IsOn());
        return true;
    }
    if (auto* button = Live<ui::Button>(o)) {
        Add(w, o, path, "button", LabelOf(o), visible, button->Interactable, nullptr);
        return true;
    }
    if (auto* slider = Live<ui::Slider>(o)) {
        Add(w, o, path, "slider", "", visible, slider->Interactable, slider->Value());
        return true;
    }
    // No return here: a scroll area does not stand for its contents, so the texts inside it still
    // get entries of their own.
    if (Live<ui::ScrollArea>(o)) Add(w, o, path, "scroll", "", visible, true, nullptr);
    if (auto* text = Live<ui::Text>(o); text && !insideControl && !text->Content.empty())
        Add(w, o, path, "text", text->Content, visible, false, nullptr);
    return false;
}

void Visit(Walk& w, const GameObject& o, std::string path, bool inWindow, float alpha, Rect clip, Rect masks,
           bool insideControl) {
    if (!o.ActiveInHierarchy() || !o.Rect()) return;
    // Opacity multiplies down the tree: a group at 0.5 inside one at 0.01 gives 0.005, and the
    // whole subtree is skipped.
    if (auto* group = Live<ui::CanvasGroup>(o)) alpha *= std::clamp(group->Alpha, 0.0f, 1.0f);
    if (alpha <= 0.01f) return;
    Rect rect = o.Rect()->WorldRect();
    if (Live<ui::RectMask>(o)) {
        clip = clip.Intersect(rect);
        masks = masks.Intersect(rect);
        if (clip.Empty()) return;
    }
    if (auto* window = o.GetComponent<BaseWindow>()) {
        // A window restarts the path at its own name, so the canvas and the objects above it do
        // not appear: an object Ok in Panel of window W is W/Panel/Ok.
        path = window->GetName();
        inWindow = true;
    } else if (inWindow) {
        path += "/" + o.Name();
    } else {
        path = path.empty() ? o.Name() : path + "/" + o.Name();
    }
    Rect visible = rect.Intersect(clip);
    w.masked = rect.Intersect(masks);
    // An object with nothing visible is not described, but its children are still visited, since
    // they may lie outside its rectangle.
    if (!visible.Empty() && Describe(w, o, path, visible, insideControl)) insideControl = true;
    for (std::size_t i = 0; i < o.ChildCount(); ++i) Visit(w, *o.Child(i), path, inWindow, alpha, clip, masks, insideControl);
}

} // namespace

json::Value WindowRect(const Rect& screen, const ToWindowPixels& toWindow) {
    // The y axis flips, so the top left corner is taken from Max.y. In a window 600 high at scale
    // 1, a rectangle from (10, 500) to (110, 580) gives the corners (10, 20) and (110, 100), hence
    // [10, 20, 100, 80].
    Vec2 a = toWindow(Vec2(screen.Min.x, screen.Max.y)); // top left
    Vec2 b = toWindow(Vec2(screen.Max.x, screen.Min.y)); // bottom right
    auto r = [](float v) { return std::lround(v); };
    return json::Value::array({r(a.x), r(a.y), r(b.x - a.x), r(b.y - a.y)});
}

json::Value WidgetsState(World& world, const ToWindowPixels& toWindow) {
    Walk w{world, toWindow, Rect{{0, 0}, world.ScreenSize()}, json::Value::array(), Rect{}};
    std::vector<ui::Canvas*> canvases;
    for (ui::Canvas* c : world.Sets().Of<ui::Canvas>().Items()) {
        GameObject* parent = c->Object().Parent();
        // A nested canvas is reached by the walk from its outer one; taking it here too would list
        // its widgets twice.
        if (parent && parent->GetComponentInParent<ui::Canvas>()) continue;
        if (c->Object().Rect()) canvases.push_back(c);
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const ui::Canvas* a, const ui::Canvas* b) { return a->SortingOrder < b->SortingOrder; });
    for (ui::Canvas* c : canvases) {
        c->Refresh();
        ui::RunLayout(c->Object());
        // The clip starts as the screen and the masks as a practically unbounded rectangle, so
        // comparing the two later tells the window's edge apart from a mask.
        Visit(w, c->Object(), "", false, 1.0f, w.screen, Rect{{-1e9f, -1e9f}, {1e9f, 1e9f}}, false);
    }
    return std::move(w.widgets);
}

json::Value BuildState(World& world, const ToWindowPixels& toWindow) {
    json::Value state = json::Value::object();
    json::Value windows = json::Value::array();
    WindowManager* manager = WindowManager::Instance();
    if (manager) {
        // The splash is listed where it is drawn: over the menu scene, under the start scene's
        // consent window.
        SplashWindowBase* splash = manager->GetSplashWindow();
        bool splashShown = splash && splash->Object().ActiveInHierarchy() && splash->State() == WindowState::Active;
        auto order = [](const Component& c) {
            const ui::Canvas* canvas = c.Object().GetComponentInParent<ui::Canvas>();
            return canvas ? canvas->SortingOrder : 0;
        };
        // The canvas orders decide the side: a splash at 100 goes before the windows of a manager
        // at 200 and after those of a manager at 0.
        bool splashBelow = splashShown && order(*splash) < order(*manager);
        if (splashBelow) windows.push_back(splash->GetName());
        for (BaseWindow* window : manager->OpenedWindows()) windows.push_back(window->GetName());
        if (splashShown && !splashBelow) windows.push_back(splash->GetName());
    }
    state["windows"] = windows;
    state["top"] = windows.empty() ? json::Value() : windows.back();
    state["toasts"] = Toasts::OnScreen();
    state["widgets"] = WidgetsState(world, toWindow);
    StateProviders::Collect(state);
    return state;
}

} // namespace pg::script
