#pragma once

namespace pg {

// The colour skins; stored by number.
enum class SkinType { blue = 0, wood = 1 };

} // namespace pg
