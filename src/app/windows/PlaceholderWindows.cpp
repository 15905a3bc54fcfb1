/*
 * Builds two simple windows in code and registers a factory for each on the window manager. The
 * menu's button asks the manager for the sheet by its template name, and the sheet's button closes
 * the sheet itself. Both are put together from the same two helpers, AddLabel and AddButton. The
 * click handlers keep references to the manager or the window, so these must live as long as the
 * buttons can be clicked.
 */
#include "app/windows/PlaceholderWindows.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace pg {

namespace {

// Fills the whole parent and centres the text in it, so the parent's rectangle decides where the
// label sits.
ui::Text& AddLabel(GameObject& parent, const std::string& name, const std::string& content, float size, Color tint) {
    GameObject& o = parent.GetWorld().CreateUiObject(name, &parent);
    o.Rect()->Stretch();
    auto& text = o.AddComponent<ui::Text>();
    text.Content = content;
    text.FontSize = size;
    text.Tint = tint;
    text.Horizontal = ui::HAlign::Center;
    text.Vertical = ui::VAlign::Middle;
    // The label covers its button completely; as a raycast target it would stand in the way of the
    // button's own image.
    text.RaycastTarget = false;
    return text;
}

// A coloured button of `size` canvas units, its centre `y` units above the parent's centre.
ui::Button& AddButton(GameObject& parent, const std::string& name, const std::string& label, Vec2 size, float y,
                      Color colour) {
    GameObject& o = parent.GetWorld().CreateUiObject(name, &parent);
    o.Rect()->SetSizeDelta(size);
    o.Rect()->SetAnchoredPosition({0, y});
    auto& image = o.AddComponent<ui::Image>();
    image.Tint = colour;
    auto& button = o.AddComponent<ui::Button>();
    button.TargetGraphic = &image;
    // The same colour as the image's tint, so the button's normal state matches what was first
    // drawn.
    button.NormalColor = colour;
    AddLabel(o, "label", label, 48, colors::White);
    return button;
}

// The component goes on the full-screen root, which also carries the background image. OpenButton
// is filled in here, after the component exists.
BaseWindow& MakeMenu(GameObject& parent, WindowManager& manager) {
    World& world = parent.GetWorld();
    GameObject& root = world.CreateUiObject("library_window", &parent);
    root.Rect()->Stretch();
    root.AddComponent<ui::Image>().Tint = Color(0.97f, 0.95f, 0.90f, 1);
    GameObject& title = world.CreateUiObject("title", &root);
    title.Rect()->SetAnchors({0, 1}, {1, 1});
    title.Rect()->SetPivot({0.5f, 1});
    // With anchors at both top corners the width is relative: -80 leaves 40 units free on each
    // side. The pivot on the upper edge puts the strip from 200 to 440 units below the top.
    title.Rect()->SetSizeDelta({-80, 240});
    title.Rect()->SetAnchoredPosition({0, -200});
    AddLabel(title, "text", "pixelgem", 120, Color(0.30f, 0.16f, 0.45f, 1));
    auto& window = root.AddComponent<PlaceholderMenuWindow>();
    window.OpenButton = &AddButton(root, "open_button", "Open", {560, 160}, 0, Color(0.85f, 0.29f, 0.47f, 1));
    window.OpenButton->OnClick.Add([&manager] { manager.OpenWindowByType(PlaceholderSheetWindow::TemplateName); });
    return window;
}

// The root is a full-screen shade and the visible sheet is its child "content", so the two can be
// handled separately.
BaseWindow& MakeSheet(GameObject& parent) {
    World& world = parent.GetWorld();
    GameObject& root = world.CreateUiObject(PlaceholderSheetWindow::TemplateName, &parent);
    root.Rect()->Stretch();
    // Dims what is behind and takes its touches.
    root.AddComponent<ui::Image>().Tint = Color(0, 0, 0, 0.35f);
    GameObject& content = world.CreateUiObject("content", &root);
    content.Rect()->SetAnchors({0, 0}, {1, 0});
    content.Rect()->SetPivot({0.5f, 0});
    // Anchored along the bottom edge: as wide as the root and 760 units high.
    content.Rect()->SetSizeDelta({0, 760});
    content.AddComponent<ui::Image>().Tint = Color(0.22f, 0.55f, 0.62f, 1);
    GameObject& heading = world.CreateUiObject("heading", &content);
    heading.Rect()->SetAnchors({0, 1}, {1, 1});
    heading.Rect()->SetPivot({0.5f, 1});
    heading.Rect()->SetSizeDelta({0, 200});
    heading.Rect()->SetAnchoredPosition({0, -40});
    AddLabel(heading, "text", "A second window", 64, colors::White);
    auto& window = root.AddComponent<PlaceholderSheetWindow>();
    // Points at the panel and not at the root, which holds the shade as well.
    window.Content = &content;
    // The centre is 80 below the panel's middle, that is 300 above its lower edge, so the button
    // spans 230 to 370.
    window.CloseButton = &AddButton(content, "close_button", "Close", {440, 140}, -80, Color(0.13f, 0.33f, 0.38f, 1));
    window.CloseButton->OnClick.Add([&window] { window.CloseMe(); });
    return window;
}

} // namespace

// The sheet is registered under the same constant that the menu's button passes to
// OpenWindowByType; the two must stay equal for the lookup to find it. The menu factory keeps the
// manager by reference because its button needs it later.
void RegisterPlaceholderWindows(WindowManager& manager) {
    manager.RegisterTemplate(WindowManager::Templates::Menu,
                             [&manager](GameObject& parent) -> BaseWindow& { return MakeMenu(parent, manager); });
    manager.RegisterTemplate(PlaceholderSheetWindow::TemplateName,
                             [](GameObject& parent) -> BaseWindow& { return MakeSheet(parent); });
}

} // namespace pg
