/*
 * Scatters a ring of short-lived images under one parent, with random size, tint and distance, and
 * lets two tweens of equal length move and fade them. The end of the fade destroys the object, so
 * the caller has nothing to keep or clean up.
 */
#include "game/windows/Sparks.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTweens.h"
#include "engine/ui/Image.h"
#include "game/art/GameArt.h"

#include <cmath>
#include <random>

namespace pg {

void SparkBurst(GameObject& parent, Vec2 centre, Color colour, int count, float radius, float seconds) {
    World& world = parent.GetWorld();
    const GameArt& art = GameArt::Get();
    // Shared by successive bursts and seeded with a constant, so the sequence of draws repeats
    // from run to run.
    static std::mt19937 random{2024};
    std::uniform_real_distribution<float> u(0, 1);
    for (int k = 0; k < count; ++k) {
        GameObject& s = world.CreateUiObject("spark", &parent);
        s.Rect()->SetAnchors({0, 0}, {0, 0});
        const bool star = k % 3 == 0;
        // Stars measure 16 to 28 units, plain sparks 9 to 21.
        const float size = (star ? 16 : 9) + u(random) * 12;
        s.Rect()->SetSizeDelta({size, size});
        s.Rect()->SetAnchoredPosition(centre);
        auto& img = s.AddComponent<ui::Image>();
        img.Sprite = star ? art.Star : art.Spark;
        // Some sparks are lighter, so a burst glitters instead of being one flat colour.
        const float light = u(random) * 0.5f;
        img.Tint = Color(colour.r + (1 - colour.r) * light, colour.g + (1 - colour.g) * light,
                         colour.b + (1 - colour.b) * light, 1);
        img.RaycastTarget = false;
        // With 24 sparks the even step is about 0.26 radians, so the jitter of up to 0.3 can carry
        // one past its neighbour.
        const float a = float(k) / float(count) * 6.2832f + u(random) * 0.3f;
        const float r = radius * (0.55f + u(random) * 0.45f);
        // Out along the ray, then sinking a little as it fades.
        const Vec2 to = centre + Vec2(std::cos(a), std::sin(a)) * r + Vec2(0, -radius * 0.3f);
        TweenAnchoredPosition(s, to, TweenOptions(seconds).Ease(Ease::OutCubic));
        const Color fade(img.Tint.r, img.Tint.g, img.Tint.b, 0);
        TweenColor(img, fade, TweenOptions(seconds).Ease(Ease::InQuad)).OnComplete([&s] { s.Destroy(); });
    }
}

} // namespace pg
