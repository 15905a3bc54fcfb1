#pragma once
// Watches whether the device has a network connection and announces when a lost one is back.
//
//   if (!InternetManager::CheckInternetConnection()) ...   // false starts the watch
//   auto c = InternetManager::Instance().OnInternetConnected.Add([] { RetryDownloads(); });
//
// The watch checks reachability, and while the device is unreachable waits 5 seconds (scheduler
// time) and checks again; once reachable it raises OnInternetConnected and ends. At most one watch
// runs. The manager checks once when it is created and again whenever the application comes back
// from pause (the application shell calls OnApplicationPause). Main thread only.
#include "engine/Event.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Routines.h"
#include "engine/time/Task.h"
#include "platform/http/Reachability.h"

#include <functional>
#include <memory>

namespace pg {

class InternetManager {
public:
    static constexpr double WatchIntervalSeconds = 5.0;

    // The existing instance, or a new one (which checks the connection at once).
    static InternetManager& Instance();
    static bool HasInstance();

    // True when any network is reachable; otherwise starts the watch on the instance, when one
    // exists, and returns false.
    static bool CheckInternetConnection();
    // True when a local-area network (Wi-Fi, Ethernet) is reachable.
    static bool CheckWiFiConnection();

    // Starts the watch unless one is already running.
    void CheckInternetStatus();
    bool WatchRunning() const;

    // The application went into pause (true) or came back (false): a return checks once more.
    void OnApplicationPause(bool paused);

    Event<> OnInternetConnected;

    // Forces "unreachable" whatever the interfaces say (the --offline flag).
    static void SetForcedOffline(bool offline);
    // The connection check always finds a network (the --assume-online flag); requests still
    // follow the forced-offline switch.
    static void SetAssumeOnline(bool online);
    // Replaces the reachability source (tests); an empty function restores the interfaces.
    static void SetReachabilitySource(std::function<http::Reachability()> source);
    // Ends the instance and its watch (tests, and shutdown).
    static void DestroyInstance();

    ~InternetManager();

private:
    InternetManager() = default;
    static http::Reachability Current();
    Task<> Watch();

    static std::unique_ptr<InternetManager> instance_;
    RoutineId watch_;
    Lifetime life_;
};

} // namespace pg
