#pragma once
// Interface elements that differ between skins carry one of these components. Bind names the
// element's type and its target; the element takes the current skin's value at once and again
// whenever the skin preference changes, until it is destroyed. Start-up installs the preference
// (SkinService::Install); without it every element shows the default skin.
//
//   obj.AddComponent<SkinChangeableColorElement>().Bind(ChangeableElementType::MenuTitle, &titleText);
#include "engine/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "platform/prefs/Prefs.h"
#include "services/skins/SkinsInfo.h"

#include <functional>

namespace pg {

class RectTransform;

class SkinService {
public:
    // The skin preference (ApplicationData::Skin); null goes back to the default skin.
    static void Install(prefs::PrefsEnum<SkinType>* preference);
    static SkinType Current();
    // The current skin's record (the default skin's when it has none), or none.
    static const SkinInfo* CurrentInfo();
    // Raised after every change of the preference.
    static Event<>& Changed();
};

// A vertical two-colour gradient over the element's rectangle; with a sprite, the sprite's shape
// (nine-sliced by its borders) takes the gradient.
class VerticalGradient final : public ui::Graphic {
public:
    Color Top = colors::White;
    Color Bottom = colors::White;
    SpritePtr Sprite;
    // Sliced borders are the sprite's pixel borders divided by this.
    float PixelsPerUnitMultiplier = 1;
    void SetColors(Color top, Color bottom) {
        Top = top;
        Bottom = bottom;
    }
    void Populate(ui::UiWriter& out, const pg::Rect& screen, Vec2 scale) const override;
};

class BaseSkinChangeableElement : public Component {
public:
    ChangeableElementType ElementType() const { return type_; }
    // Applies the current skin's value to the target.
    void ApplySkin();
    // Names the element anew (a tab label that is highlighted now) and applies that value.
    void ChangeType(ChangeableElementType type) { BindType(type); }
    const SkinInfo* GetSkinInfo() const { return SkinService::CurrentInfo(); }

protected:
    void BindType(ChangeableElementType type);
    virtual void Apply(const SkinInfo& skin) = 0;

private:
    ChangeableElementType type_ = ChangeableElementType::Background;
    ScopedConnection link_;
};

class SkinChangeableSpriteElement final : public BaseSkinChangeableElement {
public:
    void Bind(ChangeableElementType type, ui::Image* image) { target_ = image, BindType(type); }
    // The shape of a gradient (a button coloured by the skin's two colours).
    void Bind(ChangeableElementType type, VerticalGradient* gradient) { gradient_ = gradient, BindType(type); }
protected:
    void Apply(const SkinInfo& skin) override;
private:
    ui::Image* target_ = nullptr;
    VerticalGradient* gradient_ = nullptr;
};

class SkinChangeableColorElement final : public BaseSkinChangeableElement {
public:
    void Bind(ChangeableElementType type, ui::Graphic* graphic) { target_ = graphic, BindType(type); }
protected:
    void Apply(const SkinInfo& skin) override;
private:
    ui::Graphic* target_ = nullptr;
};

// A value no widget holds (a camera's background, a colour a view keeps): the skin's colour for
// the type is handed to the setter.
class SkinChangeableColorAction final : public BaseSkinChangeableElement {
public:
    void Bind(ChangeableElementType type, std::function<void(Color)> set) { set_ = std::move(set), BindType(type); }
protected:
    void Apply(const SkinInfo& skin) override {
        if (set_) set_(skin.GetColor(ElementType()));
    }
private:
    std::function<void(Color)> set_;
};

class SkinChangeableEnabledElement final : public BaseSkinChangeableElement {
public:
    void Bind(ChangeableElementType type, GameObject* object) { target_ = object, BindType(type); }
protected:
    void Apply(const SkinInfo& skin) override;
private:
    GameObject* target_ = nullptr;
};

class SkinChangeableGradientElement final : public BaseSkinChangeableElement {
public:
    void Bind(ChangeableElementType type, VerticalGradient* gradient) { target_ = gradient, BindType(type); }
protected:
    void Apply(const SkinInfo& skin) override;
private:
    VerticalGradient* target_ = nullptr;
};

// The three rectangle kinds: its size, its anchored position, or its bottom and top offsets' y
// (vector x and vector y).
enum class SkinRectPart { Size, AnchoredPosition, OffsetY };

class SkinChangeableRectElement : public BaseSkinChangeableElement {
public:
    void Bind(ChangeableElementType type, RectTransform* rect) { target_ = rect, BindType(type); }
protected:
    explicit SkinChangeableRectElement(SkinRectPart part) : part_(part) {}
    void Apply(const SkinInfo& skin) override;
private:
    SkinRectPart part_;
    RectTransform* target_ = nullptr;
};

class SkinChangeableSizeElement final : public SkinChangeableRectElement {
public:
    SkinChangeableSizeElement() : SkinChangeableRectElement(SkinRectPart::Size) {}
};

class SkinChangeableAnchoredPositionElement final : public SkinChangeableRectElement {
public:
    SkinChangeableAnchoredPositionElement() : SkinChangeableRectElement(SkinRectPart::AnchoredPosition) {}
};

class SkinChangeableOffsetYPositionElement final : public SkinChangeableRectElement {
public:
    SkinChangeableOffsetYPositionElement() : SkinChangeableRectElement(SkinRectPart::OffsetY) {}
};

} // namespace pg
