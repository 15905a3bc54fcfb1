/*
 * Checks that the chosen skin reaches the UI elements and that the skin records are complete. The
 * fixture installs two small records and the skin preference globally; an element takes its value
 * from the current skin when it is bound and follows each later change of the preference. Lookups
 * go from an element type to a field name and from there into the maps of the record, with a
 * fallback when there is no such field. The last two cases skip the fixture and load the shipped
 * records from the source tree.
 */
#include "engine/scene/TestWorld.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "services/skins/SkinArt.h"
#include "services/skins/SkinElements.h"

#include <gtest/gtest.h>

using namespace pg;

namespace {

// Two small records: only the fields the cases need.
SkinsInfo Records() {
    SkinInfo blue;
    blue.Type = SkinType::blue;
    blue.Colors = {{"MenuTitleColor", {0, 0, 1, 1}}, {"WinWindowBackgroundColorTop", {0, 0, 0.5f, 1}},
                   {"WinWindowBackgroundColorBottom", {1, 1, 1, 1}}};
    blue.Flags = {{"ColorCellMaskEnabled", true}};
    blue.Vectors = {{"SettingsIconSize", {72, 72}}, {"MenuTabbarOffsets", {0, 0}}};
    blue.Sprites = {{"BackButtonSprite", "blue_back"}};
    // Wood starts as a copy, so whatever is not overwritten keeps the blue value, such as the
    // white bottom colour of the window. Colours and flags are changed key by key, while vectors
    // and sprites are replaced as whole maps.
    SkinInfo wood = blue;
    wood.Type = SkinType::wood;
    wood.Colors["MenuTitleColor"] = {0.5f, 0.3f, 0.1f, 1};
    wood.Colors["WinWindowBackgroundColorTop"] = {0.9f, 0.8f, 0.6f, 1};
    wood.Flags["ColorCellMaskEnabled"] = false;
    wood.Vectors = {{"SettingsIconSize", {80, 80}}, {"MenuTabbarOffsets", {4, -6}}};
    wood.Sprites = {{"BackButtonSprite", "wood_back"}};
    auto loader = [](const std::string& name) {
        auto sprite = std::make_shared<Sprite>();
        // The region is as wide as the name is long, so "wood_back" gives 9 without any picture
        // being loaded. Only that name gets a border, which the cases see as a sliced image.
        sprite->Region = {{0, 0}, {float(name.size()), 1}};
        if (name == "wood_back") sprite->Border = {2, 2, 2, 2};
        return sprite;
    };
    // Set on both records, since wood was copied before blue had a loader. It also has to come
    // before the list below, which takes copies of the two.
    blue.SpriteLoader = wood.SpriteLoader = loader;
    SkinsInfo info;
    info.Skins = {blue, wood};
    return info;
}

class Skins : public ::testing::Test {
protected:
    Skins() {
        SkinsInfo::Set(Records());
        SkinService::Install(&skin_);
    }
    // The service was given the address of skin_, so it is detached here, before the members are
    // destroyed. Clearing the records keeps them from showing up in later tests.
    ~Skins() override {
        SkinService::Install(nullptr);
        SkinsInfo::Set({});
    }
    std::unique_ptr<prefs::SqlitePreferenceStore> store_ = prefs::SqlitePreferenceStore::OpenInMemory();
    // The order of the members matters: skin_ is built on *store_ and so comes after it. world_ is
    // last and is destroyed first, so its elements go while the preference they follow still
    // exists.
    prefs::PrefsEnum<SkinType> skin_{*store_, "skin-ab-test", SkinType::blue};
    TestWorld world_;
};

TEST_F(Skins, SwitchingTheSkinRestylesEveryLiveElementAtOnceAndNewOnesStartInIt) {
    GameObject& o = world_.CreateUiObject("title");
    auto& image = o.AddComponent<ui::Image>();
    o.AddComponent<SkinChangeableColorElement>().Bind(ChangeableElementType::MenuTitle, &image);
    o.AddComponent<SkinChangeableSpriteElement>().Bind(ChangeableElementType::BackButton, &image);
    o.AddComponent<SkinChangeableSizeElement>().Bind(ChangeableElementType::SettingsIcon, o.Rect());
    GameObject& mask = world_.CreateUiObject("mask");
    mask.AddComponent<SkinChangeableEnabledElement>().Bind(ChangeableElementType::ColorCellMask, &mask);
    EXPECT_EQ(image.Tint, Color(0, 0, 1, 1));
    EXPECT_EQ(image.Type, ui::ImageType::Simple);
    EXPECT_TRUE(mask.ActiveSelf());

    // One Set is enough: the checks below run without a frame in between, so the elements are
    // restyled before Set returns.
    skin_.Set(SkinType::wood);
    EXPECT_EQ(image.Tint, Color(0.5f, 0.3f, 0.1f, 1));
    ASSERT_TRUE(image.Sprite);
    EXPECT_EQ(image.Sprite->Region.Width(), 9) << "the wood sprite";
    EXPECT_EQ(image.Type, ui::ImageType::Sliced) << "a sprite with borders is sliced";
    EXPECT_EQ(o.Rect()->SizeDelta(), Vec2(80, 80));
    EXPECT_FALSE(mask.ActiveSelf());

    GameObject& later = world_.CreateUiObject("later");
    auto& text = later.AddComponent<ui::Image>();
    later.AddComponent<SkinChangeableColorElement>().Bind(ChangeableElementType::MenuTitle, &text);
    EXPECT_EQ(text.Tint, Color(0.5f, 0.3f, 0.1f, 1));

    // A destroyed element no longer follows the preference.
    later.Destroy();
    // Gives the world a frame to finish the destruction before the preference changes again.
    world_.Frame();
    skin_.Set(SkinType::blue);
    EXPECT_EQ(image.Tint, Color(0, 0, 1, 1));
}

TEST_F(Skins, LookupsFallBackForFieldsAnElementTypeDoesNotHave) {
    const SkinInfo& blue = *SkinsInfo::Get()[SkinType::blue];
    EXPECT_TRUE(blue.GetEnabled(ChangeableElementType::MenuTitle)) << "a type without a flag is shown";
    // From here on the fallbacks are white for a colour, (0, 0) for a vector, null for a sprite
    // and white twice for a pair of colours. Callers have to expect the null sprite.
    EXPECT_EQ(blue.GetColor(ChangeableElementType::Background), colors::White);
    EXPECT_EQ(blue.GetVector2(ChangeableElementType::MenuTitle), Vec2(0, 0));
    EXPECT_EQ(blue.GetSprite(ChangeableElementType::MenuTitle), nullptr);
    auto none = blue.GetTwoColors(ChangeableElementType::MenuTitle);
    EXPECT_EQ(none.first, colors::White);
    EXPECT_EQ(none.second, colors::White);

    GameObject& o = world_.CreateUiObject("gradient");
    auto& gradient = o.AddComponent<VerticalGradient>();
    // Starts from black, so that white afterwards can only have been set by the element.
    gradient.SetColors(colors::Black, colors::Black);
    auto& element = o.AddComponent<SkinChangeableGradientElement>();
    element.Bind(ChangeableElementType::Background, &gradient);
    EXPECT_EQ(gradient.Top, colors::White) << "no colours for the type: white to white";
    // Binding the same element again moves it to the fields of the new type at once. Here both
    // colours come from the record, and the bottom one is white there too.
    element.Bind(ChangeableElementType::WinWindowBackGrad, &gradient);
    EXPECT_EQ(gradient.Top, Color(0, 0, 0.5f, 1));
    EXPECT_EQ(gradient.Bottom, colors::White);

    auto& offsets = o.AddComponent<SkinChangeableOffsetYPositionElement>();
    skin_.Set(SkinType::wood);
    // The vector of this type is a pair of vertical offsets and not a position: for wood, {4, -6}
    // puts its x into the lower offset's y and its y into the upper offset's y.
    offsets.Bind(ChangeableElementType::MenuTabBarBackground, o.Rect());
    EXPECT_FLOAT_EQ(o.Rect()->OffsetMin().y, 4);
    EXPECT_FLOAT_EQ(o.Rect()->OffsetMax().y, -6);
}

TEST_F(Skins, AMissingRecordFallsBackToTheDefaultSkin) {
    SkinsInfo onlyBlue = Records();
    // Wood is the second record, so this leaves only blue while the preference below still asks
    // for wood.
    onlyBlue.Skins.pop_back();
    SkinsInfo::Set(onlyBlue);
    skin_.Set(SkinType::wood);
    ASSERT_NE(SkinService::CurrentInfo(), nullptr);
    EXPECT_EQ(SkinService::CurrentInfo()->Type, SkinType::blue);
    // With no records at all there is no default skin to fall back on either, so the result is
    // null and a caller has to check for it.
    SkinsInfo::Set({});
    EXPECT_EQ(SkinService::CurrentInfo(), nullptr);
}

TEST(SkinsAsset, TheShippedRecordsHaveBothSkinsWithEveryColour) {
    // No sprite loader is passed, as this case looks only at colours, vectors and flags.
    SkinsInfo shipped = SkinsInfo::Load(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets/config/skins_info.json", nullptr);
    ASSERT_EQ(shipped.Skins.size(), 2u);
    EXPECT_EQ(shipped.Skins[0].Type, SkinType::blue);
    EXPECT_EQ(shipped.Skins[1].Type, SkinType::wood);
    // Walks the enum by number, the last value included, so a type added within that range is
    // checked without a change here.
    for (int t = 0; t <= int(LastChangeableElementType); ++t) {
        const SkinFields& f = FieldsOf(ChangeableElementType(t));
        for (const SkinInfo& skin : shipped.Skins) {
            // An empty field name means that the type has no such field, and the check passes. Any
            // other name must exist in both records; otherwise the lookup would quietly use its
            // fallback.
            EXPECT_TRUE(!*f.Color || skin.Colors.count(f.Color)) << f.Color;
            EXPECT_TRUE(!*f.Vector || skin.Vectors.count(f.Vector)) << f.Vector;
            EXPECT_TRUE(!*f.Flag || skin.Flags.count(f.Flag)) << f.Flag;
        }
    }
    EXPECT_NE(shipped.Skins[0].GetColor(ChangeableElementType::MenuTitle),
              shipped.Skins[1].GetColor(ChangeableElementType::MenuTitle));
}

TEST(SkinsAsset, EverySpriteOfBothSkinsIsDrawnAndTheSkinsDiffer) {
    SkinsInfo shipped = SkinsInfo::Load(std::filesystem::path(PIXELGEM_SOURCE_DIR) / "assets/config/skins_info.json",
                                        skinart::Sprite);
    ASSERT_EQ(shipped.Skins.size(), 2u);
    int differing = 0;
    for (int t = 0; t <= int(LastChangeableElementType); ++t) {
        const auto type = ChangeableElementType(t);
        if (!*FieldsOf(type).Sprite) continue;
        SpritePtr blue = shipped.Skins[0].GetSprite(type), wood = shipped.Skins[1].GetSprite(type);
        for (const SpritePtr& sprite : {blue, wood}) {
            // A missing sprite or texture ends the test here, because the lines that follow
            // dereference both.
            ASSERT_TRUE(sprite) << FieldsOf(type).Sprite;
            ASSERT_TRUE(sprite->Texture) << FieldsOf(type).Sprite;
            EXPECT_GT(sprite->Texture->Width(), 8) << FieldsOf(type).Sprite;
        }
        // Compares pointers and not pixels. A name is drawn once and kept, as the last check
        // shows, so the two sides are equal only when both skins share one sprite.
        differing += blue != wood ? 1 : 0;
    }
    EXPECT_GE(differing, 20) << "most sprites differ between the skins";
    // An unknown name gives null and not some substitute picture, so a misspelt name in the
    // records would be caught by the loop above.
    EXPECT_EQ(skinart::Sprite("wood/no_such_sprite"), nullptr);
    EXPECT_EQ(skinart::Sprite("blue/gear"), skinart::Sprite("blue/gear")) << "drawn once and kept";
}

} // namespace
