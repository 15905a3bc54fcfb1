#pragma once
// The components that translate the labels of a screen when the screen is first shown. Flags,
// keys and formats are set on the screens' templates, before the first frame; a component left
// without a label uses the text label on its own object. The label must live as long as the
// component (it normally sits on the same object).
//
//   TranslatableText          the label's own text is the key; waits for the localisation.
#include "engine/scene/Component.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Task.h"

#include <functional>
#include <string>
#include <vector>

namespace pg {

namespace ui {
class Text;
}

// What the two waiting components share: the label is hidden until the localisation exists,
// then shows the text of its key (kept as it is when the key is empty).
class WaitingLabel : public Component {
public:
    bool m_autoTranslate = true;
    bool m_forceUpper = false;
    ui::Text* m_text = nullptr;

    // True once the label shows its translation.
    bool Translated() const { return translated_; }

protected:
    // `key` is read once the localisation exists.
    void TranslateWhenReady(ui::Text* label, std::function<std::string()> key);

private:
    Task<> Translate(ui::Text* label, std::function<std::string()> key);

    Lifetime life_;
    bool translated_ = false;
};

class TranslatableText : public WaitingLabel {
protected:
    void Start() override;
};

} // namespace pg
