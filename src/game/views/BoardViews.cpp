#include "game/views/BoardViews.h"

#include "engine/World.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/art/GameArt.h"
#include "game/grid/GridManager.h"
#include "game/overview/GroupController.h"
#include "game/overview/PageBlock.h"
#include "game/pen/PenManager.h"

#include <algorithm>
#include <cmath>

namespace pg {

namespace {
constexpr float kPi = 3.14159265f;
// Sheets shorter than this on screen (a large picture's overview: hundreds of them) are drawn in
// the film's mean colour instead of its texture: the sheen does not show at that size, and a
// stretched, blended texture copy per sheet costs the software renderer several milliseconds a
// frame where plain fills cost a tenth of one.
constexpr float kPlainFilmPixels = 40;

// The colour a texture averages to when drawn blended: alpha-weighted mean colour, mean alpha.
Color MeanColor(const Texture& texture) {
    // Colour is weighted by alpha so that invisible pixels do not tint the result: one opaque red
    // pixel and one transparent pixel give pure red at alpha 0.5.
    Vec3 rgb(0);
    float alpha = 0;
    const int w = texture.Width(), h = texture.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = texture.GetPixel(x, y);
            rgb += Vec3(c.r, c.g, c.b) * c.a;
            alpha += c.a;
        }
    // A fully transparent or empty texture has no mean colour, and the division below would be by
    // zero.
    if (alpha <= 0) return Color(1, 1, 1, 0);
    return Color(rgb / alpha, alpha / float(std::max(1, w * h)));
}
} // namespace

