#pragma once
// Images: a sprite (or a plain colour when there is none) drawn over the rectangle, whole,
// nine-sliced by the sprite's borders, or partly filled; and raw images showing a texture.
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace pg::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal Left/Right, Vertical Bottom/Top, Radial360 from the side's middle.
enum class FillOrigin { Left = 0, Right = 1, Bottom = 2, Top = 3 };

// The 4 × 4 lattice of a nine-sliced sprite over a rectangle: screen positions and texture
// coordinates of the border lines. Borders are the sprite's pixel borders in canvas units × scale,
// divided by `pixelsPerUnitMultiplier`, shrunk evenly when the rectangle is smaller than two.
struct SliceGrid {
    float Xs[4], Ys[4], Us[4], Vs[4];
    static SliceGrid Of(const Sprite& sprite, const pg::Rect& screen, Vec2 scale, float pixelsPerUnitMultiplier);
};

class Image : public Graphic {
public:
    SpritePtr Sprite;
    MaterialPtr Material; // optional: tint and texture
    ImageType Type = ImageType::Simple;
    FillMethod Fill = FillMethod::Horizontal;
    FillOrigin Origin = FillOrigin::Left;
    float FillAmount = 1;
    bool Clockwise = true;
    bool PreserveAspect = false;
    // Sliced borders are the sprite's pixel borders divided by this.
    float PixelsPerUnitMultiplier = 1;

    // The sprite's size in canvas units (100 pixels per unit is one unit per pixel).
    Vec2 NativeSize() const;
    void Populate(UiWriter& out, const pg::Rect& screen, Vec2 scale) const override;

private:
    TexturePtr Tex() const;
    Color FinalTint(float alpha) const;
    void PopulateSliced(UiWriter& out, const pg::Rect& screen, Vec2 scale, Color tint) const;
    void PopulateRadial(UiWriter& out, const pg::Rect& screen, const pg::Rect& uv, Color tint) const;
};

class RawImage : public Graphic {
public:
    TexturePtr Texture;
    pg::Rect UvRect{{0, 0}, {1, 1}};
    MaterialPtr Material; // optional

    void Populate(UiWriter& out, const pg::Rect& screen, Vec2 scale) const override;
};

} // namespace pg::ui
