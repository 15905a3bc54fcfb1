/*
 * Runs the board of one picture: Initialize centres it, sizes the per-cell arrays and paints two
 * textures with a texel per cell, then nodes are taken from a pool as pages open and go back when
 * another page or picture does. Laid diamonds sit in an array of their own, so returning nodes to
 * the pool leaves them in place. Changes to single cells are noted through MarkDirty, while a new
 * picture or a full clearing of diamonds raises the version instead. Timed effects gather in one
 * list that Update prunes, and tweens drive the highlight and the fade to the origin picture.
 */
#include "game/grid/GridManager.h"

#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "game/pen/PenManager.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {
// Clamps before narrowing, so a channel outside 0 to 1 saturates instead of wrapping: 1.2 gives
// 306, stored as 255.
std::uint8_t Byte(float v) { return std::uint8_t(std::clamp(std::lround(v * 255.0f), 0l, 255l)); }
} // namespace

// ---- Node -------------------------------------------------------------------------------------

void Node::Initialize(std::int32_t number, std::int32_t numberAlpha) {
    // Set before AnimateSelectOff, which derives the digit's opacity from it.
    alpha = numberAlpha;
    Number = number;
    AnimateSelectOff();
}

// Completing a cell also drops its digits, selection and highlight. Passing false leaves digits
// and selection as they were and turns nothing back on.
void Node::SetComplete(bool complete) {
    isComplete = complete;
    DigitsShown = DigitsShown && !complete;
    IsSelected = !complete && IsSelected;
    if (complete) {
        IsSelected = false;
        AnimateSelectOff();
    }
}

// A completed node ignores selection, so a whole colour group can be passed through here without
// lighting its finished cells.
void Node::SelectNode(bool select) {
    if (isComplete) return;
    IsSelected = select;
    if (select) AnimateSelect();
    else AnimateSelectOff();
}

void Node::AnimateSelect() {
    HighlightShown = true;
    DigitAlpha = 1;
}

// The stored alpha runs from 0 to 255 and the digit's from 0 to 1, so 51 gives 0.2.
void Node::AnimateSelectOff() {
    HighlightShown = false;
    DigitAlpha = float(alpha) / 255.0f;
}

// X, Y, Number and alpha keep their old values; GetNode writes them anew when the node is reused.
void Node::ResetNode() {
    HighlightShown = false;
    DigitsShown = false;
    isComplete = false;
    IsSelected = false;
    AnimateSelectOff();
}

// ---- pool -------------------------------------------------------------------------------------

void GridManager::InstantiateNode() {
    // The unique pointers in all_ own the nodes. The other containers hold plain pointers, which
    // stay valid when all_ grows because the nodes themselves do not move.
    all_.push_back(std::make_unique<Node>());
    disabled_.push_back(all_.back().get());
}

void GridManager::CreatePool() {
    if (isPoolCreate_) return;
    isPoolCreate_ = true;
    for (int i = 0; i < InitialPool; ++i) InstantiateNode();
}

void GridManager::ResizePool() {
    for (int i = 0; i < PoolStep; ++i) InstantiateNode();
}

Node* GridManager::SpawnNode() {
    if (disabled_.empty()) ResizePool();
    Node* node = disabled_.back();
    disabled_.pop_back();
    enabled_.insert(node);
    node->Active = true;
    return node;
}

// The slot is emptied only if it still holds this very node, so another node at the same cell is
// not lost.
void GridManager::DespawnNode(Node& node) {
    if (width_ > 0 && node.X >= 0 && node.Y >= 0 && node.X < width_ && node.Y < height_ &&
        nodes_[Index(node.X, node.Y)] == &node) {
        nodes_[Index(node.X, node.Y)] = nullptr;
        MarkDirty(node.X, node.Y);
    }
    node.ResetNode();
    node.Active = false;
    disabled_.push_back(&node);
    enabled_.erase(&node);
}

// Colour groups go first because they point at nodes about to return to the pool. The live nodes
// are copied out since DespawnNode erases from enabled_, which would upset a loop over the set
// itself.
void GridManager::DespawnPool() {
    colorGroups_.clear();
    colorGroupsPage_ = -1;
    std::vector<Node*> live(enabled_.begin(), enabled_.end());
    for (Node* node : live) DespawnNode(*node);
}

