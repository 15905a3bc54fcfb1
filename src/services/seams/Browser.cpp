/*
 * Keeps one process-wide opener, replaced by each SetOpener; OpenUrl gives false when none is set,
 * and otherwise passes on the opener's own answer.
 */
#include "services/seams/Browser.h"

#include "base/Log.h"

namespace pg::browser {
namespace {
Opener& Current() {
    static Opener opener;
    return opener;
}
} // namespace

void SetOpener(Opener opener) { Current() = std::move(opener); }

bool OpenUrl(const std::string& url) {
    Log::Info("[browser] open " + url);
    if (!Current()) return false;
    bool opened = Current()(url);
    if (!opened) Log::Warning("[browser] could not open " + url);
    return opened;
}

} // namespace pg::browser
