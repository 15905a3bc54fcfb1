#include "services/skins/SkinElements.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"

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
    S().Link.Disconnect();
    S().Preference = preference;
    if (preference) S().Link = preference->OnChange.Add([] { S().Changed.Raise(); });
    S().Changed.Raise();
}

SkinType SkinService::Current() { return S().Preference ? S().Preference->Value() : SkinsInfo::DefaultSkinType; }

const SkinInfo* SkinService::CurrentInfo() { return SkinsInfo::Get()[Current()]; }

Event<>& SkinService::Changed() { return S().Changed; }

void VerticalGradient::Populate(ui::UiWriter& out, const pg::Rect& screen, Vec2) const {
    // Screen space has +Y up: the top colour goes on the upper edge.
    std::vector<DrawVertex> v{
        {{screen.Min.x, screen.Min.y}, Bottom, {0, 0}},
        {{screen.Max.x, screen.Min.y}, Bottom, {1, 0}},
        {{screen.Max.x, screen.Max.y}, Top, {1, 1}},
        {{screen.Min.x, screen.Max.y}, Top, {0, 1}},
    };
    for (auto& vertex : v) vertex.Tint *= Tint;
    out.AddTriangles(nullptr, v, {0, 1, 2, 0, 2, 3});
}

void BaseSkinChangeableElement::BindType(ChangeableElementType type) {
    type_ = type;
    link_ = SkinService::Changed().Add([this] { ApplySkin(); });
    ApplySkin();
}

void BaseSkinChangeableElement::ApplySkin() {
    if (const SkinInfo* skin = GetSkinInfo()) Apply(*skin);
}

void SkinChangeableSpriteElement::Apply(const SkinInfo& skin) {
    if (!target_) return;
    target_->Sprite = skin.GetSprite(ElementType());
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
        target_->SetOffsetMin({target_->OffsetMin().x, v.x});
        target_->SetOffsetMax({target_->OffsetMax().x, v.y});
        break;
    }
}

} // namespace pg
