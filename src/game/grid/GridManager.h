#pragma once
// The picture on the playing surface: two flat images the size of the cell grid (every cell in
// its number's background colour, and a light grey picture shown in the overview), the pooled
// cell views of the open zone and its neighbours (number, highlight, filled state), the diamonds
// laid on filled cells, the highlight of the selected number and the glow and placement effects.
//
// Cell (x, y) sits at the surface point (grid x − spacing × x, grid y + 0.08, grid z + spacing × y):
// rows along world z (a higher row has a larger z) and columns along −x, because our world is
// right-handed: a camera above the board with +z up on screen has +x on its left, so columns run
// towards −x to read left to right. The views draw from the state kept here; nothing here draws.
#include "engine/Event.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "base/Math.h"
#include "engine/tween/Tween.h"
#include "model/ImageViewInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace pg {

class PenManager;

// One cell view.
struct Node {
    int X = 0, Y = 0;
    // Highlighted as part of the selected number: only such cells take a diamond.
    bool IsSelected = false;
    bool isComplete = false;
    std::int32_t Number = 0;
    // Opacity of the digits while not highlighted (0..255).
    std::int32_t alpha = 100;
    bool Active = false;      // in use
    bool DigitsShown = false; // the digits' holder
    bool HighlightShown = false;
    float DigitAlpha = 0;     // 0..1, what the digits are drawn with

    void Initialize(std::int32_t number, std::int32_t numberAlpha);
    void SetComplete(bool complete);
    void SelectNode(bool select);
    void ActivateView(bool show) { DigitsShown = show; }
    void ResetNode();
    void AnimateSelect();
    void AnimateSelectOff();
};

// A diamond lying on a filled cell.
struct CellDiamond {
    bool Placed = false;
    std::int32_t Model = 0;
    ColorF Color;
    float Yaw = 0;   // degrees
    float Scale = 1;
    float Smoothness = 0.5f; // of its colour's material: a smoother one shines more
    double PlacedAt = -1; // world time of a placement by the pen (none for laid-out diamonds)
};

struct GridEffect {
    enum class Kind { Put, Glow, Hint } Type = Kind::Put;
    Vec3 Position{0, 0, 0};
    ColorF Color;
    double Start = 0;    // world time
    double Duration = 0.6;
};

class GridManager : public Component, public ICellViews {
public:
    static constexpr int InitialPool = 100;
    static constexpr int PoolStep = 10;

    float spacing = 1;
    // World x per column step: columns run towards −x (see above).
    static constexpr float ColumnDirection = -1;
    ColorF SelectNumberColor{1, 1, 1, 1};
    // The opacity of the digits of cells that are not highlighted (remote color_numbers); 255 when unset.
    std::function<std::int32_t()> numberAlpha;
    // Whether each number's symbol is drawn beside it (the player's setting); none: never.
    std::function<bool()> symbolsShown;
    bool SymbolsShown() const { return symbolsShown && symbolsShown(); }

    void Initialize(ImageViewInfo& imageInfo, PenManager& pen);

    // Pool.
    void CreatePool();
    void ResizePool();
    Node* SpawnNode();
    void DespawnNode(Node& node);
    void DespawnPool();
    std::size_t PoolSize() const { return all_.size(); }
    std::size_t EnabledCount() const { return enabled_.size(); }
    std::size_t DisabledCount() const { return disabled_.size(); }

    Node* GetNode(int i, int j);
    Node* ExistingNode(int i, int j) const;
    Vec3 GetPosition(int i, int j) const;
    // The board rectangle (x, z) covering the cells [x0, x1) × [y0, y1), edges included.
    SurfaceRect CellsRect(int x0, int x1, int y0, int y1) const;
    void InitializePage(PageArea& area, PageInfo& page);
    void ActivateNodesByPage(PageArea& area, PageInfo& page);
    void ShowClosestPages(PageArea& area, PageInfo& page);
    // The laid-out page's cell views by number (only its own cells can be highlighted).
    const std::map<std::int32_t, std::vector<Node*>>& ColorGroups() const { return colorGroups_; }
    const std::vector<Node*>& ColorGroup(std::int32_t number) const;
    std::int32_t ColorGroupsPage() const { return colorGroupsPage_; }

