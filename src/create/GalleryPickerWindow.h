#pragma once
// The desktop gallery: thumbnails of the photos in the player's pictures folder; tapping one
// answers with its file. A photo can also be dropped on the window at any time.
#include "create/PhotoFlow.h"
#include "engine/time/Lifetime.h"
#include "services/windows/BaseWindow.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pg {
namespace ui {
class Button;
class RawImage;
class Text;
} // namespace ui

class GalleryPickerWindow : public BaseWindow {
public:
    static constexpr const char* TemplateName = "GalleryPickerWindow";
    static constexpr int Columns = 3;
    static constexpr int MaxShown = 12;
    using Answer = std::function<void(std::optional<std::string>)>;

    GalleryPickerWindow() { Style = ActivateStyle::Bottom; }
    std::string GetName() const override { return TemplateName; }
    static GalleryPickerWindow& Create(GameObject& parent, PhotoFlowContext& context);

    // Lists `folder` (the pictures folder when empty) and waits for a choice.
    void Init(Answer answer, std::filesystem::path folder = {});
    void Choose(std::size_t index);
    void Cancel();
    const std::vector<std::filesystem::path>& Photos() const { return photos_; }
    bool BackButtonClick() override;

    PhotoFlowContext* Context = nullptr;
    std::vector<ui::Button*> cells;
    std::vector<ui::RawImage*> thumbnails;
    ui::Text* emptyText = nullptr;
    ui::Button* cancelButton = nullptr;

private:
    void Answer_(std::optional<std::string> path);

    Answer answer_;
    std::vector<std::filesystem::path> photos_;
    Lifetime loading_;
};

} // namespace pg
