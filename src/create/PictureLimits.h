#pragma once
// The size and colour count of a photo picture for a slider position. The limits come from the
// remote values camera_step_size, camera_min_size, camera_max_size, camera_default_size,
// camera_min_colors and camera_max_colors, read once.
#include "services/config/RemoteConfigService.h"

namespace pg {

struct PictureLimits {
    int StepSize = 10;
    int MinSize = 20;
    int MaxSize = 80;
    int DefaultSize = 40; // clamped to MinSize..MaxSize
    float FullSize = 6;   // slider steps: floor((MaxSize - MinSize) / StepSize)
    int MinColors = 8;
    int MaxColors = 40;

    static PictureLimits Make(int stepSize, int minSize, int maxSize, int defaultSize, int minColors, int maxColors);
    static PictureLimits FromRemote(const RemoteConfigService& remote);

    // MinSize + round(v) × StepSize (halves to even).
    int RequestedSize(float value) const;
    // The requested size, but no larger than the shorter side of the source.
    int SideFor(float value, int sourceWidth, int sourceHeight) const;
    // round(MinColors + (MaxColors - MinColors) × clamp(v / FullSize, 0, 1)).
    int ColorsFor(float value) const;
    // The slider position of DefaultSize.
    float DefaultValue() const;
};

} // namespace pg
