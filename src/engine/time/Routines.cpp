/*
 * Fetches the thread's current scheduler for waits and routine starts, logging an error if none.
 */
#include "engine/time/Routines.h"

#include <string>

#include "base/Log.h"

namespace pg::detail {

Scheduler* SchedulerForWait(const char* what) {
    Scheduler* scheduler = Scheduler::Current();
    if (!scheduler)
        Log::Error(std::string("[routine] ") + what + " without a current scheduler; not waiting");
    // Null makes a wait's await_ready return true, so the coroutine never suspends.
    return scheduler;
}

} // namespace pg::detail
