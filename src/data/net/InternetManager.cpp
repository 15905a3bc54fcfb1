/*
 * Answers whether a network is reachable and, when there is none, runs one routine that polls
 * until it is back and then raises OnInternetConnected. The checks all ask Current(), and a failed
 * CheckInternetConnection starts the watch on the instance. The reachability source and the
 * assume-online flag live outside the instance and outlast DestroyInstance.
 */
#include "data/net/InternetManager.h"

#include "base/Log.h"

namespace pg {
namespace {
std::function<http::Reachability()>& Source() {
    static std::function<http::Reachability()> source;
    return source;
}
bool assumeOnline = false;
} // namespace

std::unique_ptr<InternetManager> InternetManager::instance_;

InternetManager::~InternetManager() = default;

InternetManager& InternetManager::Instance() {
    if (!instance_) {
        instance_.reset(new InternetManager());
        CheckInternetConnection(); // the check at creation, once the instance can be found
    }
    return *instance_;
}

bool InternetManager::HasInstance() { return instance_ != nullptr; }

void InternetManager::DestroyInstance() { instance_.reset(); }

// The first rule that applies wins: assumed online, forced offline, a source that was set, then
// the platform's answer. With both flags set the result is therefore online over a local network.
http::Reachability InternetManager::Current() {
    if (assumeOnline) return http::Reachability::ViaLocalAreaNetwork;
    if (http::ForcedOffline()) return http::Reachability::NotReachable;
    return Source() ? Source()() : http::CurrentReachability();
}

// Without an instance a failed check still returns false, but nothing starts watching.
bool InternetManager::CheckInternetConnection() {
    if (Current() != http::Reachability::NotReachable) return true;
    if (instance_) instance_->CheckInternetStatus();
    return false;
}

bool InternetManager::CheckWiFiConnection() {
    return Current() == http::Reachability::ViaLocalAreaNetwork;
}

// A set watch_ is not proof enough: Watch clears it only on its last line, so a routine stopped
// earlier leaves it behind. The scheduler has the final word.
bool InternetManager::WatchRunning() const {
    Scheduler* scheduler = Scheduler::Current();
    return watch_ && scheduler && scheduler->IsRunning(watch_);
}

void InternetManager::CheckInternetStatus() {
    if (WatchRunning()) return;
    watch_ = StartRoutine(life_, Watch());
}

void InternetManager::OnApplicationPause(bool paused) {
    if (paused) return;
    if (!CheckInternetConnection()) Log::Info("[internet] back from the background without a network; watching for one");
}

void InternetManager::SetForcedOffline(bool offline) { http::SetForcedOffline(offline); }

void InternetManager::SetAssumeOnline(bool online) { assumeOnline = online; }

void InternetManager::SetReachabilitySource(std::function<http::Reachability()> source) {
    Source() = std::move(source);
}

// Tests before the first delay, so a network that is already back is reported without waiting. It
// ends after one event; a later loss is watched only once another check fails.
Task<> InternetManager::Watch() {
    while (Current() == http::Reachability::NotReachable) co_await Delay(WatchIntervalSeconds);
    OnInternetConnected.Raise();
    watch_ = {};
}

} // namespace pg
