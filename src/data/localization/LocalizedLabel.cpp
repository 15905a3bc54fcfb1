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

ui::Button& AddLocalizedButton(GameObject& parent, std::string name, std::string key, Vec2 size, Color fill,
                               Color textColor, float fontSize) {
    ui::Button& button = AddButton(parent, std::move(name), std::move(key), size, fill, textColor, fontSize);
    if (GameObject* label = button.Object().FindChild("label"))
        if (auto* text = label->GetComponent<ui::Text>()) label->AddComponent<TranslatableText>().m_text = text;
    return button;
}

} // namespace pg::widgets
