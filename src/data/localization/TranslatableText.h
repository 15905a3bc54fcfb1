#pragma once
// The components that translate the labels of a screen when the screen is first shown. Flags,
// keys and formats are set on the screens' templates, before the first frame; a component left
// without a label uses the text label on its own object. The label must live as long as the
// component (it normally sits on the same object).
//
//   TranslatableText          the label's own text is the key; waits for the localisation.
//   TranslatableTextMulti     a stored key written to the label; waits for the localisation.
//   CompositTranslatableText  several keys filled into a format; does not wait (screens shown
//                             after start-up), and shows the keys themselves if there is no
//                             localisation yet.
#include "engine/scene/Component.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"

#include <string>
#include <vector>

namespace pg {

namespace ui {
class Text;
}

class TranslatableText : public Component {
public:
    bool m_autoTranslate = true;
    bool m_forceUpper = false;
    ui::Text* m_text = nullptr;

    // True once the label shows its translation.
    bool Translated() const { return translated_; }

protected:
    void Start() override;

private:
    Task<> Translate(ui::Text* label);

    Lifetime life_;
    bool translated_ = false;
};

class TranslatableTextMulti : public Component {
public:
    bool m_autoTranslate = true;
    std::string m_key;
    bool m_forceUpper = false;
    ui::Text* m_text = nullptr;

    bool Translated() const { return translated_; }

protected:
    void Start() override;

private:
    Task<> Translate(ui::Text* label);

    Lifetime life_;
    bool translated_ = false;
};

class CompositTranslatableText : public Component {
public:
    bool m_autoTranslate = true;
    std::vector<std::string> m_list;
    std::string m_format;
    bool forceUpper = false;
    ui::Text* m_text = nullptr;

protected:
    void Start() override;
};

} // namespace pg
