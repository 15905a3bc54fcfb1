#pragma once
// What the painting screen needs from the application: preferences, remote values, the app
// settings, analytics, the tools, advertising, the progress store and the picture images. The
// start-up (or a test) fills it once; the screen keeps references only.
#include "engine/render/Texture.h"
#include "base/Math.h"
#include "base/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

namespace pg {

namespace prefs {
class PreferenceStore;
}
class RemoteConfigService;
class ApplicationData;
class AnalyticsManager;
class GameToolsManager;
class IAdsService;
class IAudioService;
class ProgressManager;
class RenderDevice;

struct GameServices {
    using ImageCallback = std::function<void(TexturePtr)>;

    prefs::PreferenceStore* Store = nullptr;
    RemoteConfigService* Remote = nullptr;
    ApplicationData* AppData = nullptr;
    AnalyticsManager* Analytics = nullptr;
    GameToolsManager* Tools = nullptr;
    IAdsService* Ads = nullptr;
    IAudioService* Audio = nullptr;
    // The progress store; none in tests that hand records over directly.
    ProgressManager* Progress = nullptr;
    // The picture image by key; calls back once, with none when there is no usable image.
    std::function<void(std::string key, ImageCallback callback)> GetImage;
    const WallClock* Clock = nullptr;
    // Draws off screen for the finished picture's photograph; none: the photograph is empty.
    RenderDevice* Renderer = nullptr;
    // Developer buttons (the --developer switch).
    bool Developer = false;
    // Screen pixels (bottom-left origin) to the window's pixels (top-left origin), for scripted
    // play's state; none: the screen flipped.
    std::function<Vec2(Vec2)> ToWindow;
    // Localised text of a key (the key itself when none).
    std::function<std::string(std::string_view)> Text;
};

} // namespace pg
