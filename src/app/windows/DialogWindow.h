#pragma once
// The shared start of the card-shaped windows (consent, rate, settings): the shade and card of
// widgets::AddDialog with the window component on the shade.
#include "data/localization/LocalizedLabel.h"
#include "engine/scene/GameObject.h"

#include <string>

namespace pg {

struct DialogLayout {
    std::string RootName;
    widgets::DialogShape Shape = widgets::DialogShape::Centered;
    Vec2 Size;
    std::string TitleKey;
    float TitleTop = 50;
    float TitleSize = 70;
};

template <class Window> struct DialogParts {
    Window& Self;
    GameObject& Card;
};

template <class Window> DialogParts<Window> CreateDialogWindow(GameObject& parent, const DialogLayout& layout) {
    GameObject& card = widgets::AddDialog(parent, layout.RootName, layout.Shape, layout.Size, layout.TitleKey, layout.TitleTop,
                                          layout.TitleSize);
    return {card.Parent()->template AddComponent<Window>(), card};
}

// A wide button at the bottom of a card, `bottom` units above its lower edge.
inline void PlaceAtBottom(GameObject& object, float bottom) {
    RectTransform* r = object.Rect();
    r->SetAnchors({0.5f, 0}, {0.5f, 0});
    r->SetPivot({0.5f, 0});
    r->SetAnchoredPosition({0, bottom});
}

} // namespace pg
