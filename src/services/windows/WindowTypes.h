#pragma once
// The vocabulary of the window stack.
#include <cstdint>

namespace pg {

enum class WindowState : std::int32_t { Inactive = 0, Active = 1 };

// How a window shows and hides: sliding up from the bottom, sliding in from the right, by the
// window's own routines, or simply switched on and off.
enum class ActivateStyle : std::int32_t { Unknown = 0, Bottom = 1, Right = 2, Custom = 3, SetActive = 4 };

// What a window wants of the advertising banner while it is on top.
enum class BannerState : std::int32_t { Disabled = 0, Enabled = 1, Ignore = 2 };

// The tabs of the menu window (tabs exist for Library, MyWorks, Daily and Camera).
enum class MenuWindowTabType : std::int32_t {
    Library = 0,
    MyWorks = 1,
    Collection = 2,
    CollectionList = 3,
    CreateUserPicture = 4,
    Daily = 5,
    Camera = 6,
};
const char* MenuWindowTabTypeName(MenuWindowTabType tab);

// Where the player entered the current menu tab from; the menu reports it in its shown events.
// The game and win windows set it before they go back to the menu (`MenuPlacement() = Placement::game`).
enum class Placement : std::int32_t { start = 0, win = 1, game = 2, camera = 3, daily = 4, library = 5, myworks = 6 };
const char* PlacementName(Placement placement);
Placement& MenuPlacement();

// The bottom banner as the window stack drives it; the advertising manager implements it.
class BannerControl {
public:
    virtual ~BannerControl() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

} // namespace pg