    // The cell under a surface point, and the highlighted view there (none outside the picture).
    std::pair<int, int> GetIndexNode(Vec3 pos) const;
    // A surface point in cell units: cell (i, j) is centred on (i, j).
    Vec2 CellSpace(Vec3 pos) const;
    Node* CheckNode(Vec3 pos) const { return CheckNodeOffset(pos, 0, 0); }
    Node* CheckNodeOffset(Vec3 pos, int dx, int dy) const;

    void SelectGroup(bool isSelect, const std::vector<Node*>& nodes, ColorF color, ColorF fromColor);
    void PlayGlowVFXGroup(const std::vector<Node*>& nodes, ColorF color);
    void PlayPutEffect(Vec3 position, ColorF color);
    // Two glows on one cell, the first as the pen arrives over it (a hint).
    void PlayHintPulse(int x, int y, ColorF color);
    void ShowOrigin(bool origin, float time);
    // Placed diamonds in their detailed look (a zone) or their simple look (the overview).
    void ShowDetailedDiamonds(bool detailed) { detailedDiamonds_ = detailed; ++version_; }
    bool DetailedDiamonds() const { return detailedDiamonds_; }

    // Diamonds.
    void LayDiamond(int x, int y, const ColorItemInfo& entry, float yaw, float scale, float smoothness, bool byPen);
    const CellDiamond& Diamond(int x, int y) const { return diamonds_[Index(x, y)]; }
    // Takes the diamond off a cell (a placement taken back).
    void RemoveDiamond(int x, int y);
    void ClearDiamonds();

    // ICellViews for the next-number rule.
    std::optional<CellViewState> GetCellView(int x, int y) const override;

    // What the views draw.
    int Width() const { return width_; }
    int Height() const { return height_; }
    const TexturePtr& BackgroundTexture() const { return background_; }
    const TexturePtr& OriginTexture() const { return origin_; }
    float OriginAlpha() const { return originAlpha_; }
    ColorF HighlightColor() const { return highlight_; }
    // How far the pulse has gone from the number's colour to SelectNumberColor (0..1).
    float HighlightPulse() const { return highlightPulse_; }
    const std::vector<GridEffect>& Effects() const { return effects_; }
    const ImageViewInfo* Model() const { return imageInfo_; }
    const std::unordered_set<Node*>& EnabledNodes() const { return enabled_; }
    // Bumped by every change of the cell views or diamonds.
    std::uint64_t Version() const { return version_; }
    // Cells whose look changed (views, diamonds); the board view drains it.
    std::vector<std::pair<int, int>>& DirtyCells() { return dirty_; }
    void MarkDirty(int x, int y) { dirty_.emplace_back(x, y); ++version_; }
    // Raised after a new picture is set up (everything changed).
    Event<> OnReset;

protected:
    void Update(float dt) override;

private:
    std::size_t Index(int x, int y) const { return std::size_t(x) * std::size_t(height_) + std::size_t(y); }
    void InstantiateNode();

    ImageViewInfo* imageInfo_ = nullptr;
    int width_ = 0, height_ = 0;
    Vec3 defaultPosition_{0, 0, 0};
    Vec3 startPosition_{0, 0, 0};
    bool isPoolCreate_ = false;
    bool hasViews_ = false;
    std::vector<std::unique_ptr<Node>> all_;
    std::vector<Node*> disabled_;
    std::unordered_set<Node*> enabled_;
    std::vector<Node*> nodes_; // [x, y]
    std::vector<CellDiamond> diamonds_;
    TexturePtr background_, origin_;
    float originAlpha_ = 0;
    Tween originTween_;
    ColorF highlight_{1, 1, 1, 1};
    float highlightPulse_ = 0;
    Tween highlightTween_;
    bool detailedDiamonds_ = true;
    std::vector<GridEffect> effects_;
    std::uint64_t version_ = 0;
    std::vector<std::pair<int, int>> dirty_;
    std::map<std::int32_t, std::vector<Node*>> colorGroups_;
    std::int32_t colorGroupsPage_ = -1;
};

} // namespace pg
