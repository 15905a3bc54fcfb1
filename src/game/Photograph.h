#pragma once
// The photograph of a finished picture for the win window: every cell's diamond, the board's own
// gem in the cell's colour, on the light board, centred on a transparent square.
#include "engine/render/Texture.h"

namespace pg {

class ImageViewInfo;

// A square texture of about `side` pixels (a whole number of pixels per cell).
TexturePtr PhotographPicture(const ImageViewInfo& picture, int side = 512);

} // namespace pg
