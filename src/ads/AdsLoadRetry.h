#pragma once
// The pause before loading again after a failed load: 2, 4, 8, 16, 32, then 64 seconds for good.
#include <algorithm>

namespace pg {

inline double RetryDelaySeconds(int retryAttempt) {
    return double(1 << std::clamp(retryAttempt, 0, 6));
}

} // namespace pg
