// pixelgem-tool chart PICTURE.png|KEY [--data-dir DIR] [--paper a4|letter] [--json] OUT.pdf: a
// printable diamond-painting chart. The first page holds the page map and the legend (number,
// swatch, symbol, colour, diamonds); the grid pages show the symbols in black on white (with the
// number beside them where the cells are large enough), row and column numbers every 10 cells, and
// the cells shared with the next page to the right or below shaded as overlap. From a KEY, the
// cells the player has filled are greyed. --json prints the layout it drew.
#include "Command.h"
#include "OptionValues.h"
#include "Work.h"

#include "model/PaletteSymbols.h"
#include "platform/json/Json.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>

namespace pg::tool {
namespace {

struct Paper {
    const char* Name;
    double Width, Height; // points
};
constexpr Paper kPapers[] = {{"a4", 595.28, 841.89}, {"letter", 612, 792}};

// Points kept free on every page: the outer margin, a strip for the header line, and a strip above
// and left of the grid for row and column numbers. LayOut and the drawing functions both work from
// these, so a value changed here moves both together.
constexpr double kMargin = 30, kHeader = 18, kLabels = 16;
// A single-page grid scales its cells between the smallest and largest size; a grid cut into pages
// uses the one fixed size. Without the upper limit a 10 x 10 picture on a4 would get cells of
// about 52 points.
constexpr double kLargestCell = 22, kPagedCell = 12, kSmallestSinglePageCell = 9;
constexpr double kNumberedCell = 12; // numbers beside the symbols from this cell size on
constexpr int kOverlap = 2;          // cells each grid page repeats of the next one, right and below
constexpr double kLegendRow = 18;

// Cells in chart order: columns from the left, rows from the top (the picture's y counts up).
struct Span {
    // Counts from 0, while the page headers print from 1: X0 = 34, X1 = 70 is printed as columns
    // 35-70. X1 - X0 is the number of columns.
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // ends excluded
    bool Contains(int x, int y) const { return x >= X0 && x < X1 && y >= Y0 && y < Y1; }
};

// Core always lies inside Shown and starts at the same corner, since the overlap is added only to
// the right and below. The cores tile the picture without gaps or repeats, which the legend counts
// and the page map depend on.
struct GridPage {
    Span Shown; // with the overlap
    Span Core;  // the cells this page alone is for
};

struct Layout {
    double Cell = 0;
    bool Numbers = false;
    int PagesAcross = 1, PagesDown = 1;
    std::vector<GridPage> Pages; // row by row, left to right
    int LegendPages = 1;
};

// Works out cell size, page cuts and legend length without drawing anything, so the page total is
// known before the first title is printed. Both width and height must be above zero, as they are
// divisors here.
Layout LayOut(int width, int height, const Paper& paper, std::size_t legendEntries) {
    Layout out;
    const double areaW = paper.Width - 2 * kMargin - kLabels, areaH = paper.Height - 2 * kMargin - kHeader - kLabels;
    // The largest square cell that lets the whole picture fit one page. On a4 the grid area is
    // 519.28 x 747.89 points, so a 40 x 50 picture gets min(22, 12.98, 14.96) = 12.98.
    const double single = std::min({kLargestCell, areaW / width, areaH / height});
    std::vector<int> xs, ys;
    // On a4 a picture up to 57 x 83 cells stays on one page: 519.28 / 57 is 9.11, but 58 columns
    // would give 8.95 and cut the chart into pages.
    if (single >= kSmallestSinglePageCell) {
        out.Cell = single;
        out.Pages.push_back({{0, 0, width, height}, {0, 0, width, height}});
    } else {
        out.Cell = kPagedCell;
        // Rounded down to whole cells: on a4 a page takes 43 columns and 62 rows of 12 points.
        const int fitW = int(areaW / out.Cell), fitH = int(areaH / out.Cell);
        // The overlap takes its room from the page, so a core may hold at most 41 x 60 cells on
        // a4. The floor of 1 keeps the divisions below valid should the paper or cell constants
        // change a lot.
        const int mostX = std::max(1, fitW - kOverlap), mostY = std::max(1, fitH - kOverlap);
        // Division rounded up: 100 columns at 41 a page give (100 + 40) / 41 = 3 pages.
        out.PagesAcross = (width + mostX - 1) / mostX;
        out.PagesDown = (height + mostY - 1) / mostY;
        // The cells shared out evenly, so no page holds only a sliver.
        const int stepX = (width + out.PagesAcross - 1) / out.PagesAcross;
        // Also rounded up. The step never exceeds mostX or mostY, so a core with its overlap still
        // fits the page, and the last page never comes out empty.
        const int stepY = (height + out.PagesDown - 1) / out.PagesDown;
        for (int r = 0; r < out.PagesDown; ++r)
            for (int c = 0; c < out.PagesAcross; ++c) {
                GridPage page;
                // With 100 columns on 3 pages the step is 34, so the cores are 0-34, 34-68 and
                // 68-100; filling each page to 41 would have left 18 columns for the last.
                page.Core = {c * stepX, r * stepY, std::min(width, (c + 1) * stepX), std::min(height, (r + 1) * stepY)};
                // The clamp leaves the last column and row of pages without overlap. In the same
                // example the pages show 0-36, 34-70 and 68-100.
                page.Shown = {page.Core.X0, page.Core.Y0, std::min(width, page.Core.X1 + kOverlap),
                              std::min(height, page.Core.Y1 + kOverlap)};
                out.Pages.push_back(page);
            }
    }
    // Paged charts sit exactly on this limit, so they have numbers; single-page charts with cells
    // from 9 up to 12 points show symbols alone.
    out.Numbers = out.Cell >= kNumberedCell;
    // The first page's lower half and every further legend page are two columns of entries.
    const int firstRows = int((paper.Height * 0.5 - kMargin - kHeader) / kLegendRow);
    // These row counts must agree with the legend loop in Run, which starts at the same heights
    // and breaks at the bottom margin. If they drift apart, the printed page total and the grid
    // page numbers no longer match the document.
    const int moreRows = int((paper.Height - 2 * kMargin - kHeader) / kLegendRow);
    const int first = 2 * std::max(1, firstRows), more = 2 * std::max(1, moreRows);
    // On a4 the first page takes 2 x 20 = 40 entries and each further one 2 x 42 = 84, so 40
    // colours need one page and 41 need two. The early case also keeps the unsigned subtraction
    // from wrapping below zero.
    out.LegendPages = legendEntries <= std::size_t(first) ? 1 : 1 + int((legendEntries - first + more - 1) / more);
    return out;
}

// Turns a chart row into the picture's y: in a picture 50 high, row 0 reads y = 49 and row 49
// reads y = 0. Cell lookups here go through it, or the chart would come out upside down.
const ImageViewInfo::NodeInfo& At(const ImageViewInfo& info, int column, int row) {
    return info.Cell(column, info.Height - 1 - row);
}

// Adds the outline to the current path, scaled by r, and leaves painting to the caller. The
// outline's Y counts up and the page's counts down, hence the minus.
void Path(cairo_t* cr, int shape, double cx, double cy, double r) {
    const auto& outline = SymbolOutline(shape);
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const double x = cx + outline[i].X * r, y = cy - outline[i].Y * r;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// A symbol of `side` points centred at (cx, cy), in the current colour.
void DrawSymbol(cairo_t* cr, const PaletteSymbol& s, double cx, double cy, double side) {
    const double r = side / 2;
    // The shape's own middle, which need not be the centre of its box; the dot and the half fill
    // are placed from it.
    const SymbolPoint centre = SymbolCentre(s.Shape);
    // The clip and the line width set below must not outlive the symbol: the tier dots lie to the
    // right of it, and a clip still in force would cut into them.
    cairo_save(cr);
    Path(cr, s.Shape, cx, cy, r);
    if (s.Fill == SymbolFill::Solid) {
        cairo_fill(cr);
    } else {
        // Keeps the path, because the stroke that follows draws the same outline. The clip then
        // confines the ring, the dot and the half fill to the shape.
        cairo_clip_preserve(cr);
        cairo_set_line_width(cr, r * 0.5); // half of it falls inside the clip: a ring of r / 4
        cairo_stroke(cr);
        if (s.Fill == SymbolFill::Dot) {
            // The arc can start without a move because the stroke has emptied the path; cairo
            // would otherwise join the old point to the arc with a line.
            cairo_arc(cr, cx + centre.X * r, cy - centre.Y * r, r * 0.27, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
        } else if (s.Fill == SymbolFill::Half) {
            // Covers everything from the middle of the shape downwards and beyond its edge; the
            // clip trims it to the lower part of the outline.
            cairo_rectangle(cr, cx - r, cy - centre.Y * r, 2 * r, 2 * r);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    // One small dot for each tier, stacked upwards from the bottom right corner, so symbols alike
    // in shape and fill stay distinct. Tier 0 has none.
    for (int p = 0; p < s.Tier; ++p) {
        cairo_arc(cr, cx + r * 1.1, cy + r - p * r * 0.45, r * 0.16, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
    }
}

// y is the baseline. alignX 0 starts the text at x, 0.5 centres it on x and 1 ends it there.
void Text(cairo_t* cr, const std::string& text, double x, double y, double size, double alignX = 0) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // For centred and right-aligned text the bearing is taken off too, so it is the inked part
    // that lines up with x and not the pen's starting point.
    cairo_move_to(cr, x - (e.width * alignX + e.x_bearing * (alignX > 0 ? 1 : 0)), y);
    cairo_show_text(cr, text.c_str());
}

std::string Hex(Rgba8 c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
    return text;
}

// Filled counts those of the Count cells that are already complete, so Count - Filled is what the
// player still has to place.
struct LegendEntry {
    std::int32_t Number = 0;
    Rgba8 Color;
    std::int64_t Count = 0, Filled = 0;
};

// Draws each page's core to scale, as the shown areas would overlap, and labels it with its page
// number in the document, not its place in the grid. The map is centred across the page and starts
// at top.
void DrawPageMap(cairo_t* cr, const Work& work, const Layout& layout, int firstGridPage, double top, double bottom,
                 double pageWidth) {
    const ImageViewInfo& info = work.Info;
    const double availW = pageWidth - 2 * kMargin, availH = bottom - top;
    // One scale for both directions keeps the picture's proportions; the tighter direction
    // decides.
    const double scale = std::min(availW / info.Width, availH / info.Height);
    const double left = kMargin + (availW - info.Width * scale) / 2;
    cairo_set_line_width(cr, 0.8);
    for (std::size_t i = 0; i < layout.Pages.size(); ++i) {
        const Span& c = layout.Pages[i].Core;
        cairo_rectangle(cr, left + c.X0 * scale, top + c.Y0 * scale, (c.X1 - c.X0) * scale, (c.Y1 - c.Y0) * scale);
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        Text(cr, std::to_string(firstGridPage + int(i)), left + (c.X0 + c.X1) * scale / 2,
             top + (c.Y0 + c.Y1) * scale / 2 + 5, 14, 0.5);
    }
}

// x and y are the top left corner of a row kLegendRow high; the fixed offsets line the entries up
// into columns.
void DrawLegendEntry(cairo_t* cr, const LegendEntry& e, bool fromKey, double x, double y) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, std::to_string(e.Number), x + 22, y + 12, 10, 1);
    cairo_rectangle(cr, x + 28, y + 2, 14, 14);
    cairo_set_source_rgb(cr, e.Color.R / 255.0, e.Color.G / 255.0, e.Color.B / 255.0);
    cairo_fill_preserve(cr);
    // Black again after the swatch, both for its border, which keeps pale colours visible on white
    // paper, and for the symbol and texts that follow.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    DrawSymbol(cr, SymbolOf(e.Number), x + 56, y + 9, 12);
    Text(cr, Hex(e.Color), x + 70, y + 12, 10);
    std::string count = std::to_string(e.Count);
    if (fromKey) count += "  (" + std::to_string(e.Count - e.Filled) + " left)";
    Text(cr, count, x + 120, y + 12, 10);
}

// Paints in layers: shading and symbols cell by cell, then the grid, then the dashed borders and
// numbers, so that no cell's shading covers a line.
void DrawGridPage(cairo_t* cr, const Work& work, const Layout& layout, const GridPage& page, int index, int total) {
    const ImageViewInfo& info = work.Info;
    const double cell = layout.Cell;
    const double left = kMargin + kLabels, top = kMargin + kHeader + kLabels;
    const Span& s = page.Shown;
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, work.Name + "  page " + std::to_string(index) + " of " + std::to_string(total) + "  columns " +
                 std::to_string(s.X0 + 1) + "-" + std::to_string(s.X1) + ", rows " + std::to_string(s.Y0 + 1) + "-" +
                 std::to_string(s.Y1),
         kMargin, kMargin + 11, 10);
    for (int row = s.Y0; row < s.Y1; ++row)
        for (int col = s.X0; col < s.X1; ++col) {
            const double x = left + (col - s.X0) * cell, y = top + (row - s.Y0) * cell;
            const ImageViewInfo::NodeInfo& node = At(info, col, row);
            const bool overlap = !page.Core.Contains(col, row);
            if (node.isComplete || overlap) {
                // A filled cell keeps the darker grey even inside the overlap, so progress reads
                // the same on both pages that show it.
                const double g = node.isComplete ? 0.80 : 0.92;
                cairo_set_source_rgb(cr, g, g, g);
                cairo_rectangle(cr, x, y, cell, cell);
                cairo_fill(cr);
            }
            const ColorItemInfo* entry = const_cast<ImageViewInfo&>(info).FindColorItem(node.Color);
            // A cell whose colour has no legend entry gets no symbol, but it keeps its shading and
            // its grid lines.
            if (!entry) continue;
            const double ink = node.isComplete ? 0.45 : 0;
            cairo_set_source_rgb(cr, ink, ink, ink);
            if (layout.Numbers) {
                // The symbol moves left of the middle and shrinks to leave the right part of the
                // cell for the number.
                DrawSymbol(cr, SymbolOf(entry->Number), x + cell * 0.3, y + cell * 0.5, cell * 0.44);
                Text(cr, std::to_string(entry->Number), x + cell * 0.76, y + cell * 0.66, cell * 0.36, 0.5);
            } else {
                DrawSymbol(cr, SymbolOf(entry->Number), x + cell * 0.5, y + cell * 0.5, cell * 0.7);
            }
        }
    // The grid: thin lines, every tenth a strong one; the overlap's border dashed.
    for (int col = s.X0; col <= s.X1; ++col) {
        // Counted from the picture's edge, not the page's, so the strong lines carry on across
        // pages: a page starting at column 34 has its first one at 40.
        const bool tenth = col % 10 == 0;
        cairo_set_source_rgb(cr, tenth ? 0 : 0.6, tenth ? 0 : 0.6, tenth ? 0 : 0.6);
        cairo_set_line_width(cr, tenth ? 0.9 : 0.3);
        cairo_move_to(cr, left + (col - s.X0) * cell, top);
        cairo_line_to(cr, left + (col - s.X0) * cell, top + (s.Y1 - s.Y0) * cell);
        cairo_stroke(cr);
    }
    // The end is included here, unlike in the cell loops, because n rows have n + 1 lines.
    for (int row = s.Y0; row <= s.Y1; ++row) {
        const bool tenth = row % 10 == 0;
        cairo_set_source_rgb(cr, tenth ? 0 : 0.6, tenth ? 0 : 0.6, tenth ? 0 : 0.6);
        cairo_set_line_width(cr, tenth ? 0.9 : 0.3);
        cairo_move_to(cr, left, top + (row - s.Y0) * cell);
        cairo_line_to(cr, left + (s.X1 - s.X0) * cell, top + (row - s.Y0) * cell);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double dash[] = {3, 2};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.2);
    // True only where a further page follows to the right; the dashes mark where this page's own
    // cells end and stick out 6 points at both ends.
    if (page.Core.X1 < s.X1) {
        cairo_move_to(cr, left + (page.Core.X1 - s.X0) * cell, top - 6);
        cairo_line_to(cr, left + (page.Core.X1 - s.X0) * cell, top + (s.Y1 - s.Y0) * cell + 6);
        cairo_stroke(cr);
    }
    if (page.Core.Y1 < s.Y1) {
        cairo_move_to(cr, left - 6, top + (page.Core.Y1 - s.Y0) * cell);
        cairo_line_to(cr, left + (s.X1 - s.X0) * cell + 6, top + (page.Core.Y1 - s.Y0) * cell);
        cairo_stroke(cr);
    }
    // The same context draws the next pages, so the lines must be made solid again or their grids
    // would be dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Numbers every 10 cells, above the columns and left of the rows.
    for (int col = s.X0; col < s.X1; ++col)
        if ((col + 1) % 10 == 0) Text(cr, std::to_string(col + 1), left + (col - s.X0 + 0.5) * cell, top - 4, 8, 0.5);
    // The label belongs to the cell just before a strong line: row index 9 is labelled 10, and the
    // line below it is the strong one.
    for (int row = s.Y0; row < s.Y1; ++row)
        if ((row + 1) % 10 == 0) Text(cr, std::to_string(row + 1), left - 2, top + (row - s.Y0 + 0.5) * cell + 3, 8, 1);
}

// Left, top, right, bottom, counted from 0 with the ends excluded, unlike the ranges printed in
// the page headers.
json::Value SpanJson(const Span& s) { return json::Value::array({s.X0, s.Y0, s.X1, s.Y1}); }

int Usage() {
    std::fprintf(stderr, "usage: pixelgem-tool chart PICTURE.png|KEY [--data-dir DIR] [--paper a4|letter] [--json] OUT.pdf\n");
    return 2;
}

// Reads the options, loads the picture, lays it out, counts the colours and then draws. Returns 2
// for a wrong command line and 1 when loading or writing fails.
int Run(const Args& args) {
    std::vector<std::string> plain;
    std::string dataDir, paperName = "a4";
    bool asJson = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data-dir") {
            if (!TakeValue(args, i, dataDir)) return 2;
        } else if (args[i] == "--paper") {
            if (!TakeValue(args, i, paperName)) return 2;
        } else if (args[i] == "--json") {
            asJson = true;
        } else if (args[i].starts_with("--")) {
            return Usage();
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2) return Usage();
    const Paper* paper = nullptr;
    for (const Paper& p : kPapers)
        if (paperName == p.Name) paper = &p;
    if (!paper) {
        std::fprintf(stderr, "error: --paper must be a4 or letter\n");
        return 2;
    }
    const std::string& source = plain[0];
    const std::string& outPath = plain[1];
    // A picture file names itself by its extension or folder; anything else is a picture key.
    const bool isFile = source.ends_with(".png") || source.find('/') != std::string::npos;
    Result<Work> loaded = isFile ? LoadWorkFromFile(source) : LoadWorkByKey(source, dataDir);
    if (!loaded) {
        std::fprintf(stderr, "error: %s\n", loaded.Message().c_str());
        return 1;
    }
    const Work& work = *loaded;
    const ImageViewInfo& info = work.Info;

    const Layout layout = LayOut(info.Width, info.Height, *paper, info.ColorsMas.size());
    // The legend counts every cell once, on the page that holds it outside the overlap.
    std::map<std::int32_t, LegendEntry> legend;
    // Starting every colour at zero lists even those that no cell uses. The map sorts the entries
    // by number, for both the drawn legend and the JSON.
    for (const ColorItemInfo& e : info.ColorsMas) legend[e.Number] = {e.Number, e.Color, 0, 0};
    for (const GridPage& page : layout.Pages)
        for (int row = page.Core.Y0; row < page.Core.Y1; ++row)
            for (int col = page.Core.X0; col < page.Core.X1; ++col) {
                const ImageViewInfo::NodeInfo& node = At(info, col, row);
                if (const ColorItemInfo* e = const_cast<ImageViewInfo&>(info).FindColorItem(node.Color)) {
                    ++legend[e->Number].Count;
                    if (node.isComplete) ++legend[e->Number].Filled;
                }
            }

    // Page numbers start at 1 and the legend comes first: with 2 legend pages and 6 grid pages the
    // grids are pages 3 to 8 of 8.
    const int gridStart = 1 + layout.LegendPages;
    const int total = layout.LegendPages + int(layout.Pages.size());
    cairo_surface_t* surface = cairo_pdf_surface_create(outPath.c_str(), paper->Width, paper->Height);
    // Cairo hands back a surface object even when it cannot open the file, so the status tells of
    // failure and the object must still be released.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "error: %s: %s\n", outPath.c_str(), cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return 1;
    }
    cairo_t* cr = cairo_create(surface);
    // Chosen once for the whole document; Text changes only the size.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    // The first page: title, page map, then the legend, continued on further pages when long.
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, work.Name + "  " + std::to_string(info.Width) + " x " + std::to_string(info.Height) + " cells, " +
                 std::to_string(info.ColorsMas.size()) + " colours, " + std::to_string(total) + " pages",
         kMargin, kMargin + 12, 12);
    DrawPageMap(cr, work, layout, gridStart, kMargin + kHeader + 8, paper->Height * 0.5 - 10, paper->Width);
    double top = paper->Height * 0.5 + kHeader, y = top;
    int column = 0;
    const double columnWidth = (paper->Width - 2 * kMargin) / 2;
    for (const auto& [number, entry] : legend) {
        // The entry would cross the bottom margin: go to the second column, or from there to a new
        // page, whose columns start near the top because it has no map.
        if (y + kLegendRow > paper->Height - kMargin) {
            if (column == 0) {
                column = 1;
            } else {
                cairo_show_page(cr);
                column = 0;
                top = kMargin + kHeader;
            }
            y = top;
        }
        DrawLegendEntry(cr, entry, work.FromKey, kMargin + column * columnWidth, y);
        y += kLegendRow;
    }
    // Ends the last legend page; the loop above ends only the pages it moves on from.
    cairo_show_page(cr);
    for (std::size_t i = 0; i < layout.Pages.size(); ++i) {
        DrawGridPage(cr, work, layout, layout.Pages[i], gridStart + int(i), total);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF, so a failure such as a full disk may show only now.
    // The status has to be read after this and before the surface is released.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "error: %s: %s\n", outPath.c_str(), cairo_status_to_string(status));
        return 1;
    }

