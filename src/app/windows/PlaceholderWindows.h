#pragma once
// Stand-ins for the menu until the real menu screen exists: a menu window with a title and a
// button that opens a sheet sliding up from the bottom; the back key closes the sheet.
#include "services/windows/WindowManager.h"

namespace pg::ui {
class Button;
}

namespace pg {

class PlaceholderMenuWindow : public MenuWindowBase {
public:
    PlaceholderMenuWindow() { Style = ActivateStyle::SetActive; }
    ui::Button* OpenButton = nullptr;
};

class PlaceholderSheetWindow : public BaseWindow {
public:
    static constexpr const char* TemplateName = "PlaceholderSheetWindow";
    PlaceholderSheetWindow() { Style = ActivateStyle::Bottom; }
    ui::Button* CloseButton = nullptr;
};

// Registers the menu ("library_window") and the sheet templates on the manager.
void RegisterPlaceholderWindows(WindowManager& manager);

} // namespace pg
