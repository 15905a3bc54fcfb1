#pragma once
// The application-wide values that outlive a run: sessions, first-launch and version facts,
// consent, tutorial and rating marks, player counters and the sound switches. Constructing it runs
// the once-per-process first-launch and migration steps; NextSession counts a session.
#include "services/SkinType.h"
#include "engine/Event.h"
#include "base/DateTime.h"
#include "platform/prefs/Prefs.h"

#include <array>
#include <cstdint>
#include <string>

namespace pg {

class AnalyticsManager;
class RemoteConfigService;

class ApplicationData {
public:
    ApplicationData(prefs::PreferenceStore& store, const WallClock& clock, std::string appVersion);
    ApplicationData(const ApplicationData&) = delete;
    ApplicationData& operator=(const ApplicationData&) = delete;

    // Counts a session: index, session id, session events, day-after and week counting.
    void NextSession(AnalyticsManager& analytics);
    void UpdateABTestSkin(const RemoteConfigService& remoteConfig);

    // True in the process that ran the first launch (audio stops whenever SoundsEnabled changes then).
    bool FirstLaunchThisRun() const { return firstLaunchThisRun_; }
    const std::string& RunningVersion() const { return appVersion_; }

    // The session id: a random 128-bit identifier whose bytes 3 and 2 hold the session index
    // (so its first four hexadecimal digits are the index), in the standard lower-case text form.
    static std::string MakeSessionId(std::array<std::uint8_t, 16> randomBytes, std::int32_t sessionIndex);

private:
    prefs::PreferenceStore& store_;
    const WallClock& clock_;
    std::string appVersion_;
    bool firstLaunchThisRun_ = false;

public:
    prefs::PrefsDateTime FirstOpenTime{store_, "first_open"};
    prefs::PrefsDateTime CurrentOpenTime{store_, "current_open_datetime"};
    DateTime LastOpenTime = DateTime::FromParts(1999, 1, 1, 0, 0, 0, DateTimeKind::Local);
    prefs::PrefsBool GdprAccepted{store_, "gdpr"};
    // The consent window's options: ads chosen from what the player does, and usage statistics
    // written at all.
    prefs::PrefsBool ConsentPersonalisedAds{store_, "consent_personalised_ads", true};
    prefs::PrefsBool ConsentAnalytics{store_, "consent_analytics", true};
    prefs::PrefsBool OlderThenVersion_1_8{store_, "oldUser1.8"};
    prefs::PrefsBool UserVersion_1_7{store_, "oldUser1.7"};
    prefs::PrefsBool OldUser{store_, "oldUser"};
    prefs::PrefsString AppVersion{store_, "app_version"};
    prefs::PrefsString InstallVersion{store_, "app_install_version_key"};
    prefs::PrefsString CustomInstallDate{store_, "install_date"};
    prefs::PrefsInt SessionIndex{store_, "session"};
    prefs::PrefsString UniqueSessionId{store_, "sid"};
    prefs::PrefsBool Session1_2Tracked{store_, "session1_2"};
    prefs::PrefsDateTime PrevOpenTime{store_, "prev_open"};
    prefs::PrefsInt PrevWeekSessions{store_, "prev_week_sessions"};
    DateTime ThisSessionStartTime;
    prefs::PrefsBool MusicEnabled{store_, "music", true};
    prefs::PrefsBool SoundsEnabled{store_, "sounds", true};
    prefs::PrefsBool VibroEnabled{store_, "vibro", true};
    // Each palette number's symbol drawn on its cells and palette entry, for telling colours apart.
    prefs::PrefsBool SymbolsShown{store_, "symbols", false};
    prefs::PrefsInt CompletedImages{store_, "completed_images"};
    prefs::PrefsBool FirstLevelStarted{store_, "first_level_started"};
    prefs::PrefsBool NotifPermissionRequested{store_, "notif_perm"};
    prefs::PrefsBool FirstImageClicked{store_, "first_im_clicked"};
    prefs::PrefsBool FirstImageOpened{store_, "first_im_opened"};
    prefs::PrefsBool TutorShown{store_, "tutor"};
    prefs::PrefsBool Rated{store_, "rated"};
    prefs::PrefsInt LastLevelRateShown{store_, "last_level_rate_shown"};
    prefs::PrefsString AbTestName{store_, "ab_test_name"};
    prefs::PrefsString AbTestGroupName{store_, "ab_test_group_name"};
    prefs::PrefsDateTime LastLibraryReorderDate{store_, "last_lib_reorder"};
    prefs::PrefsDateTime FirstLibraryReorderDate{store_, "first_lib_reorder"};
    prefs::PrefsEnum<SkinType> Skin{store_, "skin-ab-test", SkinType::blue};
    prefs::PrefsString PreorderKey{store_, "pr_image_key"};
    prefs::PrefsBool PreorderedPackTimestampActive{store_, "pr_pack_time_active"};
    prefs::PrefsString LastPaintedKey{store_, "last_painted"};
    // The picture opened last since the program started (not stored): the library starts at its
    // row and the daily list at its month.
    std::string LastPaintedKeyInThisSession;
    prefs::PrefsBool TutorialLevelComplited{store_, "tutor_level_completed"};

    // Raised whenever SessionIndex is written.
    Event<> OnSessionChanged;
};

} // namespace pg
