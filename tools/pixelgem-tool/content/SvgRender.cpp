/*
 * Parses SVG text into a document handle and draws a chosen part of it into a raster. Parse
 * settles the aspect once; Render maps the frame to a viewport, lets librsvg draw on a cairo
 * surface and converts the pixels to straight alpha. Without PIXELGEM_HAVE_RSVG the same interface
 * is built from stubs that return errors, so callers need no conditional code.
 */
#include "content/SvgRender.h"

#include <algorithm>
#include <string>

#ifdef PIXELGEM_HAVE_RSVG
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

namespace pg::content {

#ifdef PIXELGEM_HAVE_RSVG

struct SvgArt::Handle {
    RsvgHandle* Svg = nullptr;
    ~Handle() {
        if (Svg) g_object_unref(Svg);
    }
};

namespace {

// Takes over the error and frees it, so the caller must not use it afterwards. A null error gives
// the fallback.
std::string TakeMessage(GError* error, const char* fallback) {
    if (!error) return fallback;
    std::string message = error->message ? error->message : fallback;
    g_error_free(error);
    return message;
}

// Width and height in the document's own units: the view box when there is one, else the
// intrinsic size; 0 when neither says.
void DocumentSize(RsvgHandle* svg, double& width, double& height) {
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength w{}, h{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(svg, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &box);
    // The view box wins even when the document also states a width and height; an empty one falls
    // through to the pixel size.
    if (hasViewBox && box.width > 0 && box.height > 0) {
        width = box.width;
        height = box.height;
        return;
    }
    double pw = 0, ph = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(svg, &pw, &ph) && pw > 0 && ph > 0) {
        width = pw;
        height = ph;
        return;
    }
    width = height = 0;
}

} // namespace

Result<SvgArt> SvgArt::Parse(std::string_view text) {
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!svg) return Error("not an SVG document: " + TakeMessage(error, "unreadable"));
    // Owned from here on, so the early return for a document without size also releases the
    // librsvg handle.
    auto handle = std::make_unique<Handle>();
    handle->Svg = svg;
    double width = 0, height = 0;
    DocumentSize(svg, width, height);
    if (width <= 0 || height <= 0) return Error("the SVG document has no size or view box");
    return SvgArt(std::move(handle), width / height);
}

Result<Raster> SvgArt::Render(int width, int height, const Frame& frame) const {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return Error("render size out of range");
    if (frame.Width() <= 0 || frame.Height() <= 0) return Error("empty render frame");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Error("cannot allocate the render surface");
    }
    cairo_t* cr = cairo_create(surface);
    // The viewport places the whole document so that just the frame covers the surface. For a 64
    // pixel wide output and a frame from 0.25 to 0.75, the document is 64 / 0.5 = 128 pixels wide
    // and starts at -32, which puts its pixels 32 to 96 on the surface.
    RsvgRectangle viewport{};
    viewport.width = width / frame.Width();
    viewport.height = height / frame.Height();
    viewport.x = -frame.X0 * viewport.width;
    viewport.y = -frame.Y0 * viewport.height;
    GError* error = nullptr;
    bool drawn = rsvg_handle_render_document(handle_->Svg, cr, &viewport, &error);
    cairo_destroy(cr);
    if (!drawn) {
        cairo_surface_destroy(surface);
        return Error("cannot render the SVG document: " + TakeMessage(error, "unknown error"));
    }
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);

    Raster out(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so each is found by the stride, not by width * 4.
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo keeps premultiplied native-endian ARGB.
            std::uint32_t p = row[x];
            unsigned a = p >> 24;
            Rgba& c = out.At(x, y);
            c.A = std::uint8_t(a);
            // Fully transparent pixels keep the raster's fill colour; going on would divide by
            // zero.
            if (a == 0) continue;
            // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128
            // = 128. The cap keeps a channel larger than its alpha from wrapping around.
            auto un = [a](unsigned v) { return std::uint8_t(std::min(255u, (v * 255 + a / 2) / a)); };
            c.R = un((p >> 16) & 0xff);
            c.G = un((p >> 8) & 0xff);
            c.B = un(p & 0xff);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

#else

// Must be a complete type even when empty, because the unique_ptr destroys it.
struct SvgArt::Handle {};

Result<SvgArt> SvgArt::Parse(std::string_view) {
    return Error("this pixelgem-tool was built without librsvg (install librsvg2-dev and rebuild)");
}

Result<Raster> SvgArt::Render(int, int, const Frame&) const { return Error("built without librsvg"); }

#endif

SvgArt::SvgArt(std::unique_ptr<Handle> handle, double aspect) : handle_(std::move(handle)), aspect_(aspect) {}
// The moves and the destructor are defined here, where Handle is complete, since the header only
// declares it. A moved-from SvgArt has no handle and must not be rendered.
SvgArt::SvgArt(SvgArt&&) noexcept = default;
SvgArt& SvgArt::operator=(SvgArt&&) noexcept = default;
SvgArt::~SvgArt() = default;

} // namespace pg::content
