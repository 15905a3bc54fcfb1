// The game configuration asset: any text either parses or is refused, and whatever parses can be
// asked for every remote value's default.
#include "FuzzSupport.h"

#include "services/config/GameConfig.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    auto config = GameConfig::Parse(fuzz::Text(data, size));
    if (!config) return 0;
    for (const auto& info : kRemoteConfigKeys) (void)config->GetRemoteConfigValue(info.Key);
    (void)config->PreorderedImages(false, 0);
    (void)config->PreorderedImages(true, 1);
    return 0;
}
