#pragma once
// A burst of sparks and stars flying out from a point of an interface object and fading: the win
// window's fireworks and the congratulation ribbon's sparkle.
#include "engine/render/Texture.h"
#include "base/Math.h"

namespace pg {

class GameObject;

// `centre` is measured from the lower-left corner of `parent`; the sparks remove themselves.
void SparkBurst(GameObject& parent, Vec2 centre, Color colour, int count, float radius, float seconds = 1.0f);

} // namespace pg
