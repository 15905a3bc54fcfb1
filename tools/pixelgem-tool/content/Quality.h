#pragma once
// Measures whether a finished picture makes a good diamond painting: the subject must stand out
// from the background and its cells must form areas, not speckle.
#include "content/Raster.h"

#include <string>
#include <vector>

namespace pg::content {

struct QualityReport {
    int Width = 0, Height = 0;
    int Cells = 0;
    int SubjectCells = 0;       // cells not of the background colour
    int Colors = 0;             // distinct colours, background included
    double SubjectShare = 0;    // SubjectCells / Cells
    double IsolatedShare = 0;   // share of subject cells with no same-coloured 4-neighbour
    // Oklab distance from the background to the nearest colour on the subject's outline (cells
    // with a background cell among their 8 neighbours).
    float BackgroundContrast = 0;
    // Share of outline cells whose colour is weakly set off from the background: where this is
    // high the subject's shape melts into the background.
    double WeakOutlineShare = 0;
    // Oklab distance from the background to the nearest subject colour anywhere.
    float BackgroundSeparation = 0;
};

struct QualityLimits {
    int MinSide = 12;                 // narrower pictures show too little of their subject
    double MinSubjectShare = 0.25;
    int MinSubjectCells = 100;
    int MinColors = 3;
    int MaxColors = 24;
    double MaxIsolatedShare = 0.06;
    float WeakContrast = 0.10f;       // outline colours closer to the background than this are weak
    double MaxWeakOutlineShare = 0.35;
    float MinBackgroundSeparation = 0.04f;
};

QualityReport Measure(const Raster& picture, Rgba background, float weakContrast = QualityLimits{}.WeakContrast);

// The colour of every subject cell with a background cell among its 8 neighbours.
std::vector<Rgba> OutlineCells(const Raster& picture, Rgba background);

// Share of the outline cells closer than `weak` to the background colour (0 without outline).
double WeakShare(const std::vector<Rgba>& outline, Rgba background, float weak);

// Empty when the picture passes, else why it does not.
std::string RejectReason(const QualityReport& report, const QualityLimits& limits = {});

// Cells with no 4-neighbour of their own colour.
bool IsIsolated(const Raster& picture, int x, int y);

} // namespace pg::content
