#pragma once
// PNG files of rasters for the content tools, through the game's image codec. Opaque rasters
// are written as RGB.
#include "content/Raster.h"
#include "base/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace pg::content {

Result<std::vector<std::uint8_t>> EncodePng(const Raster& raster);
Result<Raster> DecodePng(std::span<const std::uint8_t> bytes);

Result<void> WritePng(const std::filesystem::path& path, const Raster& raster);
Result<Raster> ReadPng(const std::filesystem::path& path);

} // namespace pg::content
