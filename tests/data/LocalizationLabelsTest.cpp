// The label components in a running world: waiting for the localisation, keys, formats, upper
// case.
#include "data/localization/LabelText.h"
#include "data/localization/LocalizationManager.h"
#include "data/localization/TranslatableText.h"
#include "engine/scene/TestWorld.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace pg {
namespace {

// Holds a world to run label components in, and a table that tests install when they choose, so
// that labels can exist before the localisation does.
class LocalizationLabels : public ::testing::Test {
protected:
    // The manager is shared by the whole process. Left in place, it would translate labels in a
    // later test that expects none yet.
    void TearDown() override { LocalizationManager::DestroyInstance(); }
    void Localize(std::string_view locale = "de-DE") {
        auto table = std::make_shared<LockitInfo>();
        ASSERT_TRUE(table->Parse(R"({"localization":{
            "en":{"daily_tab":"Daily","month_3":"March","gratz":"Well done!"},
            "de":{"daily_tab":"Täglich","month_3":"März","straße":"Straße"}}})"));
        LocalizationManager::Init(table, locale);
    }
    // The content doubles as the localisation key that TranslatableText looks up.
    ui::Text& Label(const char* content) {
        GameObject& object = world_.CreateUiObject("label");
        ui::Text& text = object.AddComponent<ui::Text>();
        text.Content = content;
        return text;
    }
    TestWorld world_;
};

TEST_F(LocalizationLabels, TranslatableTextHidesTheLabelUntilTheTableArrives) {
    ui::Text& label = Label("daily_tab");
    auto& component = label.Object().AddComponent<TranslatableText>();
    component.m_forceUpper = true;
    // No manager exists yet, so however many frames pass, the label stays hidden and still holds
    // its raw key.
    world_.Frames(3);
    EXPECT_FALSE(label.Enabled());
    EXPECT_EQ(label.Content, "daily_tab");
    Localize();
    // The device locale de-DE finds its text under "de", and m_forceUpper turns "Täglich" into
    // "TÄGLICH".
    world_.Frames(2);
    EXPECT_TRUE(label.Enabled());
    EXPECT_EQ(label.Content, "TÄGLICH");
    EXPECT_TRUE(component.Translated());
    // Labels keep their text when a newer table replaces the manager.
    LocalizationManager::Init(nullptr, "en");
    world_.Frames(2);
    EXPECT_EQ(label.Content, "TÄGLICH");
}

TEST_F(LocalizationLabels, EmptyOrUntranslatedLabelsAndTheAutoTranslateFlag) {
    Localize();
    ui::Text& empty = Label("");
    empty.Object().AddComponent<TranslatableText>();
    ui::Text& unknown = Label("no_such_key");
    unknown.Object().AddComponent<TranslatableText>();
    ui::Text& manual = Label("daily_tab");
    // The flag is cleared before the first frame runs, so the component has not yet translated
    // anything.
    manual.Object().AddComponent<TranslatableText>().m_autoTranslate = false;
    world_.Frames(2);
    EXPECT_EQ(empty.Content, "");
    // An empty label has no key to wait for and must not stay hidden.
    EXPECT_TRUE(empty.Enabled());
    EXPECT_EQ(unknown.Content, "no_such_key");
    EXPECT_EQ(manual.Content, "daily_tab");
}

TEST(LocalizationLabelText, UpperCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"straße", "STRASSE"}, {"ÉTÉ à Noël", "ÉTÉ À NOËL"}, {"ÿ", "Ÿ"},
        {"łódź ğüşiöç", "ŁÓDŹ ĞÜŞIÖÇ"}, {"привет ёж", "ПРИВЕТ ЁЖ"}, {"σοφός", "ΣΟΦΌΣ"},
        {"日本 42", "日本 42"}, {"bad\xff\xc3", "BAD\xff\xc3"},
    };
    // The text may grow, as ß becomes SS, and both σ and the final ς become Σ. Scripts without
    // case and bytes that are not valid UTF-8 pass through unchanged.
    for (const Case& c : cases) EXPECT_EQ(text::ToUpper(c.in), c.out) << c.in;
}

} // namespace
} // namespace pg
