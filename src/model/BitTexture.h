#pragma once
// A packed bit grid of w × h cells, kept by the older progress format. Cell (x, y) is bit
// k = y × w + x, in byte k / 8 at bit k mod 8 (least significant first).
#include "base/Result.h"
#include "base/BinaryStream.h"
#include "base/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pg {

class BitTexture {
public:
    static constexpr std::uint8_t version = 0;

    BitTexture() = default;
    BitTexture(std::int32_t width, std::int32_t height);

    std::int32_t w = 0;
    std::int32_t h = 0;
    // w × h / 8 + 1 bytes.
    std::vector<std::uint8_t> bytes;

    // Cells outside the grid read as clear and ignore writes.
    void SetValue(int x, int y, bool value);
    bool GetValue(int x, int y) const;
    // Size from the image; a cell is set where the pixel's alpha is above 10.
    void SetFromTexture(const Image& image);
    // The cached image, or a new one: opaque white for set cells, transparent white for clear ones.
    Image CreateTexture();

    void Save(binary::Writer& writer);
    Result<void> Load(binary::Reader& reader);

private:
    std::optional<Image> cached_;
};

} // namespace pg