// ---- picture ----------------------------------------------------------------------------------

void GridManager::Initialize(ImageViewInfo& imageInfo, PenManager& pen) {
    GameObject& self = Object();
    // A later picture first puts the object back where it stood before centring, or the shifts
    // would add up from picture to picture. The old nodes must be returned while width_, height_
    // and nodes_ still describe the old board, as DespawnNode indexes with them.
    if (hasViews_) {
        self.GetTransform().SetPosition(startPosition_);
        DespawnPool();
    }
    CreatePool();
    startPosition_ = self.GetTransform().Position();

    // CreateGrid and MoveGridToCenter.
    defaultPosition_ = self.GetTransform().Position();
    width_ = imageInfo.Width;
    height_ = imageInfo.Height;
    nodes_.assign(std::size_t(width_) * std::size_t(height_), nullptr);
    diamonds_.assign(nodes_.size(), CellDiamond{});
    // Puts the middle of the board on the default position: with 5 columns the shift is 2
    // spacings, so column 2 lands there.
    self.GetTransform().SetPosition(defaultPosition_ - Vec3(ColumnDirection * spacing * float(width_ - 1) / 2, 0,
                                                            spacing * float(height_ - 1) / 2));
    imageInfo_ = &imageInfo;
    hasViews_ = true;

    std::vector<std::uint8_t> back(nodes_.size() * 4), grey(nodes_.size() * 4);
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            auto& cell = imageInfo.Cell(x, y);
            ColorItemInfo* e = imageInfo.FindColorItem(cell.Color);
            // A cell whose colour has no entry keeps zero bytes, so it is fully transparent in
            // both textures.
            if (!e) continue;
            if (cell.isComplete) pen.ColoredNode(x, y, *e);
            std::size_t p = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
            back[p] = Byte(e->NumberColor.R);
            back[p + 1] = Byte(e->NumberColor.G);
            back[p + 2] = Byte(e->NumberColor.B);
            back[p + 3] = 255;
            const ColorF c = e->DiamandColor;
            // Luminance pulled towards white, keeping 0.3 of the contrast: a luminance of 0.5
            // becomes 0.85, stored as 217.
            float l = 1 + (0.2627f * c.R + 0.678f * c.G + 0.0593f * c.B - 1) * 0.3f;
            grey[p] = grey[p + 1] = grey[p + 2] = Byte(l);
            grey[p + 3] = 255;
        }
    }
    background_ = Texture::Create(width_, height_, std::move(back), TextureFilter::Point);
    origin_ = Texture::Create(width_, height_, std::move(grey), TextureFilter::Point);
    effects_.clear();
    // The version covers the whole board, so cells noted singly so far are dropped. Listeners are
    // told last, when the new state is complete.
    ++version_;
    dirty_.clear();
    OnReset.Raise();
}

Node* GridManager::ExistingNode(int i, int j) const {
    if (i < 0 || j < 0 || i >= width_ || j >= height_) return nullptr;
    return nodes_[Index(i, j)];
}

// Creates the node on first request, from the picture's current data. A node already in the slot
// is returned as it is, without reading its completion again.
Node* GridManager::GetNode(int i, int j) {
    if (!imageInfo_ || i < 0 || j < 0 || i >= width_ || j >= height_) return nullptr;
    Node*& slot = nodes_[Index(i, j)];
    if (!slot) {
        Node* node = SpawnNode();
        node->X = i;
        node->Y = j;
        const auto& cell = imageInfo_->Cell(i, j);
        const ColorItemInfo* e = imageInfo_->FindColorItem(cell.Color);
        std::int32_t alpha = 255;
        if (numberAlpha) alpha = numberAlpha();
        node->Initialize(e ? e->Number : 0, alpha);
        node->SetComplete(cell.isComplete);
        if (!cell.isComplete) node->SelectNode(false);
        slot = node;
        MarkDirty(i, j);
    }
    return slot;
}

// Cell (0, 0) lies at the object's own position, with x running along ColumnDirection; the point
// is raised by 0.08 over it.
Vec3 GridManager::GetPosition(int i, int j) const {
    Vec3 g = Object().GetTransform().Position();
    return {g.x + ColumnDirection * spacing * float(i), g.y + 0.08f, g.z + spacing * float(j)};
}

