#pragma once
// The standard named easings: progress 0..1 in, eased progress out (0 at 0 and 1 at 1; back
// and elastic overshoot in between). Tweens default to OutQuad.
#include <optional>
#include <string_view>

namespace pg {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// t is clamped to 0..1.
float Evaluate(Ease ease, float t);

// "OutQuad" and so on; parsing ignores letter case.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

} // namespace pg
