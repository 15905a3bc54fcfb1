#pragma once
// What the progress store reads outside itself: the pre-order sources, the reordering settings and
// dates, the clock, and whether the application is shutting down (which ends the retry loop of
// the old store's conversion). Each member may be left empty: it then reads as empty, false or
// the smallest date, and the clock as the system's local time.
#include "data/progress/LibraryProgressData.h"
#include "base/DateTime.h"

#include <functional>

namespace pg {

class ApplicationData;
class RemoteConfigService;

struct ProgressSettings {
    PreorderSource Preorder;
    std::function<bool()> OldUser;                        // "oldUser"
    std::function<DateTime()> FirstLibraryReorderDate;     // "first_lib_reorder"
    std::function<DateTime()> LastLibraryReorderDate;      // "last_lib_reorder"
    std::function<void(DateTime)> StoreLastLibraryReorderDate;
    std::function<DateTime()> Now;                         // local time
    std::function<bool()> ShuttingDown;

    // The application's own sources. All three must outlive the store (they live for the run).
    static ProgressSettings FromApplication(ApplicationData& appData, const RemoteConfigService& remoteConfig,
                                            const WallClock& clock);
};

} // namespace pg
