/*
 * Turns a finished picture into numbers and the numbers into a verdict. Measure counts subject
 * cells, isolated cells and colours, then compares the background with the outline and with the
 * whole subject; RejectReason holds that report against the limits. The background is known only
 * by exact colour equality, so callers must pass the very colour used in the picture.
 */
#include "content/Quality.h"

#include "create/palette/ColorSpace.h"
#include "create/palette/Palette.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pg::content {
using namespace pg::palette;

bool IsIsolated(const Raster& picture, int x, int y) {
    Rgba c = picture.At(x, y);
    // Diagonal neighbours do not count, and those beyond the edge are skipped: a corner cell is
    // judged by two neighbours.
    const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        int nx = x + dx[i], ny = y + dy[i];
        if (nx < 0 || ny < 0 || nx >= picture.Width || ny >= picture.Height) continue;
        if (picture.At(nx, ny) == c) return false;
    }
    return true;
}

std::vector<Rgba> OutlineCells(const Raster& picture, Rgba background) {
    std::vector<Rgba> out;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            Rgba c = picture.At(x, y);
            if (c == background) continue;
            bool touches = false;
            for (int ny = std::max(0, y - 1); ny <= std::min(picture.Height - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(picture.Width - 1, x + 1); ++nx)
                    touches = touches || picture.At(nx, ny) == background;
            // One entry per cell, repeats included, so shares taken from the list weigh colours by
            // how many cells they cover. The picture's edge is not background: a subject cell
            // there counts only if a background cell touches it.
            if (touches) out.push_back(c);
        }
    return out;
}

double WeakShare(const std::vector<Rgba>& outline, Rgba background, float weak) {
    if (outline.empty()) return 0;
    Lab bg = ToLab(background);
    std::size_t count = 0;
    for (Rgba c : outline)
        if (Distance(bg, ToLab(c)) < weak) ++count;
    // With 7 weak cells among 20 the share is 0.35, which the default limit still accepts because
    // RejectReason refuses only larger values.
    return double(count) / outline.size();
}

QualityReport Measure(const Raster& picture, Rgba background, float weakContrast) {
    QualityReport r;
    r.Width = picture.Width;
    r.Height = picture.Height;
    r.Cells = picture.Width * picture.Height;
    int isolated = 0;
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            if (picture.At(x, y) == background) continue;
            ++r.SubjectCells;
            if (IsIsolated(picture, x, y)) ++isolated;
        }
    auto colors = Histogram(picture.Pixels);
    r.Colors = int(colors.size());
    r.SubjectShare = r.Cells ? double(r.SubjectCells) / r.Cells : 0;
    r.IsolatedShare = r.SubjectCells ? double(isolated) / r.SubjectCells : 0;
    Lab bg = ToLab(background);
    // Starts at the largest float so that the minimum can only fall; a picture with no subject
    // reports 0. When the subject leaves no background cell there is no outline, and
    // BackgroundContrast keeps that largest value.
    r.BackgroundSeparation = r.BackgroundContrast = r.SubjectCells ? std::numeric_limits<float>::max() : 0;
    // The histogram includes the background itself, whose distance of 0 would otherwise always
    // win.
    for (const auto& c : colors)
        if (!(c.Color == background)) r.BackgroundSeparation = std::min(r.BackgroundSeparation, Distance(bg, ToLab(c.Color)));
    std::vector<Rgba> outline = OutlineCells(picture, background);
    for (Rgba c : outline) r.BackgroundContrast = std::min(r.BackgroundContrast, Distance(bg, ToLab(c)));
    r.WeakOutlineShare = WeakShare(outline, background, weakContrast);
    return r;
}

// Checks run in a fixed order and the first failure is the one reported. WeakContrast is not read
// here: a caller with another value must pass it to Measure.
std::string RejectReason(const QualityReport& r, const QualityLimits& limits) {
    char text[160];
    if (std::min(r.Width, r.Height) < limits.MinSide) {
        std::snprintf(text, sizeof text, "too narrow (%dx%d cells)", r.Width, r.Height);
        return text;
    }
    // Both bounds must hold. By default the count is the stricter one below 400 cells: a 12x12
    // picture needs 100 subject cells, though a quarter of it is only 36.
    if (r.SubjectCells < limits.MinSubjectCells || r.SubjectShare < limits.MinSubjectShare) {
        std::snprintf(text, sizeof text, "subject too small (%d cells, %.0f%% of the picture)", r.SubjectCells,
                      r.SubjectShare * 100);
        return text;
    }
    if (r.Colors < limits.MinColors || r.Colors > limits.MaxColors) {
        std::snprintf(text, sizeof text, "%d colours (want %d to %d)", r.Colors, limits.MinColors, limits.MaxColors);
        return text;
    }
    if (r.WeakOutlineShare > limits.MaxWeakOutlineShare) {
        std::snprintf(text, sizeof text, "subject merges into the background (%.0f%% of its outline)",
                      r.WeakOutlineShare * 100);
        return text;
    }
    // Looks at inner colours too, which the outline check cannot see.
    if (r.BackgroundSeparation < limits.MinBackgroundSeparation) {
        std::snprintf(text, sizeof text, "the background colour is also a subject colour (distance %.3f)",
                      r.BackgroundSeparation);
        return text;
    }
    if (r.IsolatedShare > limits.MaxIsolatedShare) {
        std::snprintf(text, sizeof text, "noisy cells (%.1f%% isolated)", r.IsolatedShare * 100);
        return text;
    }
    return {};
}

} // namespace pg::content
