/*
 * Carries the chosen skin into bound interface elements and draws the two-colour gradient. Install
 * ties the skin preference to one process-wide event; a bound element listens to it, fetches the
 * current skin record and writes the value for its type into its target. Without a record or a
 * target nothing is written. Targets are held as raw pointers, so they must stay alive for as long
 * as a skin change can reach the element.
 */
#include "services/skins/SkinElements.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "services/ui/Widgets.h"

#include <algorithm>

namespace pg {
namespace {

struct State {
    prefs::PrefsEnum<SkinType>* Preference = nullptr;
    ScopedConnection Link;
    Event<> Changed;
};

State& S() {
    static State state;
    return state;
}

} // namespace

void SkinService::Install(prefs::PrefsEnum<SkinType>* preference) {
    // The old preference is cut off first, so its later changes no longer raise Changed.
    S().Link.Disconnect();
    S().Preference = preference;
    // Screens built from now on take the skin's theme colours too.
    auto changed = [] {
        // The theme is switched before the event, so a listener that builds widgets already gets
        // the new colours.
        widgets::SetCurrentSkin(Current());
        S().Changed.Raise();
    };
    if (preference) S().Link = preference->OnChange.Add(changed);
    // Run once by hand, because elements bound before Install must move to the new preference, or
    // to the default when it is null.
    changed();
}

SkinType SkinService::Current() { return S().Preference ? S().Preference->Value() : SkinsInfo::DefaultSkinType; }

const SkinInfo* SkinService::CurrentInfo() { return SkinsInfo::Get()[Current()]; }

Event<>& SkinService::Changed() { return S().Changed; }

void VerticalGradient::Populate(ui::UiWriter& out, const pg::Rect& screen, Vec2 scale) const {
    // Screen space has +Y up: the top colour goes on the upper edge.
    auto colourAt = [&](float y) {
        // A rectangle without height takes t = 0, which avoids dividing by zero. Between y = 100
        // and 300, y = 150 gives 0.25, a quarter of the way from Bottom to Top.
        float t = screen.Size().y > 0 ? (y - screen.Min.y) / screen.Size().y : 0;
        return (Bottom + (Top - Bottom) * std::clamp(t, 0.0f, 1.0f)) * Tint;
    };
    if (!Sprite || !Sprite->Texture) {
        std::vector<DrawVertex> v{
            {{screen.Min.x, screen.Min.y}, colourAt(screen.Min.y), {0, 0}},
            {{screen.Max.x, screen.Min.y}, colourAt(screen.Min.y), {1, 0}},
            {{screen.Max.x, screen.Max.y}, colourAt(screen.Max.y), {1, 1}},
            {{screen.Min.x, screen.Max.y}, colourAt(screen.Max.y), {0, 1}},
        };
        out.AddTriangles(nullptr, v, {0, 1, 2, 0, 2, 3});
        return;
    }
    // Nine-sliced like a sliced image: a 4 × 4 grid of vertices.
    const ui::SliceGrid g = ui::SliceGrid::Of(*Sprite, screen, scale, PixelsPerUnitMultiplier);
    std::vector<DrawVertex> v;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v.push_back({{g.Xs[i], g.Ys[j]}, colourAt(g.Ys[j]), {g.Us[i], g.Vs[j]}});
    std::vector<std::uint32_t> idx;
    for (std::uint32_t j = 0; j < 3; ++j)
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Lower-left vertex of the cell in rows of four: j = 2, i = 1 gives 9, and the
            // triangles 9, 10, 14 and 9, 14, 13.
            std::uint32_t a = j * 4 + i;
            idx.insert(idx.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
        }
    out.AddTriangles(Sprite->Texture, v, idx);
}

// Bind sets the target before calling this, because ApplySkin writes to it at once.
void BaseSkinChangeableElement::BindType(ChangeableElementType type) {
    type_ = type;
    link_ = SkinService::Changed().Add([this] { ApplySkin(); });
    ApplySkin();
}

void BaseSkinChangeableElement::ApplySkin() {
    if (const SkinInfo* skin = GetSkinInfo()) Apply(*skin);
}

void SkinChangeableSpriteElement::Apply(const SkinInfo& skin) {
    if (gradient_) gradient_->Sprite = skin.GetSprite(ElementType());
    if (!target_) return;
    target_->Sprite = skin.GetSprite(ElementType());
    // A filled image keeps its type, or a skin change would lose its fill. Others are decided anew
    // each time, since the next skin's sprite may have different borders.
    if (target_->Sprite && target_->Type != ui::ImageType::Filled) {
        const Vec4& b = target_->Sprite->Border;
        target_->Type = b != Vec4{0, 0, 0, 0} ? ui::ImageType::Sliced : ui::ImageType::Simple;
    }
}

void SkinChangeableColorElement::Apply(const SkinInfo& skin) {
    if (target_) target_->Tint = skin.GetColor(ElementType());
}

void SkinChangeableEnabledElement::Apply(const SkinInfo& skin) {
    if (target_) target_->SetActive(skin.GetEnabled(ElementType()));
}

void SkinChangeableGradientElement::Apply(const SkinInfo& skin) {
    if (!target_) return;
    auto [top, bottom] = skin.GetTwoColors(ElementType());
    target_->SetColors(top, bottom);
}

void SkinChangeableRectElement::Apply(const SkinInfo& skin) {
    if (!target_) return;
    Vec2 v = skin.GetVector2(ElementType());
    switch (part_) {
    case SkinRectPart::Size: target_->SetSizeDelta(v); break;
    case SkinRectPart::AnchoredPosition: target_->SetAnchoredPosition(v); break;
    case SkinRectPart::OffsetY:
        // The horizontal offsets are read back and written unchanged, so the skin moves only the
        // vertical edges.
        target_->SetOffsetMin({target_->OffsetMin().x, v.x});
        target_->SetOffsetMax({target_->OffsetMax().x, v.y});
        break;
    }
}

} // namespace pg
