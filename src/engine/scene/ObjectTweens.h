#pragma once
// Tweens of the properties game code animates most, bound to their object: the tween's target
// is the property's owner (so KillTarget(&object.GetTransform()) or KillTarget(&group) stops
// them) and it ends quietly when the object is destroyed.
//   pg::TweenLocalPosition(obj, {0, 60, 0}, pg::TweenOptions(0.5).Ease(pg::Ease::InQuad));
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace pg {

inline Tween TweenLocalPosition(GameObject& o, Vec3 to, TweenOptions options) {
    Transform* t = &o.GetTransform();
    return o.GetWorld().Tweens().To<Vec3>([t] { return t->LocalPosition(); }, [t](const Vec3& v) { t->SetLocalPosition(v); },
                                          to, options.Target(t).Owner(o.Token()));
}

inline Tween TweenPosition(GameObject& o, Vec3 to, TweenOptions options) {
    Transform* t = &o.GetTransform();
    return o.GetWorld().Tweens().To<Vec3>([t] { return t->Position(); }, [t](const Vec3& v) { t->SetPosition(v); }, to,
                                          options.Target(t).Owner(o.Token()));
}

inline Tween TweenLocalScale(GameObject& o, Vec3 to, TweenOptions options) {
    Transform* t = &o.GetTransform();
    return o.GetWorld().Tweens().To<Vec3>([t] { return t->LocalScale(); }, [t](const Vec3& v) { t->SetLocalScale(v); }, to,
                                          options.Target(t).Owner(o.Token()));
}

// Interface objects: the anchored position and the scale of the RectTransform.
inline Tween TweenAnchoredPosition(GameObject& o, Vec2 to, TweenOptions options) {
    RectTransform* r = o.Rect();
    if (!r) return o.GetWorld().Tweens().To<float>([] { return 0.0f; }, [](const float&) {}, 0.0f, options);
    return o.GetWorld().Tweens().To<Vec2>([r] { return r->AnchoredPosition(); }, [r](const Vec2& v) { r->SetAnchoredPosition(v); },
                                          to, options.Target(r).Owner(o.Token()));
}

inline Tween TweenAlpha(ui::CanvasGroup& g, float to, TweenOptions options) {
    ui::CanvasGroup* p = &g;
    return g.GetWorld().Tweens().To<float>([p] { return p->Alpha; }, [p](const float& a) { p->Alpha = a; }, to,
                                           options.Target(p).Owner(g.Object().Token()));
}

inline Tween TweenColor(ui::Graphic& g, Color to, TweenOptions options) {
    ui::Graphic* p = &g;
    return g.GetWorld().Tweens().To<Color>([p] { return p->Tint; }, [p](const Color& c) { p->Tint = c; }, to,
                                           options.Target(p).Owner(g.Object().Token()));
}

} // namespace pg
