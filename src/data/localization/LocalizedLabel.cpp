/*
 * Builds labels, buttons and dialogs whose texts are localisation keys. Each helper first makes
 * the plain widget with the key as its text, then puts a TranslatableText on the label's object
 * and points it at the label; that component later replaces the key with its translation.
 * AddDialog gets its title the same way, through AddTopLocalizedLabel.
 */
#include "data/localization/LocalizedLabel.h"

#include "data/localization/TranslatableText.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

namespace pg::widgets {

ui::Text& AddLocalizedLabel(GameObject& parent, std::string name, std::string key, float size, Color tint,
                            ui::HAlign horizontal, ui::VAlign vertical) {
    ui::Text& text = AddLabel(parent, std::move(name), std::move(key), size, tint, horizontal, vertical);
    text.Object().AddComponent<TranslatableText>().m_text = &text;
    return text;
}

ui::Text& AddTopLocalizedLabel(GameObject& parent, std::string name, Vec2 size, float top, std::string key, float fontSize,
                               Color tint, ui::HAlign horizontal, ui::VAlign vertical) {
    ui::Text& text = AddTopLabel(parent, std::move(name), size, top, std::move(key), fontSize, tint, horizontal, vertical);
    text.Object().AddComponent<TranslatableText>().m_text = &text;
    return text;
}

ui::Button& AddLocalizedButton(GameObject& parent, std::string name, std::string key, Vec2 size, Color fill,
                               Color textColor, float fontSize) {
    ui::Button& button = AddButton(parent, std::move(name), std::move(key), size, fill, textColor, fontSize);
    // The text sits on the button's child "label", so the component goes there and not on the
    // button. If the child or its text is not found, the button is still returned, without a
    // translating component.
    if (GameObject* label = button.Object().FindChild("label"))
        if (auto* text = label->GetComponent<ui::Text>()) label->AddComponent<TranslatableText>().m_text = text;
    return button;
}

GameObject& AddDialog(GameObject& parent, std::string rootName, DialogShape shape, Vec2 size, std::string titleKey,
                      float titleTop, float titleSize) {
    const Theme& theme = CurrentTheme();
    GameObject& root = Child(parent, std::move(rootName));
    root.Rect()->Stretch();
    AddPanel(root, theme.Shade, 0);
    GameObject& card = Child(root, "content");
    if (shape == DialogShape::BottomSheet) {
        // Anchored along the whole bottom edge with the pivot at bottom centre. The anchors
        // already give the width, so the delta adds 0 to it; only size.y counts and size.x is
        // ignored.
        card.Rect()->SetAnchors({0, 0}, {1, 0});
        card.Rect()->SetPivot({0.5f, 0});
        card.Rect()->SetSizeDelta({0, size.y});
    } else {
        // Anchors and pivot stay as Child set them; only the size is given.
        card.Rect()->SetSizeDelta(size);
    }
    AddPanel(card, theme.Panel, 48);
    card.AddComponent<FitInParent>();
    // The title's box is 820 by 140 for both shapes and does not follow `size`.
    AddTopLocalizedLabel(card, "title", {820, 140}, titleTop, std::move(titleKey), titleSize, theme.Text);
    return card;
}

} // namespace pg::widgets
