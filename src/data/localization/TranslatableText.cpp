/*
 * Hides a label until a LocalizationManager exists, then swaps its key for the translation and
 * shows it. Start picks the label and hands over a function that yields the key; the routine
 * behind TranslateWhenReady waits, calls that function and writes the text.
 */
#include "data/localization/TranslatableText.h"

#include "data/localization/LabelText.h"
#include "data/localization/LocalizationManager.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routines.h"
#include "engine/ui/Text.h"

namespace pg {
namespace {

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

void WaitingLabel::TranslateWhenReady(ui::Text* label, std::function<std::string()> key) {
    StartRoutine(life_, Translate(label, std::move(key)));
}

Task<> WaitingLabel::Translate(ui::Text* label, std::function<std::string()> key) {
    label->SetEnabled(false);
    co_await WaitForLocalization();
    if (std::string text = key(); !text.empty()) label->Content = TranslateKey(text, m_forceUpper);
    label->SetEnabled(true);
    // Also reached with an empty key, where Content was left alone.
    translated_ = true;
}

void TranslatableText::Start() {
    if (!m_autoTranslate) return;
    // Content is the key only until the translation overwrites it; running this a second time
    // would look up the translated text as a key.
    if (ui::Text* label = LabelOf(*this, m_text)) TranslateWhenReady(label, [label] { return label->Content; });
}

} // namespace pg
