/*
 * Runs the start-up bookkeeping of the stored player values and counts sessions. The constructor
 * tells a first launch, a version change and an ordinary start apart by what is already stored,
 * then fills in missing marks; later steps read what earlier ones wrote, so their order matters.
 * NextSession moves the index on, renews the session id and reports through the analytics manager.
 * Both gather their preference writes in a batch.
 */
#include "services/ApplicationData.h"

#include "services/analytics/AnalyticsManager.h"
#include "services/config/RemoteConfigService.h"

#include <cstdio>
#include <random>

namespace pg {
namespace {

// Cuts two 64-bit draws into bytes, lowest byte first. The generator is static, so it is seeded
// once per process and later calls continue its sequence.
std::array<std::uint8_t, 16> RandomBytes() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t r = rng();
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
    }
    return bytes;
}

} // namespace

ApplicationData::ApplicationData(prefs::PreferenceStore& store, const WallClock& clock, std::string appVersion)
    : store_(store), clock_(clock), appVersion_(std::move(appVersion)) {
    // The first-run values and marks below go to disk in one commit, not one each.
    prefs::PreferenceBatch batch(store_);
    SessionIndex.OnChange.Add([this] { OnSessionChanged.Raise(); });
    const DateTime now = clock_.Now();

    if (!store_.HasKey("first_open")) {
        firstLaunchThisRun_ = true;
        FirstOpenTime.Set(now);
        CustomInstallDate.Set(std::to_string(clock_.UtcNow().UnixSeconds()));
        GdprAccepted.Set(false);
    }
    if (AppVersion.Value() != appVersion_) {
        // Players from before consent was asked had accepted the old terms by playing.
        if ((AppVersion.Value().empty() || AppVersion.Value() == "1.0") && SessionIndex.Value() > 0) GdprAccepted.Set(true);
        // Written only after the consent test above, which needs the version of the previous run.
        AppVersion.Set(appVersion_);
    }
    if (!InstallVersion.Exists()) InstallVersion.Set(SessionIndex.Value() < 1 ? "app_version" : "2.6");
    if (CustomInstallDate.Value().empty()) CustomInstallDate.Set("0");
    if (!LastLibraryReorderDate.Exists()) {
        LastLibraryReorderDate.Set(now.Date());
        FirstLibraryReorderDate.Set(now.Date());
    }
    // A session index above 0 shows that earlier runs counted sessions before the mark existed.
    // Each mark is decided once; later starts find it and leave it alone.
    for (prefs::PrefsBool* oldUserMark : {&OldUser, &UserVersion_1_7, &OlderThenVersion_1_8})
        if (!oldUserMark->Exists()) oldUserMark->Set(SessionIndex.Value() > 0);

    // An unreadable stored date counts as missing.
    if (CurrentOpenTime.Exists() && CurrentOpenTime.Value() != DateTime::MinValue()) LastOpenTime = CurrentOpenTime.Value();
    // Overwrites the previous run's time, so LastOpenTime has to be taken first.
    CurrentOpenTime.Set(now);

    // Depends on the consent value settled above: a new player starts with false.
    if (!TutorialLevelComplited.Exists()) TutorialLevelComplited.Set(GdprAccepted.Value());
}

// Index 300 gives b[3] = 1 and b[2] = 44, so the text begins with "012c". Only the low 16 bits
// fit: 65536 shows as "0000" again.
std::string ApplicationData::MakeSessionId(std::array<std::uint8_t, 16> b, std::int32_t sessionIndex) {
    // A version-4 random identifier; the index goes where the first group's two high bytes are.
    b[7] = static_cast<std::uint8_t>((b[7] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    auto index = static_cast<std::uint32_t>(sessionIndex);
    b[3] = static_cast<std::uint8_t>(index / 256);
    b[2] = static_cast<std::uint8_t>(index % 256);
    // The first three groups are little-endian numbers; the last two are bytes in order.
    char text[37];
    // 32 digits, 4 hyphens and the terminator fill the 37 characters exactly.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// The new id is stored before the first event is sent, because SendEvent reads it while queueing.
void ApplicationData::NextSession(AnalyticsManager& analytics) {
    prefs::PreferenceBatch batch(store_);
    SessionIndex.Increment();
    const std::int32_t index = SessionIndex.Value();
    UniqueSessionId.Set(MakeSessionId(RandomBytes(), index));

    analytics.SendEvent("app_session");
    if (index == 10) analytics.SendEventOnce("ads_session_10", "");
    if (index == 5) analytics.SendEventOnce("ads_session_5", "");

    const DateTime now = clock_.Now();
    const DateTime today = now.Date();
    // Calendar days count, not hours: a first launch at 23:50 and a session at 00:10 the next day
    // qualify.
    if (index > 1 && !Session1_2Tracked.Value() && FirstOpenTime.Value().Date().AddDays(1) == today)
        Session1_2Tracked.Set(true);

    const DateTime previous = PrevOpenTime.Value();
    const std::int64_t daysBetween = (today.Ticks - previous.Date().Ticks) / DateTime::TicksPerDay;
    // A weekday lower than the last one means a new week, as from Friday to Tuesday. The same
    // weekday seven days later looks unchanged, so the day count catches that gap.
    const bool newWeek = today.DayOfWeek() < previous.DayOfWeek() || daysBetween > 6;
    if (newWeek) {
        if (PrevWeekSessions.Value() > 4) analytics.SendEvent("app_week_login");
        PrevWeekSessions.Set(0);
    }
    // Further sessions on the same weekday add nothing.
    if (previous.DayOfWeek() < today.DayOfWeek()) PrevWeekSessions.Increment();

    // Replaced last, since the week logic above compares with the previous session.
    PrevOpenTime.Set(now);
    ThisSessionStartTime = now;
}

void ApplicationData::UpdateABTestSkin(const RemoteConfigService& remoteConfig) {
    Skin.Set(remoteConfig.GetValueInt(RemoteConfigs::app_thems) == 1 ? SkinType::wood : SkinType::blue);
}

} // namespace pg
