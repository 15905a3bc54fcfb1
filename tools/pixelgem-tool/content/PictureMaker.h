#pragma once
// Turns one piece of vector art into a picture: one pixel per cell, a small palette, one
// background colour where the art is transparent.
//
//   auto picture = MakePicture(svgText, {.Size = 32, .Colors = 12});
//   if (picture && picture->Accepted()) WritePng(path, picture->Image);
//
// The art is cropped to its visible part plus a margin, drawn large enough that every cell covers
// a block of whole pixels, its opaque pixels are reduced to Colors - 1 colours (no dithering), and
// every cell takes the colour most of its pixels have.
#include "content/Quality.h"
#include "content/Raster.h"
#include "content/SvgRender.h"
#include "base/Result.h"

#include <string>
#include <span>
#include <string_view>

namespace pg::content {

// What MakePicture takes: cells along the longer side and colours, background included.
struct WholeRange {
    int Min, Max;
};
inline constexpr WholeRange kPictureSizes{8, 128};
inline constexpr WholeRange kPictureColours{2, 32};

struct PictureOptions {
    int Size = 32;            // cells along the longer side
    int Colors = 12;          // colours of the picture, background included
    int RenderPixels = 512;   // the art is drawn about this many pixels along its longer side
    int MarginCells = 1;      // empty cells around the subject
    // Subject colours closer than this (Oklab) become one colour: players tell colours apart.
    float MergeDistance = 0.04f;
    // A lone cell whose colour is this close to the colour around it joins it (edge speckle).
    float CleanDistance = 0.12f;
    // The background is the first of BackgroundCandidates() at least this far from every colour on
    // the subject's outline (and not a subject colour).
    float OutlineContrast = 0.16f;
    QualityLimits Limits;
};

struct Picture {
    Raster Image;        // one opaque pixel per cell, row 0 at the top
    Rgba Background;
    QualityReport Quality;
    std::string Rejection; // empty when the picture is good enough to ship

    bool Accepted() const { return Rejection.empty(); }
};

// Fails only when the art cannot be read or drawn; weak pictures come back with a Rejection.
Result<Picture> MakePicture(const SvgArt& art, const PictureOptions& options);
Result<Picture> MakePicture(std::string_view svgText, const PictureOptions& options);

// Light tones tried, in order, when white is too close to the subject.
std::span<const Rgba> BackgroundCandidates();

} // namespace pg::content
