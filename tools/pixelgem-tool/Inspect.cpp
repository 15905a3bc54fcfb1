// pixelgem-tool inspect PICTURE [--json]: the picture model the game builds from an image.
#include "Command.h"

#include "model/PictureBounds.h"
#include "model/ProgressGrid.h"
#include "model/SizeClass.h"
#include "model/SourceImageHelper.h"
#include "platform/Files.h"
#include "platform/image/ImageCodec.h"
#include "platform/json/Json.h"

#include <cstdio>

namespace pg::tool {
namespace {

// The page size the game opens pictures with.
constexpr PageSize GamePageSize{10, 20};

// Gives '#' and two lower-case hex digits per channel, alpha last: R 255, G 128, B 0, A 255
// becomes "#ff8000ff". ToJson and PrintText both use it, so the two reports spell colours alike.
std::string HexColor(Rgba8 c) {
    // Nine characters and the closing NUL fill the ten bytes exactly, so a longer format needs a
    // larger array.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.R, c.G, c.B, c.A);
    return text;
}

// Builds the whole report as one value for Inspect to dump. Pages and palette entries keep the
// order they have in `info`.
json::Value ToJson(const ImageViewInfo& info) {
    json::Value out = json::Value::object();
    out["width"] = info.Width;
    out["height"] = info.Height;
    // Width is widened before the multiplication: 50000 x 50000 is 2500000000, which does not fit
    // a 32-bit int.
    out["difficulty"] = std::string(ToString(GetDifficulty(std::int64_t(info.Width) * info.Height)));
    json::Value pages = json::Value::array();
    for (const PageInfo& page : info.PageArea.Pages) {
        json::Value p = json::Value::object();
        p["index"] = page.Index;
        p["row"] = page.RowIndex;
        p["column"] = page.ColumnIndex;
        // Each area becomes a two-element array, First and then End, the same two numbers
        // PrintText joins with "..".
        p["x"] = {page.XArea.First, page.XArea.End};
        p["y"] = {page.YArea.First, page.YArea.End};
        pages.push_back(std::move(p));
    }
    out["pages"] = std::move(pages);
    json::Value palette = json::Value::array();
    for (const ColorItemInfo& entry : info.ColorsMas) {
        json::Value e = json::Value::object();
        e["number"] = entry.Number;
        e["color"] = HexColor(entry.Color);
        e["count"] = entry.Count;
        palette.push_back(std::move(e));
    }
    out["palette"] = std::move(palette);
    return out;
}

// Prints the same model as ToJson for a reader, and adds the picture's name and the total cell
// count, which the JSON does not hold.
void PrintText(const std::string& name, const ImageViewInfo& info) {
    const std::int64_t cells = std::int64_t(info.Width) * info.Height;
    std::printf("%s: %d x %d cells (%lld), %s\n", name.c_str(), info.Width, info.Height, static_cast<long long>(cells),
                std::string(ToString(GetDifficulty(cells))).c_str());
    const auto& area = info.PageArea;
    std::printf("pages: %d columns x %d rows\n", area.PagesInColumn(), area.PagesInRaw());
    for (const PageInfo& page : area.Pages)
        std::printf("  page %3d  column %d row %d  x %d..%d  y %d..%d\n", page.Index, page.ColumnIndex, page.RowIndex,
                    page.XArea.First, page.XArea.End, page.YArea.First, page.YArea.End);
    std::printf("palette: %zu colours\n", info.ColorsMas.size());
    for (const ColorItemInfo& entry : info.ColorsMas)
        std::printf("  %3d  %s  %d\n", entry.Number, HexColor(entry.Color).c_str(), entry.Count);
}

// Returns 2 for a bad command line, 1 when the picture cannot be read or decoded and 0 after a
// report. Errors go to stderr, so stdout holds nothing but the report and `--json` output can be
// piped to a parser.
int Inspect(const Args& args) {
    std::vector<std::string> paths;
    bool asJson = false;
    bool badOption = false;
    // Options may stand before or after the picture. An unknown one is only noted here, and the
    // check after the loop refuses it together with a missing or second picture.
    for (const auto& arg : args) {
        if (arg == "--json") asJson = true;
        else if (arg.starts_with("--")) badOption = true;
        else paths.push_back(arg);
    }
    if (paths.size() != 1 || badOption) {
        std::fprintf(stderr, "usage: pixelgem-tool inspect PICTURE.png [--json]\n");
        return 2;
    }
    const std::string& path = paths.front();
    auto bytes = files::ReadAll(path, 64ull << 20);
    if (!bytes) {
        std::fprintf(stderr, "error: %s\n", bytes.Message().c_str());
        return 1;
    }
    // A picture larger than the game plays is refused from its header.
    auto image = PictureBounds::Decode(*bytes);
    if (!image) {
        std::fprintf(stderr, "error: %s: %s\n", path.c_str(), image.Message().c_str());
        return 1;
    }
    // The grid is made new at the picture's own size; no saved progress is loaded for the report.
    ProgressGrid grid(image->Width(), image->Height());
    ImageViewInfo info = SourceImageHelper::GetImageInfo(*image, grid, GamePageSize, AutoSaveSteps{});
    if (asJson) std::printf("%s\n", json::Dump(ToJson(info)).c_str());
    else PrintText(path, info);
    return 0;
}

Registration inspectCommand{"inspect", "PICTURE.png [--json]  size, size class, page split and palette of a picture",
                            &Inspect};

} // namespace
} // namespace pg::tool
