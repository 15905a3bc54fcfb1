/*
 * Replaces keys on text labels with their translations when a component starts. The two waiting
 * components hide the label, suspend until a LocalizationManager exists, then write the text and
 * show the label again; the composite one does its work at once within Start. All look-ups go
 * through LocalizationManager::Text.
 */
#include "data/localization/TranslatableText.h"

#include "data/localization/LabelText.h"
#include "data/localization/LocalizationManager.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Text.h"

namespace pg {
namespace {

// The label set on the template wins over the one on the component's own object; null when there
// is neither.
ui::Text* LabelOf(const Component& component, ui::Text* label) {
    return label ? label : component.Object().GetComponent<ui::Text>();
}

Task<> WaitForLocalization() {
    co_await WaitUntil([] { return LocalizationManager::Instance() != nullptr; });
}

std::string TranslateKey(std::string_view key, bool upper) {
    std::string text = LocalizationManager::Text(key);
    return upper ? text::ToUpper(text) : text;
}

} // namespace

void TranslatableText::Start() {
    if (!m_autoTranslate) return;
    if (ui::Text* label = LabelOf(*this, m_text)) StartRoutine(life_, Translate(label));
}

Task<> TranslatableText::Translate(ui::Text* label) {
    // Hidden while waiting, so the raw key is not seen on screen.
    label->SetEnabled(false);
    co_await WaitForLocalization();
    // The key is read after the wait and then overwritten, so a second run would look up the
    // translation as a key.
    if (!label->Content.empty()) label->Content = TranslateKey(label->Content, m_forceUpper);
    label->SetEnabled(true);
    translated_ = true;
}

void TranslatableTextMulti::Start() {
    ui::Text* label = LabelOf(*this, m_text);
    if (!label) {
        SetEnabled(false);
        return;
    }
    if (m_autoTranslate) StartRoutine(life_, Translate(label));
}

Task<> TranslatableTextMulti::Translate(ui::Text* label) {
    label->SetEnabled(false);
    co_await WaitForLocalization();
    // Without a key the label keeps its own text and is still shown.
    if (!m_key.empty()) label->Content = TranslateKey(m_key, m_forceUpper);
    label->SetEnabled(true);
    translated_ = true;
}

void CompositTranslatableText::Start() {
    if (!m_autoTranslate) return;
    ui::Text* label = LabelOf(*this, m_text);
    if (!label) return;
    std::vector<std::string> texts;
    texts.reserve(m_list.size());
    for (const std::string& key : m_list) texts.push_back(LocalizationManager::Text(key));
    std::string text = text::FormatPlaceholders(m_format, texts);
    // Upper case comes after the filling, so the format's own letters change too.
    label->Content = forceUpper ? text::ToUpper(text) : text;
    label->SetEnabled(true);
}

} // namespace pg
