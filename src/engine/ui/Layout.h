#pragma once
// Layout groups place their active children (those with a RectTransform). They run before every
// draw and input pass, children's groups before their parents' (so content sizes are known),
// and again parents first (so children placed by a parent lay out their own children inside
// the new size). A group whose own size, children (which, their order, their visibility and
// their RectTransforms) and settings are as when it last ran is skipped, so a still or merely
// scrolling interface costs no layout. Call RunLayout to lay out at once after changing things.
#include "engine/scene/Component.h"
#include "base/Math.h"

#include <array>
#include <cstdint>

namespace pg {
class GameObject;
}

namespace pg::ui {

struct Padding {
    float Left = 0, Right = 0, Top = 0, Bottom = 0;
};

enum class Align { Start, Center, End }; // left/top, middle, right/bottom

class LayoutGroup : public Component {
public:
    Padding Pad;
    virtual void Apply() = 0;
    // Applies unless nothing it depends on changed since the last time; true when it applied.
    bool ApplyIfChanged();

protected:
    // The group's settings as numbers, to notice a change made by plain assignment.
    using Settings = std::array<float, 16>;
    virtual Settings CurrentSettings() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool applied_ = false;
    Vec2 appliedSize_{0, 0};
    std::uint64_t appliedStamp_ = 0;
    Settings appliedSettings_{};
};

// A row, left to right.
class HorizontalLayoutGroup : public LayoutGroup {
public:
    float Spacing = 0;
    Align RowAlign = Align::Start;    // where a short row sits horizontally
    Align ChildAlign = Align::Center; // where a child sits vertically
    bool ControlChildWidth = false;   // share the width out evenly (children keep theirs otherwise)
    bool ControlChildHeight = false;  // children take the inner height
    bool FitWidthToContent = false;   // the group's width becomes the row's

    void Apply() override;

protected:
    Settings CurrentSettings() const override;
};

// Cells of a fixed size in rows from the top-left corner.
class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 CellSize{100, 100};
    Vec2 Spacing{0, 0};
    int Columns = 0; // 0: as many as fit
    Align RowAlign = Align::Start;
    bool FitHeightToContent = false;

    int ColumnCount() const;
    void Apply() override;

protected:
    Settings CurrentSettings() const override;
};

void RunLayout(GameObject& root);

} // namespace pg::ui
