#pragma once
// The crash-signal handler switched by remote configuration: when on, each comma-separated
// signal number of the list gets a handler that logs the signal and ends the process. Only the
// first call of a run that switches it on installs anything; pieces that are not integers (or
// not signals) are skipped.
#include <string_view>
#include <vector>

namespace pg::SignalCatcher {

// The signal numbers the list names, in order.
std::vector<int> ParseSignals(std::string_view list);
// Returns the signals that got a handler (none when off or already installed this run).
std::vector<int> Configure(bool enabled, std::string_view list);

} // namespace pg::SignalCatcher
