#include "create/PictureLimits.h"

#include "model/PageArea.h"
#include "base/Log.h"

#include <string>

#include <algorithm>
#include <cmath>

namespace pg {

PictureLimits PictureLimits::Make(int stepSize, int minSize, int maxSize, int defaultSize, int minColors, int maxColors) {
    PictureLimits l;
    // Each value is within its own range (remote values are checked as they are read), but the
    // smallest side may still lie above the largest: the slider then has the one side.
    if (maxSize < minSize) {
        Log::Warning("[PictureLimits] camera_max_size " + std::to_string(maxSize) + " is below camera_min_size " +
                     std::to_string(minSize) + "; using " + std::to_string(minSize));
        maxSize = minSize;
    }
    l.StepSize = stepSize;
    l.MinSize = minSize;
    l.MaxSize = maxSize;
    l.DefaultSize = std::clamp(defaultSize, minSize, std::max(minSize, maxSize));
    // A step of 0 would make the slider endless; such limits are a configuration error, so the
    // slider then has no steps at all.
    l.FullSize = stepSize > 0 ? std::floor(float(maxSize - minSize) / float(stepSize)) : 0.0f;
    l.MinColors = minColors;
    l.MaxColors = maxColors;
    return l;
}

PictureLimits PictureLimits::FromRemote(const RemoteConfigService& remote) {
    return Make(remote.GetValueInt(RemoteConfigs::camera_step_size), remote.GetValueInt(RemoteConfigs::camera_min_size),
                remote.GetValueInt(RemoteConfigs::camera_max_size), remote.GetValueInt(RemoteConfigs::camera_default_size),
                remote.GetValueInt(RemoteConfigs::camera_min_colors), remote.GetValueInt(RemoteConfigs::camera_max_colors));
}

int PictureLimits::RequestedSize(float value) const { return MinSize + RoundHalfEven(value) * StepSize; }

int PictureLimits::SideFor(float value, int sourceWidth, int sourceHeight) const {
    // The source can push the side below MinSize: a 15 × 300 photo gives 15.
    return std::min(RequestedSize(value), std::min(sourceWidth, sourceHeight));
}

int PictureLimits::ColorsFor(float value) const {
    // With the default limits, position 3 of 6 gives t = 0.5 and so 24 colours.
    float t = FullSize > 0 ? std::clamp(value / FullSize, 0.0f, 1.0f) : 0.0f;
    return RoundHalfEven(float(MinColors) + float(MaxColors - MinColors) * t);
}

float PictureLimits::DefaultValue() const {
    // Avoids dividing by an empty range. With the default limits the result is 6 × 20 / 60 = 2,
    // which RequestedSize turns back into 40.
    if (MaxSize == MinSize) return 0;
    return FullSize * float(DefaultSize - MinSize) / float(MaxSize - MinSize);
}

} // namespace pg
