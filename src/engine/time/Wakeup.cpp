#include "engine/time/Wakeup.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pg {

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("cannot make an eventfd for a wake-up");
}

Wakeup::~Wakeup() { ::close(fd_); }

void Wakeup::Notify() {
    const std::uint64_t one = 1;
    // A full counter (2^64 - 2 pending) cannot happen with one reader; EAGAIN would still wake it.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Wakeup::Sleep(double seconds) {
    // Round up so a short wait still gives up the processor instead of spinning at 0 ms.
    const double ms = std::ceil(seconds * 1000.0);
    const int timeout = ms > 60000.0 ? 60000 : static_cast<int>(ms);
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout) > 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
    }
}

} // namespace pg
