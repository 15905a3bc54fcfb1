#include "app/LaunchOptions.h"

#include <charconv>
#include <cmath>

namespace pg {

namespace {
LaunchOptions& Stored() {
    static LaunchOptions options;
    return options;
}
} // namespace

const LaunchOptions& LaunchOptions::Current() { return Stored(); }
void LaunchOptions::SetCurrent(LaunchOptions options) { Stored() = std::move(options); }

Result<LaunchOptions> LaunchOptions::Parse(const std::vector<std::string>& args) {
    LaunchOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto need = [&](std::size_t count) { return i + count < args.size(); };
        if (a == "--data-dir") {
            if (!need(1) || args[i + 1].empty()) return Error("--data-dir needs a folder");
            o.DataDir = args[++i];
        } else if (a == "--offline") {
            o.Offline = true;
        } else if (a == "--locale") {
            if (!need(1) || args[i + 1].empty()) return Error("--locale needs a language code");
            o.Locale = args[++i];
        } else if (a == "--screenshot-after") {
            if (!need(2)) return Error("--screenshot-after needs SECONDS and FILE");
            const std::string& s = args[i + 1];
            double seconds = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seconds);
            if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(seconds) || seconds < 0)
                return Error("--screenshot-after: \"" + s + "\" is not a number of seconds");
            if (args[i + 2].empty()) return Error("--screenshot-after needs a FILE");
            o.ScreenshotAfter = seconds;
            o.ScreenshotFile = args[i + 2];
            i += 2;
        } else if (a == "--script") {
            if (!need(1) || args[i + 1].empty()) return Error("--script needs a FILE (or - for standard input)");
            o.Script = args[++i];
        } else if (a == "--fixed-step") {
            o.FixedStep = true;
        } else if (a == "--notification") {
            if (!need(1) || (args[i + 1] != "0" && args[i + 1] != "1")) return Error("--notification needs 0 or 1");
            o.Notification = args[++i];
        } else {
            return Error("unknown argument \"" + a + "\"");
        }
    }
    return o;
}

} // namespace pg