void QuadBatch::Add(Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Color tint, Rect uv) {
    // Indices count from the start of the batch, so a second quad starts at 4 and uses 4, 5, 6 and
    // 4, 6, 7. Its two triangles share the diagonal from bottom left to top right.
    const auto base = std::uint32_t(vertices_.size());
    vertices_.push_back({bl, tint, {uv.Min.x, uv.Min.y}});
    vertices_.push_back({br, tint, {uv.Max.x, uv.Min.y}});
    vertices_.push_back({tr, tint, {uv.Max.x, uv.Max.y}});
    vertices_.push_back({tl, tint, {uv.Min.x, uv.Max.y}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

void QuadBatch::Flat(Vec3 c, float half, Color tint, float yaw, Rect uv) {
    // Seen from above, the player's right is world −x and up is world +z.
    const float a = yaw * kPi / 180.0f;
    // At yaw 0, right is (-half, 0, 0) and up is (0, 0, half). At 90 they become (0, 0, half) and
    // (half, 0, 0), a counterclockwise quarter turn as the player sees it.
    const Vec3 right{-std::cos(a) * half, 0, std::sin(a) * half};
    const Vec3 up{std::sin(a) * half, 0, std::cos(a) * half};
    Add(c - right - up, c + right - up, c + right + up, c - right + up, tint, uv);
}

void QuadBatch::Flush(SceneWriter& out, const TexturePtr& texture, bool opaque) {
    // An empty batch sends nothing. Clearing afterwards keeps old quads out of the next frame,
    // since the views hold their batches between calls.
    if (!vertices_.empty())
        out.AddTriangles(texture, vertices_.data(), vertices_.size(), indices_.data(), indices_.size(), opaque);
    vertices_.clear();
    indices_.clear();
}

// ---- overview picture -------------------------------------------------------------------------

Vec3 OriginView::SortPoint() const { return Object().GetTransform().Position() + Vec3(0, 0.05f, 0); }

void OriginView::LateUpdate(float) {
    if (!grid || !grid->OriginTexture()) return;
    const TexturePtr& source = grid->OriginTexture();
    // A new source picture needs a new copy. The copy is what gets holes, so the grid's own
    // texture stays whole, and the impossible-looking version number forces a full pass over the
    // cells below.
    if (builtFor_ != source->Id() || !texture_) {
        builtFor_ = source->Id();
        texture_ = Texture::Create(source->Width(), source->Height(), source->Pixels(), TextureFilter::Point);
        seenVersion_ = ~0ull;
    }
    // The scan visits the whole grid, so it is skipped while the grid reports no change.
    if (seenVersion_ == grid->Version()) return;
    seenVersion_ = grid->Version();
    // Filled cells let their diamonds through.
    for (int x = 0; x < grid->Width(); ++x)
        for (int y = 0; y < grid->Height(); ++y) {
            const bool placed = grid->Diamond(x, y).Placed;
            Color c = texture_->GetPixel(x, y);
            // True where the texel contradicts the cell: opaque over a placed diamond, or clear
            // over an empty cell. It works both ways, so the picture closes again where diamonds
            // are removed, and matching texels are not rewritten.
            if ((c.a > 0.5f) == placed) {
                c.a = placed ? 0.0f : 1.0f;
                texture_->SetPixel(x, y, c);
            }
        }
}

void OriginView::Emit(SceneWriter& out) const {
    if (!grid || !texture_ || grid->OriginAlpha() <= 0.001f) return;
    const int W = grid->Width(), H = grid->Height();
    const float h = grid->spacing / 2;
    const Vec3 first = grid->GetPosition(0, 0), last = grid->GetPosition(W - 1, H - 1);
    const float y = first.y + 0.01f;
    // Grid positions are cell centres, so the edges lie half a cell further out. Columns run
    // towards -x: with spacing 1 and centres at 0, -1 and -2, left is 0.5 and right is -2.5, three
    // cells wide.
    const float left = first.x + h, right = last.x - h, bottom = first.z - h, top = last.z + h;
    QuadBatch q;
    q.Add({left, y, bottom}, {right, y, bottom}, {right, y, top}, {left, y, top}, Color(1, 1, 1, grid->OriginAlpha()));
    // Nothing painted yet and not fading: a plain copy, which the software renderer does several
    // times faster than a blended one.
    q.Flush(out, texture_, grid->OriginAlpha() >= 1 && texture_->Opaque());
}

// ---- sheets -----------------------------------------------------------------------------------

void SheetsView::Outline(QuadBatch& out, Vec3 middle, Vec2 half, Vec2 width, Color tint) {
    // Corners as the player sees them: −x is to the right, +z up.
    auto p = [&](float right, float up) { return middle + Vec3(-right, 0, up); };
    const float W = half.x, D = half.y, a = width.x, b = width.y;
    out.Add(p(-W, -D), p(W, -D), p(W, -D + b), p(-W, -D + b), tint);             // bottom
    out.Add(p(-W, D - b), p(W, D - b), p(W, D), p(-W, D), tint);                 // top
    out.Add(p(-W, -D + b), p(-W + a, -D + b), p(-W + a, D - b), p(-W, D - b), tint); // left
    out.Add(p(W - a, -D + b), p(W, -D + b), p(W, D - b), p(W - a, D - b), tint);     // right
}

const PageBlock& SheetsView::Sheet() {
    // Built on first use and then shared by the sheets, which bend its points through their own
    // cones without changing it.
    static const PageBlock block = [] {
        PageBlock b;
        b.Build();
        return b;
    }();
    return block;
}

Vec3 SheetsView::SortPoint() const { return Object().GetTransform().Position() + Vec3(0, 0.3f, 0); }

void SheetsView::Emit(SceneWriter& out) const {
    if (!groups || !grid) return;
    const GameArt& art = GameArt::Get();
    const float dir = GridManager::ColumnDirection;
    const float plenka = groups->PlenkaAlpha;
    const bool many = groups->PageCount() > 1;
    const TexturePtr& film = groups->PlenkaZoomIn ? art.FilmZoomIn->Texture : art.FilmZoomOut->Texture;
    if (film->Id() != meanFor_) {
        meanFor_ = film->Id();
        filmMean_ = MeanColor(*film);
    }
    const Camera& cam = out.Cam();
    for (GroupViewItem* item : groups->Pool()) {
        if (!item->Object().ActiveInHierarchy()) continue;
        const Vec3 pivot = item->Object().GetTransform().Position(); // middle of the left edge
        const float w = item->size.x, d = item->size.y;
        const float y = pivot.y + item->PageViewLocal.y;
        const Vec3 o{pivot.x, y, pivot.z};
        auto at = [&](float u, float v) { return o + Vec3(dir * u * w, 0, (v - 0.5f) * d); };
        if (item->PageViewActive && (item->FlatViewShown || item->SheetMeshShown)) {
            Color tint = item->SheetColor;
            tint.a = (groups->PlenkaZoomIn ? 0.75f : 0.92f) * plenka;
            const Vec3 corner = cam.WorldToScreenPoint(at(0, 0));
            const float widthPx = glm::length(Vec2(cam.WorldToScreenPoint(at(1, 0)) - corner));
            const float depthPx = glm::length(Vec2(cam.WorldToScreenPoint(at(0, 1)) - corner));
            const bool plain = std::min(widthPx, depthPx) < kPlainFilmPixels;
            // The sheet that curls and blinks goes on its own: the still ones stay one command
            // drawn alike frame after frame, which the renderer can keep.
            QuadBatch& sheet = plain ? plainFilm_ : item->SheetMeshShown ? tipFilm_ : film_;
            if (plain) tint = tint * filmMean_;
            if (item->SheetMeshShown && item->deltaT > 0.0001f) {
                // The sheet curled around its cone: its spine along the zone's top edge, the rest
                // rolling up and back towards it, most at the left where the cone is narrowest.
                const PageBlock& mesh = Sheet();
                const int W = mesh.resolutionWidth, H = mesh.resolutionHeight;
                const float reach = mesh.vertices[mesh.At(W, 0)].x;
                auto place = [&](int k, int j, float& lift) {
                    const Vec3 v = item->Cone.Deform(mesh.vertices[mesh.At(k, j)]);
                    lift = v.y / reach;
                    return at(std::clamp(v.z, 0.0f, 1.0f), 1 - v.x / reach) + Vec3(0, lift * d * 0.5f, 0);
                };
                for (int j = 0; j < H; ++j)
                    for (int k = 0; k < W; ++k) {
                        float l0, l1, l2, l3;
                        const Vec3 p0 = place(k, j, l0), p1 = place(k, j + 1, l1), p2 = place(k + 1, j + 1, l2),
                                   p3 = place(k + 1, j, l3);
                        // The raised part catches less light; the film's pattern stays on the sheet.
                        Color shade = tint;
                        const float dim = 1 - 0.35f * std::clamp((l0 + l1 + l2 + l3) / 4 * 2, 0.0f, 1.0f);
                        shade.r *= dim;
                        shade.g *= dim;
                        const Rect uv{{float(j) / float(H), 1 - float(k + 1) / float(W)},
                                      {float(j + 1) / float(H), 1 - float(k) / float(W)}};
                        // Corners bottom-left, bottom-right, top-right, top-left as seen from above.
                        sheet.Add(p3, p2, p1, p0, shade, uv);
                    }
            } else {
                sheet.Add(at(0, 0), at(1, 0), at(1, 1), at(0, 1), tint);
            }
        }
        if (item->FrameVisible && many && item->FrameSize.x > w && item->FrameSize.y > d) {
            // The zone's frame reaches half its frame width beyond the zone each way; its line is
            // as wide as that and runs along the zone's edge, shared with the zone beside.
            const Color frame = item->FrameZoomIn ? Color(1, 1, 1, 0.55f) : Color(1, 1, 1, 0.95f);
            const Vec2 reach = (item->FrameSize - Vec2(w, d)) / 2.0f;
            const Vec3 middle{pivot.x + dir * w / 2, pivot.y + 0.02f, pivot.z};
            Outline(frames_, middle, item->FrameSize / 2.0f, reach, frame);
        }
    }
    // The whole picture's frame just outside the board, and the board's shadow on the table
    // below its bottom edge.
    if (groups->WhiteFrameSize.x > 0 && groups->WhiteFrameSize.y > 0 && grid->Width() > 0 && grid->Height() > 0) {
        const SurfaceRect all = grid->CellsRect(0, grid->Width(), 0, grid->Height());
        const Vec2 half = groups->WhiteFrameSize * groups->WhiteFrameScale / 2.0f;
        const Vec2 reach = glm::max(half - Vec2(all.Width, all.Height) / 2.0f, Vec2(0));
        const Vec3 middle{all.X + all.Width / 2, Object().GetTransform().Position().y + 0.015f, all.Y + all.Height / 2};
        const Color frame = groups->WhiteFrameZoomIn ? Color(1, 1, 1, 0.7f) : Color(1, 1, 1, 1);
        if (reach.x > 0 && reach.y > 0) Outline(frames_, middle, half, reach, frame);
        const float deep = std::max(0.02f, float(grid->Height()) / 75.0f * grid->spacing / 0.35f);
        const float x0 = all.X - 0.025f, x1 = all.X + all.Width + 0.025f, top = all.Y - reach.y, y = middle.y - 0.01f;
        constexpr int bands = 4;
        for (int k = 0; k < bands; ++k) {
            const float z0 = top - deep * float(k) / bands, z1 = top - deep * float(k + 1) / bands;
            const Color shade(0.18f, 0.12f, 0.28f, 0.22f * (1 - float(k) / bands));
            frames_.Add({x1, y, z1}, {x0, y, z1}, {x0, y, z0}, {x1, y, z0}, shade);
        }
    }
    frames_.Flush(out, nullptr);
    plainFilm_.Flush(out, nullptr);
    film_.Flush(out, film);
    out.Out().EndCommand();
    tipFilm_.Flush(out, film);
}

// ---- pen --------------------------------------------------------------------------------------

Vec3 PenView::SortPoint() const { return pen ? pen->Object().GetTransform().Position() + Vec3(0, 2, 0) : Vec3(0); }

void PenView::Emit(SceneWriter& out) const {
    if (!pen || !grid || !pen->BodyActive()) return;
    const GameArt& art = GameArt::Get();
    const float s = grid->spacing;
    const Vec3 p = pen->Object().GetTransform().Position();
    const float press = pen->PressAmount();
    const float lift = 0.22f * (1 - press) + 0.06f;
    const Vec3 board{p.x, 0.1f, p.z};
    const auto& preview = pen->GetPreview();
    // Shadow on the board, the ring around the cells the pen covers, the diamonds it holds above.
    const float dir = GridManager::ColumnDirection;
    std::vector<Vec3> cells{{0, 0, 0}};
    if (preview.Left) cells.push_back({-dir * s, 0, 0});
    if (preview.Right) cells.push_back({dir * s, 0, 0});
    if (preview.Top) cells.push_back({0, 0, s});
    if (preview.Bottom) cells.push_back({0, 0, -s});
    for (const Vec3& c : cells) shadow_.Flat(board + c + Vec3(-0.03f, 0, -0.05f), s * 0.62f, Color(1, 1, 1, 0.65f));
    const Color ring = ToColor(pen->RingColor());
    if (preview.TripleTip) {
        const bool vertical = preview.TipAngle > 45;
        const Vec3 along = vertical ? Vec3(0, 0, s) : Vec3(-dir * s, 0, 0);
        const Vec3 across = vertical ? Vec3(-dir * s * 0.62f, 0, 0) : Vec3(0, 0, s * 0.62f);
        const Vec3 a = board + Vec3(0, 0.02f, 0) - along * 1.62f, b = board + Vec3(0, 0.02f, 0) + along * 1.62f;
        // A rounded bar: drawn as the ring's four quarters stretched along the tool.
        ring_.Add(a - across, b - across, b + across, a + across, Color(ring.r, ring.g, ring.b, 0.35f),
                  {{0.45f, 0.45f}, {0.55f, 0.55f}});
    } else {
        ring_.Flat(board + Vec3(0, 0.02f, 0), s * 0.72f, Color(ring.r, ring.g, ring.b, 0.95f));
    }
    if (preview.Shown) {
        const Color tint = ToColor(preview.Color);
        const auto& sprite = art.Diamond[std::size_t(std::clamp(preview.Model, 0, GameArt::DiamondModels - 1))];
        for (const Vec3& c : cells) {
            const Vec3 at = board + c + Vec3(0.04f * (1 - press), lift, 0.06f * (1 - press));
            gems_.Flat(at, s * 0.5f, tint);
            glint_.Flat(at + Vec3(0, 0.01f, 0), s * 0.5f, Color(1, 1, 1, 0.9f));
        }
        shadow_.Flush(out, art.Shadow->Texture);
        ring_.Flush(out, art.Ring->Texture);
        gems_.Flush(out, sprite->Texture);
        glint_.Flush(out, art.Glint->Texture);
        return;
    }
    shadow_.Flush(out, art.Shadow->Texture);
    ring_.Flush(out, art.Ring->Texture);
}

// ---- effects ----------------------------------------------------------------------------------

Vec3 EffectsView::SortPoint() const { return Object().GetTransform().Position() + Vec3(0, 1, 0); }

void EffectsView::Emit(SceneWriter& out) const {
    if (!grid) return;
    const GameArt& art = GameArt::Get();
    const double now = GetWorld().Time();
    const float s = grid->spacing;
    for (const GridEffect& e : grid->Effects()) {
        const float t = float((now - e.Start) / e.Duration);
        if (t < 0 || t > 1) continue;
        const Color c = ToColor(e.Color);
        if (e.Type == GridEffect::Kind::Put) {
            // A burst of sparks and a soft flash.
            sparks_.Flat(e.Position + Vec3(0, 0.2f, 0), s * (0.5f + 1.2f * t), Color(1, 1, 1, 0.7f * (1 - t)));
            for (int k = 0; k < 6; ++k) {
                const float a = float(k) * kPi / 3 + 0.4f;
                const float r = s * (0.3f + 1.4f * t);
                const Vec3 at = e.Position + Vec3(std::cos(a) * r, 0.25f, std::sin(a) * r);
                stars_.Flat(at, s * 0.22f * (1 - t * 0.6f), Color(c.r * 0.5f + 0.5f, c.g * 0.5f + 0.5f, c.b * 0.5f + 0.5f, 1 - t),
                            t * 180);
            }
        } else if (e.Type == GridEffect::Kind::Hint) {
            // A halo that swells out past the pen and fades, with a sparkle in the middle.
            const float pulse = std::sin(t * kPi);
            sparks_.Flat(e.Position + Vec3(0, 0.22f, 0), s * (1.2f + 1.8f * t), Color(1, 1, 1, pulse));
            sparks_.Flat(e.Position + Vec3(0, 0.23f, 0), s * (1.0f + 1.2f * t), Color(1, 1, 1, pulse));
            for (int k = 0; k < 4; ++k) {
                const float a = float(k) * kPi / 2 + t * 1.5f;
                const float r = s * (0.9f + 0.5f * t);
                stars_.Flat(e.Position + Vec3(std::cos(a) * r, 0.25f, std::sin(a) * r), s * 0.3f * pulse,
                            Color(c.r * 0.5f + 0.5f, c.g * 0.5f + 0.5f, c.b * 0.5f + 0.5f, pulse), t * 90);
            }
        } else {
            const float pulse = std::sin(t * kPi);
            sparks_.Flat(e.Position + Vec3(0, 0.22f, 0), s * (0.6f + 0.5f * pulse), Color(c.r, c.g, c.b, 0.6f * pulse));
            stars_.Flat(e.Position + Vec3(0, 0.24f, 0), s * 0.35f * pulse, Color(1, 1, 1, pulse), t * 90);
        }
    }
    sparks_.Flush(out, art.Spark->Texture);
    stars_.Flush(out, art.Star->Texture);
}

} // namespace pg