    // Reached only once the PDF is complete, so a failed chart prints no layout.
    if (asJson) {
        json::Value out = json::Value::object();
        out["picture"] = work.Name;
        out["width"] = info.Width;
        out["height"] = info.Height;
        out["paper"] = paper->Name;
        out["cellPoints"] = layout.Cell;
        out["numbersInCells"] = layout.Numbers;
        out["documentPages"] = total;
        json::Value pages = json::Value::array();
        for (std::size_t i = 0; i < layout.Pages.size(); ++i)
            pages.push_back({{"page", gridStart + int(i)},
                             {"cells", SpanJson(layout.Pages[i].Shown)},
                             {"core", SpanJson(layout.Pages[i].Core)}});
        out["pages"] = std::move(pages);
        json::Value entries = json::Value::array();
        for (const auto& [number, e] : legend)
            entries.push_back({{"number", number}, {"color", Hex(e.Color)}, {"symbol", SymbolName(SymbolOf(number))},
                               {"count", e.Count}, {"filled", e.Filled}});
        out["legend"] = std::move(entries);
        std::printf("%s\n", json::Dump(out).c_str());
    }
    return 0;
}

Registration reg{"chart",
                 "PICTURE.png|KEY [--data-dir DIR] [--paper a4|letter] [--json] OUT.pdf  a printable chart of a picture, "
                 "with the player's progress for a KEY",
                 &Run};

} // namespace
} // namespace pg::tool
