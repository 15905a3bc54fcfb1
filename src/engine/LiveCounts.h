#pragma once
// How many textures and game objects are alive right now, for finding leaks in long runs (the
// scripted play state's "memory" member).
#include <cstddef>

namespace pg {

std::size_t LiveTextureCount();
std::size_t LiveObjectCount();

} // namespace pg
