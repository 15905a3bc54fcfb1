/*
 * Holds the process-wide advertising service, with a shared fallback object while none is set.
 */
#include "services/ads/AdsService.h"

namespace pg {

namespace {
NoAdsService& NoAds() {
    static NoAdsService none;
    return none;
}
IAdsService* g_service = nullptr;
} // namespace

IAdsService& IAdsService::Get() { return g_service ? *g_service : NoAds(); }
// The pointer is not owned; passing null brings the fallback back.
void IAdsService::Set(IAdsService* service) { g_service = service; }

} // namespace pg
