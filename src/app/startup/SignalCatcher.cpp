/*
 * Reads signal numbers from a comma-separated list and gives the usable ones a common handler.
 * That handler passes quit signals on and lets the process continue, while any other signal ends
 * it.
 */
#include "app/startup/SignalCatcher.h"

#include "base/Log.h"
#include "base/Text.h"
#include "platform/QuitSignals.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace pg::SignalCatcher {
namespace {

bool installed = false;

extern "C" void OnSignal(int signal) {
    // A request to end leaves through the frame loop, which saves the open picture first.
    if (quitsignals::IsQuitSignal(signal)) {
        quitsignals::Request(signal);
        return;
    }
    // Signal 11, if it is no quit signal, gives exit status 139 (128 + 11); _exit runs no
    // destructors or exit handlers.
    char line[64];
    int n = std::snprintf(line, sizeof line, "[signal] caught signal %d, ending\n", signal);
    if (n > 0) (void)!::write(2, line, std::size_t(n));
    ::_exit(128 + signal);
}

} // namespace

std::vector<int> ParseSignals(std::string_view list) {
    std::vector<int> signals;
    while (true) {
        std::size_t comma = list.find(',');
        if (auto value = text::ParseInt<int>(text::Trim(list.substr(0, comma)))) signals.push_back(*value);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return signals;
}

std::vector<int> Configure(bool enabled, std::string_view list) {
    if (!enabled || installed) return {};
    // Set before the list is read, so even a list without usable signals takes the run's one
    // installation.
    installed = true;
    std::vector<int> done;
    for (int signal : ParseSignals(list)) {
        // SIGKILL and SIGSTOP cannot be caught, and NSIG is one past the highest number.
        if (signal <= 0 || signal >= NSIG || signal == SIGKILL || signal == SIGSTOP) continue;
        if (std::signal(signal, OnSignal) == SIG_ERR) continue;
        done.push_back(signal);
    }
    Log::Info("[signal] handler installed for " + std::to_string(done.size()) + " signals");
    return done;
}

} // namespace pg::SignalCatcher
