#pragma once
// The root of the running game: brings the services up in their fixed order behind the splash
// (each step logs an "[initialization] ..." line), loads the menu scene on the tab to show, and
// decides when a return from the background starts a new play session. It lives on an object
// outside every scene.
#include "app/startup/SceneManager.h"
#include "engine/scene/Component.h"
#include "engine/time/Lifetime.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Task.h"
#include "base/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pg {

class AppServices;
class SplashWindowBase;

class MainManager final : public Component {
public:
    static MainManager* Instance();

    // The splash of the start scene (set before the first frame).
    SplashWindowBase* splashWindow = nullptr;

    bool Inited() const { return inited_; }
    // The whole start-up sequence has run ("[initialization] init complete").
    bool StartupComplete() const { return complete_; }
    std::int64_t SplashActivateTime() const { return splashActivateTime_; }

    // Runs a routine on the manager's object (plain objects that need frame-based waits).
    RoutineId RunRoutine(Task<> task);
    void StopRoutineById(RoutineId id);

    // The next return from the background starts no new session (the gallery is being opened).
    void BlockNewSession() { blockedNewSession_ = true; }
    void UnBlockNewSession() { blockedNewSession_ = false; }
    bool IsBlockedNewSession() const { return blockedNewSession_; }

    // The application went to the background (true) or came back (false).
    void OnApplicationPause(bool paused);
    // Device glue: the screen's sleep follows the system setting (logged only).
    void UpdateAutoLock();

    // The menu tab a start opens on: the notification's ("1" daily, "0" library), else the works
    // when starting_from_my_works is 1 and a picture is in progress, else the library.
    static MenuWindowTabType ChooseStartTab(const std::optional<std::string>& intent, bool startingFromMyWorks,
                                            std::size_t inProgress);

protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    // One clear message when the private folder cannot be written; the game runs on.
    void CheckDataFolder();
    Task<> StartUp();
    Task<> InitLibrary();
    Task<> NotificationsStartUp();
    Task<> After(double seconds, void (MainManager::*action)());
    void NextSessionFirst();
    void NextSession();

    AppServices* services_ = nullptr;
    bool inited_ = false;
    bool complete_ = false;
    bool sessionCounted_ = false; // this start's session has been counted

    bool blockedNewSession_ = false;
    DateTime pauseTime_{DateTime::MaxTicks, DateTimeKind::Local};
    std::int64_t splashActivateTime_ = 0;
    Lifetime life_;
};

} // namespace pg
