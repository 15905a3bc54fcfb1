#pragma once
// Renders SVG documents into RGBA rasters (librsvg and cairo). Without librsvg in the build every
// call fails with a clear message.
#include "content/Raster.h"
#include "base/Result.h"

#include <memory>
#include <string_view>

namespace pg::content {

// A part of the document, as fractions of its width and height (0..1 is the whole document;
// values outside add empty margin).
struct Frame {
    double X0 = 0, Y0 = 0, X1 = 1, Y1 = 1;
    double Width() const { return X1 - X0; }
    double Height() const { return Y1 - Y0; }
};

class SvgArt {
public:
    static Result<SvgArt> Parse(std::string_view text);

    SvgArt(SvgArt&&) noexcept;
    SvgArt& operator=(SvgArt&&) noexcept;
    ~SvgArt();

    // Document width over height.
    double Aspect() const { return aspect_; }

    // Draws `frame` of the document stretched over width x height pixels. The caller keeps the
    // frame's aspect equal to the output's (times the document aspect) to avoid distortion.
    Result<Raster> Render(int width, int height, const Frame& frame = {}) const;

private:
    struct Handle;
    SvgArt(std::unique_ptr<Handle> handle, double aspect);
    std::unique_ptr<Handle> handle_;
    double aspect_ = 1;
};

} // namespace pg::content
