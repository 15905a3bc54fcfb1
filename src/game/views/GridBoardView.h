#pragma once
// The cells of the board drawn by one GridRenderer: each cell's number colour, its number while
// it has a cell view (the open zone and its neighbours), the highlight of the selected number and
// the diamond of a filled cell. Only cells whose look changed are written each frame.
#include "engine/render/DigitAtlas.h"
#include "engine/render/GridRenderer.h"
#include "engine/Event.h"
#include "engine/scene/Component.h"

#include <functional>

namespace pg {

class GridManager;

class GridBoardView : public Component {
public:
    GridManager* grid = nullptr;
    // Opacity of the numbers of cells that are not highlighted (0..255).
    std::function<std::int32_t()> numberAlpha;

    GridRenderer* Renderer() const { return renderer_; }
    // Whether the drawn board is the grid as it is now (built for its size, no cell left to write).
    bool ShowsTheGrid() const;
    // The digits the board is numbered with (drawn in code, see GameArt).
    static const DigitAtlas& Digits();
    // The same digits with the palette symbols beside them (drawn the first time it is asked for).
    static const DigitAtlas& SymbolDigits();

protected:
    void Awake() override;
    void LateUpdate(float dt) override;

private:
    void WriteCell(int x, int y);
    void Rebuild();
    void ShowDiamonds(bool detailed);

    GridRenderer* renderer_ = nullptr;
    bool symbols_ = false;
    bool detailed_ = true;
    std::uint64_t seenReset_ = 0;
    std::uint64_t resets_ = 0;
    Connection resetLink_;
};

} // namespace pg
