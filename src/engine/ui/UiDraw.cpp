#include "engine/World.h"

namespace pg {

void World::DrawInterface(DrawWriter&) {}

} // namespace pg
