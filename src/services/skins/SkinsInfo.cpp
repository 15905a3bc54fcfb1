/*
 * Answers what an interface element looks like in a skin, in two steps: the element type gives
 * field names through one fixed table, and the skin's record gives the values stored under those
 * names. Load turns the JSON asset into records, sorting fields by the shape of their values, and
 * attaches the sprite loader. One process-wide object holds the records: Get loads it on first use
 * and Set replaces it. A missing row, field or value ends in a fallback, not an error.
 */
#include "services/skins/SkinsInfo.h"

#include "services/skins/SkinArt.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

#include <array>

namespace pg {
namespace {

using T = ChangeableElementType;

// The table of element types and the fields each lookup returns.
const std::map<T, SkinFields>& Table() {
    // Each row fills SkinFields by position: sprite, colour, flag, vector, top, bottom. An empty
    // string holds the place of a lookup the type does not use, so MenuTitle's {"",
    // "MenuTitleColor"} has only a colour; fields left off the end are empty too. Use "" and not
    // null, because Find reads the first character.
    static const std::map<T, SkinFields> table{
        {T::Background, {"BackgroundSprite"}},
        {T::SettingsIcon, {"SettingsIconSprite", "MenuSettingsIconColor", "", "SettingsIconSize"}},
        {T::MenuTitle, {"", "MenuTitleColor"}},
        {T::MenuTitleBackground, {"", "", "", "", "MenuTitleBackgroundColorTop", "MenuTitleBackgroundColorBottom"}},
        {T::MenuTabBarBackground, {"MenuTabbarBackgroundSprite", "MenuTabbarBackgroundColor", "", "MenuTabbarOffsets"}},
        {T::MenuTabMyWorksSwitcherBackground, {"MenuTabMyWorksSwitcherBackgroundSprite"}},
        {T::MenuTabMyWorksSwitcherNormalText, {"", "MenuTabMyWorksSwitcherNormalTextColor"}},
        {T::MenuTabMyWorksSwitcherHighliqhtedForeground, {"MenuTabMyWorksSwitcherHighliqhtForegroundSprite"}},
        {T::MenuTabBarHighlightedText, {"", "MenuTabbarHighlightedTextColor"}},
        {T::MenuTabBarNormalText, {"", "MenuTabbarNormalTextColor"}},
        {T::BackgroundTop, {"BackgroundTopSprite", "", "BackgroundTopSpriteEnabled"}},
        {T::BackButton, {"BackButtonSprite", "BackButtonColor", "", "BackButtonSize"}},
        {T::GamePaletteBackground, {"", "GamePaletteBackgroundColor"}},
        {T::ColorCell, {"ColorCellSprite"}},
        {T::ColorCellMask, {"", "", "ColorCellMaskEnabled"}},
        {T::GameSettingsIcon, {"", "GameSettingsIconColor"}},
        {T::WinWindowBackground, {"WinWindowBackgroundSprite", "WinWindowBackgroundColor"}},
        {T::WinWindowNextBlockBackground, {"", "WinWindowNextBlockBackgroundColor"}},
        {T::WinWindowTitle, {"", "WinWindowTitleColor"}},
        {T::WinWindowNextImagesDescr, {"", "WinWindowNextImagesDescrColor"}},
        {T::MenuImageShadow, {"MenuImageShadowSprite", "MenuImageShadowColor"}},
        {T::WinWindowMoreButton,
         {"WinWindowMoreButtonSprite", "", "", "WinWindowMoreButtonPos", "WinWindowMoreButtonColorTop",
          "WinWindowMoreButtonColorBottom"}},
        {T::WinWindowMoreButtonText, {"", "WinWindowMoreButtonTextColor", "", "WinWindowMoreButtonSize"}},
        {T::WinWindowNextImage, {"", "", "", "WinWindowNextImageSize"}},
        {T::WinWindowNextImageBack, {"", "WinWindowMoreButtonColorTop", "WinWindowNextImageBackEnabled"}},
        {T::WinWindowNextImageShadow, {"", "", "WinWindowNextImageShadowEnabled"}},
        {T::MenuTabLibraryIconHighlighted, {"MenuTabLibraryIconHighlightedSprite"}},
        {T::MenuTabLibraryIconNormal, {"MenuTabLibraryIconNormalSprite"}},
        {T::MenuTabMyWorksIconHighlighted, {"MenuTabMyWorksIconHighlightedSprite"}},
        {T::MenuTabMyWorksIconNormal, {"MenuTabMyWorksIconNormalSprite"}},
        {T::MainGameSettingsIcon, {"MainGameSettingsIconSprite"}},
        {T::SettingTogColor, {"", "SettingSwitcherColor"}},
        {T::WinWindowBackGrad, {"", "", "", "", "WinWindowBackgroundColorTop", "WinWindowBackgroundColorBottom"}},
        {T::MainGameTopPanel, {"MainGameTopPanelIconSprite", "MainGameTopPanelColor"}},
        {T::MainGameTopPanelShadow, {"", "MainGameTopPanelShadowColor"}},
        {T::WinWindowMoreButtonTextPos, {"", "", "", "WinWindowMoreButtonTextPos"}},
        {T::WinWindowContinueArrowDisabled, {"", "", "WinWindowContinueArrowEnabled"}},
        {T::MenuTabUserCreateIconHighlighted, {"MenuTabUserCreatedIconHighlightedSprite"}},
        {T::MenuTabUserCreateIconNormal, {"MenuTabUserCreatedIconNormalSprite"}},
        {T::MenuTabDailyIconHighlighted, {"MenuTabDailyIconHighlightedSprite"}},
        {T::MenuTabDailyIconNormal, {"MenuTabDailyIconNormalSprite"}},
        {T::WinWindowContinueButtonText, {"", "WinWindowContinueButtonTextColor"}},
        {T::CloseButton, {"CloseButtonSprite"}},
        // The painting screen: what lies behind the board, the tools' and zoom button's colour,
        // an unchosen tool's button, and the colour lit cells pulse towards.
        {T::GameBoard, {"", "GameBoardColor"}},
        {T::GameAccent, {"", "GameAccentColor"}},
        {T::GameToolIdle, {"", "GameToolIdleColor"}},
        {T::GameHighlight, {"", "GameHighlightColor"}},
    };
    return table;
}

// An empty field name and a name the record lacks both give nullopt, so each lookup can put its
// own fallback behind it.
template <class V>
std::optional<V> Find(const std::map<std::string, V>& values, const char* field) {
    if (!*field) return std::nullopt;
    auto it = values.find(field);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

SkinsInfo& Kept() {
    static SkinsInfo info = SkinsInfo::Load(paths::AssetsFolder() / "config" / "skins_info.json", skinart::Sprite);
    return info;
}

} // namespace

const SkinFields& FieldsOf(ChangeableElementType type) {
    // Static because a reference to it is returned for a type without a row; all its names are
    // empty, so such a type gets the fallback from every lookup.
    static const SkinFields none;
    auto it = Table().find(type);
    return it == Table().end() ? none : it->second;
}

SpritePtr SkinInfo::GetSprite(ChangeableElementType type) const {
    // The loader is asked on every call and nothing is cached here; a record built without a
    // loader gives no sprite.
    auto name = Find(Sprites, FieldsOf(type).Sprite);
    if (!name || !SpriteLoader) return nullptr;
    return SpriteLoader(*name);
}

Color SkinInfo::GetColor(ChangeableElementType type) const {
    return Find(Colors, FieldsOf(type).Color).value_or(colors::White);
}

bool SkinInfo::GetEnabled(ChangeableElementType type) const { return Find(Flags, FieldsOf(type).Flag).value_or(true); }

Vec2 SkinInfo::GetVector2(ChangeableElementType type) const {
    return Find(Vectors, FieldsOf(type).Vector).value_or(Vec2{0, 0});
}

std::pair<Color, Color> SkinInfo::GetTwoColors(ChangeableElementType type) const {
    const SkinFields& f = FieldsOf(type);
    // A type without a top field gets white twice, and its bottom field is not looked at.
    // Otherwise each end falls back alone: a record with only the top colour gives that colour
    // over white.
    if (!*f.Top) return {colors::White, colors::White};
    return {Find(Colors, f.Top).value_or(colors::White), Find(Colors, f.Bottom).value_or(colors::White)};
}

SkinsInfo& SkinsInfo::Get() { return Kept(); }

// Assigns into the kept object, so a reference from Get stays valid and sees the new records, but
// a SkinInfo pointer taken earlier must be looked up again.
void SkinsInfo::Set(SkinsInfo info) { Kept() = std::move(info); }

const SkinInfo* SkinsInfo::operator[](SkinType type) const {
    // With only a wood record, asking for blue finds nothing in either pass and gives null. The
    // pointer leads into Skins, so adding or removing records can invalidate it.
    for (const auto& s : Skins)
        if (s.Type == type) return &s;
    for (const auto& s : Skins)
        if (s.Type == DefaultSkinType) return &s;
    return nullptr;
}

SkinsInfo SkinsInfo::Load(const std::filesystem::path& file, std::function<SpritePtr(const std::string&)> loader) {
    SkinsInfo info;
    auto text = files::ReadText(file, 1u << 20);
    if (!text) {
        Log::Warning("[skins] no skin records: " + text.Message());
        return info;
    }
    // The false turns parse exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails the next test.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("Skins") || !doc["Skins"].is_array()) {
        Log::Warning("[skins] the skin records are not {\"Skins\": [...]}");
        return info;
    }
    // A component that is not a number counts as 0, so [1, "x", 0, 1] is kept as plain red.
    auto number = [](const nlohmann::json& v) { return v.is_number() ? v.get<float>() : 0.0f; };
    for (const auto& s : doc["Skins"]) {
        if (!s.is_object()) continue;
        SkinInfo skin;
        std::string type = s.value("SkinType", "blue");
        // Both spellings select wood; other text, or no SkinType at all, gives blue.
        skin.Type = type == "wood" || type == "1" ? SkinType::wood : SkinType::blue;
        // The JSON shape picks the map: four elements make a colour, two a vector, and arrays of
        // other lengths are dropped. Strings need the Sprite ending, which keeps SkinType itself
        // out of Sprites.
        for (const auto& [field, value] : s.items()) {
            if (value.is_string() && field.ends_with("Sprite")) skin.Sprites[field] = value.get<std::string>();
            else if (value.is_boolean()) skin.Flags[field] = value.get<bool>();
            else if (value.is_array() && value.size() == 4)
                skin.Colors[field] = {number(value[0]), number(value[1]), number(value[2]), number(value[3])};
            else if (value.is_array() && value.size() == 2) skin.Vectors[field] = {number(value[0]), number(value[1])};
        }
        skin.SpriteLoader = loader;
        info.Skins.push_back(std::move(skin));
    }
    return info;
}

} // namespace pg
