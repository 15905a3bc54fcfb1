/*
 * Turns image elements into quads and triangles for the draw list. Populate multiplies the tint by
 * the material's colour and the group alpha, fits the rectangle to the sprite's aspect if asked,
 * then branches: one quad, nine quads over a SliceGrid, a cropped quad, or a triangle fan for a
 * radial fill. The UiWriter methods pass the result on to the DrawWriter. Screen y grows upwards,
 * so Min is the bottom-left corner.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pg::ui {
namespace {
pg::Rect Lerp(const pg::Rect& r, Vec2 lo, Vec2 hi) {
    return {r.Min + r.Size() * lo, r.Min + r.Size() * hi};
}
} // namespace

void UiWriter::AddQuad(const TexturePtr& texture, const pg::Rect& screen, const pg::Rect& uv, Color tint) {
    // Fully opaque quads (solid panels, opaque pictures) are drawn without blending, which a
    // software renderer does several times faster.
    AddQuad(texture, screen, uv, tint, !texture || texture->Opaque());
}

// The tint must already carry the group alpha: Image and RawImage multiply it in, and nothing here
// does it again.
void UiWriter::AddQuad(const TexturePtr& texture, const pg::Rect& screen, const pg::Rect& uv, Color tint, bool opaque) {
    if (screen.Empty() || tint.a <= 0) return;
    const Vec2 corners[4] = {screen.Min, {screen.Max.x, screen.Min.y}, screen.Max, {screen.Min.x, screen.Max.y}};
    // A see-through tint needs blending even over an opaque texture, so both must be opaque.
    out_.AddQuad(texture, corners, uv, tint, opaque && tint.a >= 1);
}

void UiWriter::AddTriangles(const TexturePtr& texture, std::vector<DrawVertex>& vertices,
                            const std::vector<std::uint32_t>& indices) {
    out_.AddTriangles(texture, vertices.data(), vertices.size(), indices.data(), indices.size());
}

// Unlike the quads, text gets the group alpha here, so callers must not multiply it in themselves.
void UiWriter::AddText(TextRun run) {
    run.Tint.a *= alpha_;
    if (run.Tint.a > 0) out_.AddText(std::move(run));
}

TexturePtr Image::Tex() const {
    if (Sprite && Sprite->Texture) return Sprite->Texture;
    return Material ? Material->MainTexture() : nullptr;
}

Color Image::FinalTint(float alpha) const {
    Color c = Tint * (Material ? Material->Tint() : colors::White);
    c.a *= alpha;
    return c;
}

Vec2 Image::NativeSize() const {
    if (!Sprite) return {100, 100};
    // 200 pixels at 50 pixels per unit give 400 canvas units; zero or less counts as 100.
    float ppu = Sprite->PixelsPerUnit > 0 ? Sprite->PixelsPerUnit : 100;
    return Sprite->Size() * (100.0f / ppu);
}

void Image::Populate(UiWriter& out, const pg::Rect& screenRect, Vec2 scale) const {
    Color tint = FinalTint(out.Alpha());
    if (tint.a <= 0) return;
    pg::Rect screen = screenRect;
    pg::Rect uv = Sprite ? Sprite->UvRect() : pg::Rect{{0, 0}, {1, 1}};
    // A 2:1 sprite in a 300 × 300 rectangle becomes 300 × 150 about the same centre. The size
    // checks keep the aspect division away from zero.
    if (PreserveAspect && Sprite && Sprite->Size().x > 0 && Sprite->Size().y > 0) {
        float aspect = Sprite->Size().x / Sprite->Size().y;
        Vec2 size = screen.Size();
        Vec2 fit = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
        Vec2 c = screen.Center();
        screen = {c - fit * 0.5f, c + fit * 0.5f};
    }
    if (Type == ImageType::Sliced && Sprite) return PopulateSliced(out, screen, scale, tint);
    if (Type != ImageType::Filled) return out.AddQuad(Tex(), screen, uv, tint);

    float amount = std::clamp(FillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    if (Fill == FillMethod::Radial360) return PopulateRadial(out, screen, uv, tint);
    // Fractions applied to the screen and the texture alike, so a partial fill crops the picture
    // instead of squeezing it. Filling 0.3 from the right keeps 0.7 to 1.
    Vec2 lo(0, 0), hi(1, 1);
    if (Fill == FillMethod::Horizontal) {
        if (Origin == FillOrigin::Right) lo.x = 1 - amount;
        else hi.x = amount;
    } else {
        if (Origin == FillOrigin::Top) lo.y = 1 - amount;
        else hi.y = amount;
    }
    out.AddQuad(Tex(), Lerp(screen, lo, hi), Lerp(uv, lo, hi), tint);
}

SliceGrid SliceGrid::Of(const Sprite& sprite, const pg::Rect& screen, Vec2 scale, float pixelsPerUnitMultiplier) {
    Vec2 texSize = sprite.Texture ? Vec2(float(sprite.Texture->Width()), float(sprite.Texture->Height())) : Vec2(1);
    Vec4 b = sprite.Border;
    float ppu = sprite.PixelsPerUnit > 0 ? sprite.PixelsPerUnit : 100;
    // Borders of 20 pixels at 100 pixels per unit, multiplier 2 and scale 3 become 20 × 0.5 × 3 =
    // 30 screen pixels.
    float toUnits = (100.0f / ppu) / (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1);
    Vec2 lo = Vec2(b.x, b.y) * toUnits * scale, hi = Vec2(b.z, b.w) * toUnits * scale;
    Vec2 size = screen.Size();
    for (int axis = 0; axis < 2; ++axis) {
        float total = lo[axis] + hi[axis];
        // Borders of 40 + 40 in a width of 60 shrink to 30 + 30, so the inner lines meet instead
        // of crossing.
        if (total > size[axis] && total > 0) {
            lo[axis] *= size[axis] / total;
            hi[axis] *= size[axis] / total;
        }
    }
    pg::Rect uv = sprite.UvRect();
    return SliceGrid{{screen.Min.x, screen.Min.x + lo.x, screen.Max.x - hi.x, screen.Max.x},
                     {screen.Min.y, screen.Min.y + lo.y, screen.Max.y - hi.y, screen.Max.y},
                     {uv.Min.x, uv.Min.x + b.x / texSize.x, uv.Max.x - b.z / texSize.x, uv.Max.x},
                     {uv.Min.y, uv.Min.y + b.y / texSize.y, uv.Max.y - b.w / texSize.y, uv.Max.y}};
}

void Image::PopulateSliced(UiWriter& out, const pg::Rect& screen, Vec2 scale, Color tint) const {
    const SliceGrid grid = SliceGrid::Of(*Sprite, screen, scale, PixelsPerUnitMultiplier);
    const float *xs = grid.Xs, *ys = grid.Ys, *us = grid.Us, *vs = grid.Vs;
    // The centre cell may skip blending even when the texture is see-through elsewhere, as at
    // rounded corners.
    bool middleOpaque = Sprite->CentreOpaque();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out.AddQuad(Sprite->Texture, {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {{us[i], vs[j]}, {us[i + 1], vs[j + 1]}}, tint,
                        (i == 1 && j == 1 && middleOpaque) || (Sprite->Texture && Sprite->Texture->Opaque()));
}

void Image::PopulateRadial(UiWriter& out, const pg::Rect& screen, const pg::Rect& uv, Color tint) const {
    // A fan from the centre; the edge points are where rays from the centre meet the border, with
    // the corners inserted so the outline stays rectangular.
    constexpr float Pi = std::numbers::pi_v<float>;
    float start = Origin == FillOrigin::Bottom ? -Pi / 2 : Origin == FillOrigin::Right ? 0
                : Origin == FillOrigin::Top    ? Pi / 2  : Pi;
    // Angles grow counter-clockwise, hence the minus for Clockwise. Populate has already returned
    // for an amount of 0, which keeps the divisions by sweep below valid.
    float sweep = std::clamp(FillAmount, 0.0f, 1.0f) * 2 * Pi * (Clockwise ? -1.0f : 1.0f);
    Vec2 c = screen.Center(), half = screen.Size() * 0.5f;
    auto edge = [&](float a) {
        Vec2 d(std::cos(a), std::sin(a));
        float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    std::vector<float> angles{start};
    float cornerAngles[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x), std::atan2(-half.y, -half.x),
                             std::atan2(-half.y, half.x)};
    for (float ca : cornerAngles)
        for (float k = -2; k <= 2; ++k) {
            // Whole turns are added because the sweep can leave the range of atan2. A quarter
            // clockwise from Top on a square runs from π/2 to 0: the corner at π/4 has rel 0.5 and
            // goes in, the one at 3π/4 has -0.5 and stays out.
            float a = ca + k * 2 * Pi;
            float rel = (a - start) / sweep;
            if (rel > 0 && rel < 1) angles.push_back(a);
        }
    angles.push_back(start + sweep);
    // Sorts just the corners, by progress along the sweep, which works for both directions; start
    // and end stay in place.
    std::sort(angles.begin() + 1, angles.end() - 1, [&](float x, float y) { return (x - start) / sweep < (y - start) / sweep; });
    auto uvAt = [&](Vec2 p) { return uv.Min + (p - screen.Min) / glm::max(screen.Size(), Vec2(1e-6f)) * uv.Size(); };
    std::vector<DrawVertex> v{{c, tint, uvAt(c)}};
    std::vector<std::uint32_t> idx;
    for (float a : angles) {
        Vec2 p = edge(a);
        v.push_back({p, tint, uvAt(p)});
    }
    for (std::uint32_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {0, i, i + 1});
    out.AddTriangles(Tex(), v, idx);
}

// Its own texture wins over the material's, and UvRect chooses the part shown.
void RawImage::Populate(UiWriter& out, const pg::Rect& screen, Vec2) const {
    Color c = Tint * (Material ? Material->Tint() : colors::White);
    c.a *= out.Alpha();
    out.AddQuad(Texture ? Texture : (Material ? Material->MainTexture() : nullptr), screen, UvRect, c);
}

} // namespace pg::ui
