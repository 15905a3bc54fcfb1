#include "platform/QuitSignals.h"

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <unistd.h>

namespace pg::quitsignals {
namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void OnQuitSignal(int signal) { Request(signal); }

} // namespace

bool IsQuitSignal(int signal) { return signal == SIGHUP || signal == SIGINT || signal == SIGTERM; }

void Request(int signal) {
    requested = signal;
    char line[64];
    int n = std::snprintf(line, sizeof line, "[signal] signal %d: leaving\n", signal);
    if (n > 0) (void)!::write(2, line, std::size_t(n));
}

int Requested() { return requested; }

void Install() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

} // namespace pg::quitsignals
