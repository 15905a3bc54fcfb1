#pragma once
// Layout groups place their active children (those with a RectTransform). They run before every
// draw and input pass, children's groups before their parents' (so content sizes are known),
// and again parents first (so children placed by a parent lay out their own children inside
// the new size). Call RunLayout to lay out at once after changing things.
#include "engine/scene/Component.h"
#include "engine/scene/Math.h"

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

protected:
    void OnEnable() override;
    void OnDisable() override;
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
};

void RunLayout(GameObject& root);

} // namespace pg::ui
