#pragma once
// A one-waiter wake-up with a relative timeout.
//
// std::condition_variable's timed waits hand the kernel an absolute deadline on the steady clock.
// A process whose clock readings are shifted (a date-faking preload shifts the monotonic clock
// too, but cannot reach the futex inside pthread_cond_clockwait) then waits for years. This waits
// with poll() on an eventfd: the timeout is relative, so only the length of the wait matters.
//
// Notify() may be called from any thread; Wait() from one thread at a time, with the caller's
// mutex held (it is released while waiting, as with a condition variable).

#include <chrono>
#include <mutex>

namespace pg {

class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void Notify();

    // Waits until ready() holds or `seconds` have passed; returns ready()'s last answer.
    template <class Ready>
    bool Wait(std::unique_lock<std::mutex>& lock, double seconds, Ready ready) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        while (!ready()) {
            double left = seconds - std::chrono::duration<double>(Clock::now() - start).count();
            if (left <= 0) return ready();
            lock.unlock();
            Sleep(left);
            lock.lock();
        }
        return true;
    }

private:
    // Returns after a Notify() (one since the last return counts) or after `seconds`.
    void Sleep(double seconds);

    int fd_ = -1;
};

} // namespace pg
