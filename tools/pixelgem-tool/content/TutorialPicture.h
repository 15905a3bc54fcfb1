#pragma once
// The first picture a player paints: a glossy pixel heart of 25 × 25 cells, drawn here cell by
// cell rather than reduced from vector art, so that its guided zone is known exactly.
//
// The game splits a 25 × 25 picture into 2 × 2 zones and, on the very first start, fills every
// cell but a 5 × 5 block of the upper right zone: columns 16–20 of rows 1–5 (row 0 at the top).
// That block holds the top of the right lobe with its shine, so the player paints the heart's
// highlight in four numbers: a row of outline, the red with a run of four down its left column
// and a full bottom row (room for both three-cell tools), and the two pinks.
#include "content/PictureManifest.h"
#include "content/Raster.h"

namespace pg::content {

inline constexpr int kTutorialSide = 25;

// The picture, one pixel per cell.
Raster TutorialPicture();

// Its manifest entry (file "tutorial.png").
ManifestEntry TutorialEntry();

} // namespace pg::content
