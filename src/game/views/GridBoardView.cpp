#include "game/views/GridBoardView.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "game/art/GameArt.h"
#include "game/grid/GridManager.h"
#include "model/PaletteSymbols.h"

namespace pg {

namespace {

// The digits of GameArt's atlas: cells of `cell` pixels side by side along the bottom row.
DigitAtlas DigitsOf(TexturePtr texture, int cell) {
    DigitAtlas a;
    a.Texture = std::move(texture);
    DigitSize size;
    const float c = float(cell), k = c / 64.0f;
    size.PixelSize = c;
    // The strokes run from 11 to 53 (of 64) above the cell's bottom with their outline around.
    size.Ascent = (53 + 7.5f - 11) * k;
    size.Descent = (3.5f - 11) * k;
    for (int d = 0; d < 10; ++d) {
        DigitGlyph& g = size.Digits[std::size_t(d)];
        g.Region = Rect{{float(d) * c + 8 * k, 2 * k}, {float(d) * c + 56 * k, 62 * k}};
        g.Offset = {0, (2 - 11) * k};
        g.Advance = 40 * k;
    }
    a.Sizes.push_back(size);
    return a;
}

} // namespace

const DigitAtlas& GridBoardView::Digits() {
    static const DigitAtlas atlas = [] {
        const GameArt& art = GameArt::Get();
        return DigitsOf(art.Digits, art.DigitCell);
    }();
    return atlas;
}

const DigitAtlas& GridBoardView::SymbolDigits() {
    static const DigitAtlas atlas = [] {
        const GlyphArt& glyphs = GameArt::Glyphs();
        DigitAtlas a = DigitsOf(glyphs.Texture, glyphs.Cell);
        // The shape's ink is 48 + 2 × 3.3 of the cell's 64 pixels: the square drawn is the ink's.
        const float inset = float(glyphs.Cell) * (64 - 55) / 128.0f;
        auto ink = [inset](Rect r) { return Rect{r.Min + Vec2(inset), r.Max - Vec2(inset)}; };
        for (int g = 0; g < SymbolPipGlyph; ++g) a.Sizes[0].Symbols.push_back(ink(glyphs.SymbolRegion(g)));
        a.Sizes[0].Pip = ink(glyphs.SymbolRegion(SymbolPipGlyph));
        return a;
    }();
    return atlas;
}

void GridBoardView::Awake() {
    GameObject& board = GetWorld().CreateObject("board_cells", &Object());
    // Lay the renderer's XY plane on the board: its columns run towards −x, its rows towards +z.
    board.GetTransform().SetLocalEulerAngles({-90, 180, 0});
    renderer_ = &board.AddComponent<GridRenderer>();
    renderer_->Digits = &Digits();
    renderer_->Style.DiamondSize = 1.0f;
    renderer_->Style.SmallDiamondPixels = 30;
    ShowDiamonds(true);
    renderer_->Style.NumberHeight = 0.5f;
    renderer_->Style.MinNumberPixels = 6;
    renderer_->Style.HighlightNumberColor = Color(0.18f, 0.10f, 0.32f, 1);
}

void GridBoardView::ShowDiamonds(bool detailed) {
    // In a zone every diamond shows its own model, turn, size and shine; the overview shows the
    // plain gem, all alike.
    const GameArt& art = GameArt::Get();
    detailed_ = detailed;
    GridStyle& style = renderer_->Style;
    style.Diamond = detailed ? art.Diamonds : art.DiamondFlat;
    style.SmallDiamond = detailed ? art.DiamondsSmall : art.DiamondFlat;
    style.Glint = detailed ? art.DiamondGlints : nullptr;
    style.GlintArea = GameArt::GlintArea;
    if (detailed) {
        style.DiamondLooks = art.DiamondLooks;
        style.GlintLooks = art.DiamondGlintLooks;
    } else {
        style.DiamondLooks.clear();
        style.GlintLooks.clear();
    }
}

void GridBoardView::Rebuild() {
    const float s = grid->spacing;
    renderer_->Style.CellSize = s;
    renderer_->Resize(grid->Width(), grid->Height());
    const Vec3 g = grid->GetPosition(0, 0) - Vec3(0, 0.08f, 0);
    // Half a cell back against both directions, columns running to −x and rows to +z: from the
    // position of cell (0, 0) to the board's outer corner.
    renderer_->Object().GetTransform().SetPosition(g + Vec3(s / 2, 0, -s / 2));
    for (int x = 0; x < grid->Width(); ++x)
        for (int y = 0; y < grid->Height(); ++y) WriteCell(x, y);
    grid->DirtyCells().clear();
}

void GridBoardView::WriteCell(int x, int y) {
    const ImageViewInfo* model = grid->Model();
    if (!model) return;
    GridCell cell;
    const ColorItemInfo* e = const_cast<ImageViewInfo*>(model)->FindColorItem(model->Cell(x, y).Color);
    cell.Background = e ? ToColor(e->NumberColor) : colors::White;
    const Node* node = grid->ExistingNode(x, y);
    cell.Number = node && node->DigitsShown && !node->isComplete ? node->Number : 0;
    if (symbols_ && cell.Number > 0) {
        const PaletteSymbol symbol = SymbolOf(cell.Number);
        cell.Symbol = std::int16_t(GlyphIndex(symbol));
        cell.SymbolPips = std::int16_t(std::min(symbol.Tier, 9));
    }
    cell.Highlighted = node && node->HighlightShown;
    const CellDiamond& d = grid->Diamond(x, y);
    cell.HasDiamond = d.Placed;
    cell.DiamondColor = ToColor(d.Color);
    cell.DiamondLook = std::uint16_t(GameArt::DiamondLook(d.Model, d.Yaw, d.Smoothness));
    cell.DiamondScale = d.Scale;
    renderer_->SetCell(x, y, cell);
}

bool GridBoardView::ShowsTheGrid() const {
    return grid && renderer_ && resetLink_.Connected() && resets_ == seenReset_ && renderer_->Width() == grid->Width() &&
           renderer_->Height() == grid->Height() && grid->DirtyCells().empty();
}

void GridBoardView::LateUpdate(float) {
    if (!grid || !renderer_) return;
    if (!resetLink_.Connected()) resetLink_ = grid->OnReset.Add([this] { ++resets_; });
    if (grid->DetailedDiamonds() != detailed_) ShowDiamonds(grid->DetailedDiamonds());
    // The setting switched: another atlas, and every cell written again with or without symbols.
    if (const bool symbols = grid->SymbolsShown(); symbols != symbols_) {
        symbols_ = symbols;
        renderer_->Digits = symbols ? &SymbolDigits() : &Digits();
        ++resets_;
    }
    if (resets_ != seenReset_ || renderer_->Width() != grid->Width() || renderer_->Height() != grid->Height()) {
        seenReset_ = resets_;
        Rebuild();
        return;
    }
    auto& dirty = grid->DirtyCells();
    for (auto [x, y] : dirty) WriteCell(x, y);
    dirty.clear();
    const float alpha = numberAlpha ? float(numberAlpha()) / 255.0f : 1.0f;
    const Color numbers(0.30f, 0.24f, 0.42f, std::clamp(alpha, 0.0f, 1.0f));
    if (renderer_->Style.NumberColor != numbers) renderer_->Style.NumberColor = numbers;

    // The selected number's cells pulse from their number's colour to the highlight colour and
    // back, the wash growing stronger towards the highlight colour.
    const ColorF wash = grid->HighlightColor();
    const Color highlight(wash.R, wash.G, wash.B, 0.45f + 0.45f * grid->HighlightPulse());
    if (renderer_->Style.HighlightColor != highlight) renderer_->Style.HighlightColor = highlight;
}

} // namespace pg