// x1 and y1 are exclusive. Columns 2 to 5 at a spacing of 1 have centres 2 units apart at the
// ends, and half a cell on either side makes the width 3. The minima and maxima keep the size
// positive when columns run towards negative x.
SurfaceRect GridManager::CellsRect(int x0, int x1, int y0, int y1) const {
    const Vec3 a = GetPosition(x0, y0), b = GetPosition(x1 - 1, y1 - 1);
    const float h = spacing / 2;
    const float minX = std::min(a.x, b.x) - h, maxX = std::max(a.x, b.x) + h;
    const float minZ = std::min(a.z, b.z) - h, maxZ = std::max(a.z, b.z) + h;
    return {minX, minZ, maxX - minX, maxZ - minZ};
}

// The page index is set after DespawnPool, which resets it to -1. The page's own nodes, finished
// ones included, enter the colour groups; nodes made for the neighbouring pages do not.
void GridManager::InitializePage(PageArea& area, PageInfo& page) {
    DespawnPool();
    colorGroups_.clear();
    colorGroupsPage_ = page.Index;
    for (int x = page.XArea.First; x < page.XArea.End; ++x)
        for (int y = page.YArea.First; y < page.YArea.End; ++y)
            if (Node* node = GetNode(x, y)) colorGroups_[node->Number].push_back(node);
    ShowClosestPages(area, page);
}

void GridManager::ShowClosestPages(PageArea& area, PageInfo& page) {
    for (PageInfo* near : area.GetClosestPages(page))
        for (int x = near->XArea.First; x < near->XArea.End; ++x)
            for (int y = near->YArea.First; y < near->YArea.End; ++y)
                if (Node* node = GetNode(x, y)) {
                    node->ActivateView(!node->isComplete);
                    MarkDirty(x, y);
                }
}

// InitializePage has activated the neighbours' views; the page's own unfinished cells follow here.
void GridManager::ActivateNodesByPage(PageArea& area, PageInfo& page) {
    InitializePage(area, page);
    for (int x = page.XArea.First; x < page.XArea.End; ++x)
        for (int y = page.YArea.First; y < page.YArea.End; ++y)
            if (Node* node = GetNode(x, y)) {
                node->ActivateView(!node->isComplete);
                MarkDirty(x, y);
            }
}

// The reference points into the group map, so it must not be kept across DespawnPool or the
// opening of another page.
const std::vector<Node*>& GridManager::ColorGroup(std::int32_t number) const {
    static const std::vector<Node*> none;
    auto it = colorGroups_.find(number);
    return it == colorGroups_.end() ? none : it->second;
}

// Undoes GetPosition across the board, ignoring height. The indices are not limited to the board,
// so callers must check them, as CheckNodeOffset does through ExistingNode.
std::pair<int, int> GridManager::GetIndexNode(Vec3 pos) const {
    Vec3 g = Object().GetTransform().Position();
    return {RoundHalfEven((pos.x - g.x) / (ColumnDirection * spacing)), RoundHalfEven((pos.z - g.z) / spacing)};
}

// Unrounded cell coordinates: whole numbers are cell centres, and 3.5 is the border between cells
// 3 and 4.
Vec2 GridManager::CellSpace(Vec3 pos) const {
    Vec3 g = Object().GetTransform().Position();
    return {(pos.x - g.x) / (ColumnDirection * spacing), (pos.z - g.z) / spacing};
}

Node* GridManager::CheckNodeOffset(Vec3 pos, int dx, int dy) const {
    auto [x, y] = GetIndexNode(pos);
    x += dx;
    y += dy;
    Node* node = ExistingNode(x, y);
    return node && node->IsSelected ? node : nullptr;
}

// One highlight serves the whole board, so deselecting any group stops the pulse. When switching
// colours, deselect the old group before selecting the new one.
void GridManager::SelectGroup(bool isSelect, const std::vector<Node*>& nodes, ColorF color, ColorF fromColor) {
    for (Node* node : nodes) {
        node->SelectNode(isSelect);
        MarkDirty(node->X, node->Y);
    }
    highlightTween_.Kill();
    highlightPulse_ = 0;
    if (!isSelect) return;
    highlight_ = fromColor;
    highlightPulse_ = 0;
    const Vec4 from = ToColor(fromColor), to = ToColor(color);
    // Swings between the two colours without end, 1.2 seconds each way.
    highlightTween_ = GetWorld().Tweens().FromTo<float>(
        [this, from, to](const float& t) {
            highlightPulse_ = t;
            highlight_ = ToColorF(glm::mix(from, to, t));
        },
        0.0f, 1.0f,
        TweenOptions(1.2).Ease(Ease::InOutSine).Loops(TweenOptions::Endless, LoopType::Yoyo).Target(this).Owner(
            Object().Token()));
}

