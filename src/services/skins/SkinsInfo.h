#pragma once
// The two colour skins of the interface. Every element that differs between skins names itself by
// a ChangeableElementType; the current skin's record answers its sprite, colour, flag, vector or
// pair of gradient colours. The records are one asset, config/skins_info.json: for each skin its
// sprites (asset image names), colours ([r, g, b, a], 0..1), vectors ([x, y]) and flags by the
// field names below.
#include "engine/render/Texture.h"
#include "base/Math.h"
#include "services/SkinType.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pg {

enum class ChangeableElementType : std::int32_t {
    Background = 0, SettingsIcon = 1, MenuTitle = 2, MenuTitleBackground = 3, MenuTabBarBackground = 4,
    MenuTabMyWorksSwitcherBackground = 5, MenuTabMyWorksSwitcherNormalText = 6,
    MenuTabMyWorksSwitcherHighliqhtedForeground = 7, MenuTabBarHighlightedText = 8, MenuTabBarNormalText = 9,
    BackgroundTop = 10, BackButton = 11, GamePaletteBackground = 12, ColorCell = 13, ColorCellMask = 14,
    GameSettingsIcon = 15, WinWindowBackground = 16, WinWindowNextBlockBackground = 17, WinWindowTitle = 18,
    WinWindowNextImagesDescr = 19, MenuImageShadow = 20, WinWindowMoreButton = 21, WinWindowMoreButtonText = 22,
    WinWindowNextImage = 23, WinWindowNextImageBack = 24, WinWindowNextImageShadow = 25,
    MenuTabLibraryIconHighlighted = 26, MenuTabLibraryIconNormal = 27, MenuTabMyWorksIconHighlighted = 28,
    MenuTabMyWorksIconNormal = 29, MainGameSettingsIcon = 30, SettingTogColor = 31, WinWindowBackGrad = 32,
    MainGameTopPanel = 33, MainGameTopPanelShadow = 34, WinWindowMoreButtonTextPos = 35,
    WinWindowContinueArrowDisabled = 36, MenuTabUserCreateIconHighlighted = 37, MenuTabUserCreateIconNormal = 38,
    MenuTabDailyIconHighlighted = 39, MenuTabDailyIconNormal = 40, WinWindowContinueButtonText = 41,
    CloseButton = 42, GameBoard = 43, GameAccent = 44, GameToolIdle = 45, GameHighlight = 46,
};
constexpr ChangeableElementType LastChangeableElementType = ChangeableElementType::GameHighlight;

// The record's field each lookup reads for an element type (empty: the lookup's fallback).
struct SkinFields {
    const char* Sprite = "";
    const char* Color = "";
    const char* Flag = "";
    const char* Vector = "";
    const char* Top = "";
    const char* Bottom = "";
};
const SkinFields& FieldsOf(ChangeableElementType type);

struct SkinInfo {
    SkinType Type = SkinType::blue;
    std::map<std::string, std::string> Sprites; // field -> asset image name
    std::map<std::string, Color> Colors;
    std::map<std::string, Vec2> Vectors;
    std::map<std::string, bool> Flags;

    // Lookups with the fallbacks: sprite none, colour white, flag true, vector (0, 0), white/white.
    SpritePtr GetSprite(ChangeableElementType type) const;
    Color GetColor(ChangeableElementType type) const;
    bool GetEnabled(ChangeableElementType type) const;
    Vec2 GetVector2(ChangeableElementType type) const;
    std::pair<Color, Color> GetTwoColors(ChangeableElementType type) const;

    // How sprites are made from their asset names (set by SkinsInfo).
    std::function<SpritePtr(const std::string&)> SpriteLoader;
};

class SkinsInfo {
public:
    // Never assigned: the skin used when the asked one has no record.
    static constexpr SkinType DefaultSkinType = SkinType::blue;

    std::vector<SkinInfo> Skins;

    // The asset, loaded on first use and kept (an unreadable asset gives no records).
    static SkinsInfo& Get();
    // Replaces the kept asset (start-up with a sprite loader, tests).
    static void Set(SkinsInfo info);
    static SkinsInfo Load(const std::filesystem::path& file, std::function<SpritePtr(const std::string&)> loader);

    // The first record of that skin, else the default skin's, else none.
    const SkinInfo* operator[](SkinType type) const;
};

} // namespace pg
