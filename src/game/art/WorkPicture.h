#pragma once
// A painted work as a picture: each cell a block of `cell` × `cell` pixels, a filled cell its
// diamond as the board draws it (GameArt's gem tinted with the colour, over the colour), an unfilled
// cell the grey of its colour's lightness with its number in dark digits (when the block is large
// enough to read them). What pixelgem-tool export and the win window's "Save picture" write.
#include "base/Image.h"
#include "model/ImageViewInfo.h"

#include <filesystem>
#include <string>

namespace pg {

struct WorkPicture {
    static constexpr int MinCell = 1;
    static constexpr int MaxCell = 64;
    static constexpr int DefaultCell = 16;

    // An empty image when the cell size is outside MinCell..MaxCell or the picture would be
    // larger than Image allows.
    static Image Draw(const ImageViewInfo& work, int cell = DefaultCell);
    // Draws the work and writes it as PNG to `path` (atomically); the error says why it was not.
    static Result<void> Save(const ImageViewInfo& work, const std::filesystem::path& path, int cell = DefaultCell);
    // The file name a saved work takes in a folder: "pixelgem-KEY.png", or none for a key that is
    // not a plain file name.
    static std::string FileName(const std::string& key);
};

} // namespace pg