void GridManager::PlayGlowVFXGroup(const std::vector<Node*>& nodes, ColorF color) {
    if (nodes.empty()) return;
    // From the lower left of the group, three cells per second along the diagonal (in cells, so
    // the board's own scale does not change the speed).
    int xmin = 1 << 30, ymin = 1 << 30;
    for (Node* n : nodes) {
        xmin = std::min(xmin, n->X);
        ymin = std::min(ymin, n->Y);
    }
    const double now = GetWorld().Time();
    for (Node* n : nodes) {
        GridEffect e;
        e.Type = GridEffect::Kind::Glow;
        e.Position = GetPosition(n->X, n->Y);
        e.Color = color;
        // A cell two columns and one row from the group's lowest indices starts 3 / 3 = 1 second
        // later.
        e.Start = now + double(n->Y - ymin + n->X - xmin) / 3.0;
        e.Duration = 0.9;
        effects_.push_back(e);
    }
}

void GridManager::PlayHintPulse(int x, int y, ColorF color) {
    const double now = GetWorld().Time();
    // Each pulse lasts 0.9 seconds, so the first ends at 1.0 just as the second begins.
    for (double after : {0.1, 1.0}) {
        GridEffect e;
        e.Type = GridEffect::Kind::Hint;
        e.Position = GetPosition(x, y);
        e.Color = color;
        e.Start = now + after;
        e.Duration = 0.9;
        effects_.push_back(e);
    }
}

void GridManager::PlayPutEffect(Vec3 position, ColorF color) {
    GridEffect e;
    e.Type = GridEffect::Kind::Put;
    e.Position = position;
    e.Color = color;
    e.Start = GetWorld().Time();
    e.Duration = 0.5;
    effects_.push_back(e);
}

void GridManager::ShowOrigin(bool origin, float time) {
    // A fade still running would overwrite the new value. The next one starts from the current
    // alpha, so turning back halfway does not jump.
    originTween_.Kill();
    const float target = origin ? 1.0f : 0.0f;
    if (time < 0.01f) {
        originAlpha_ = target;
        return;
    }
    originTween_ = GetWorld().Tweens().To<float>([this] { return originAlpha_; },
                                                 [this](const float& a) { originAlpha_ = a; }, target,
                                                 TweenOptions(time).Target(&originAlpha_).Owner(Object().Token()));
}

void GridManager::LayDiamond(int x, int y, const ColorItemInfo& entry, float yaw, float scale, float smoothness,
                             bool byPen) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    CellDiamond& d = diamonds_[Index(x, y)];
    d.Placed = true;
    d.Model = entry.DiamandModel;
    d.Color = entry.DiamandColor;
    d.Yaw = yaw;
    d.Scale = scale;
    d.Smoothness = smoothness;
    // Diamonds not laid by the pen carry -1 in place of a time.
    d.PlacedAt = byPen ? GetWorld().Time() : -1;
    MarkDirty(x, y);
}

void GridManager::RemoveDiamond(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    diamonds_[Index(x, y)] = CellDiamond{};
    MarkDirty(x, y);
}

void GridManager::ClearDiamonds() {
    for (auto& d : diamonds_) d = CellDiamond{};
    ++version_;
}

// Empty both for a cell off the board and for one without a node; asking does not create one.
std::optional<CellViewState> GridManager::GetCellView(int x, int y) const {
    const Node* node = ExistingNode(x, y);
    if (!node) return std::nullopt;
    return CellViewState{node->Number, node->isComplete};
}

void GridManager::Update(float) {
    const double now = GetWorld().Time();
    // Judged by the end time, so effects whose start is still ahead stay in the list.
    std::erase_if(effects_, [now](const GridEffect& e) { return now > e.Start + e.Duration; });
}

} // namespace pg
