/*
 * Builds lists of reminders and hands them to the PushManager. A new session cancels everything
 * and schedules a full plan, while a pause replaces only the reminder with its own id, so the
 * session plan survives it. Both paths stop at Ready first, resolve their texts through TextOf and
 * draw text variants through Pick.
 */
#include "data/notifications/LocalNotificationManager.h"

#include "services/ApplicationData.h"

namespace pg {
namespace {

// Days are offsets from the session's date, and variants are numbered from 1 to Variants under the
// Key prefix.
struct PlanGroup {
    const char* Key;
    std::vector<int> Days;
    int Variants;
};

const std::vector<PlanGroup>& Plan() {
    static const std::vector<PlanGroup> plan{
        {"local_1d", {1, 3, 5, 11, 16, 18, 20, 26}, 8}, {"local_2d", {2, 8, 12, 17, 23, 27}, 8},
        {"local_4d", {4, 7, 10, 14, 19, 22, 25}, 2},    {"local_6d", {6, 15, 21, 30}, 2},
        {"local_9d", {9, 13, 14, 24, 28, 29}, 2},
    };
    return plan;
}

// Hour and minute of the reminders on each planned day. NewSessionPlan draws a different variant
// for each, so every group needs at least as many variants as there are rows here. The 31 day
// entries of the plan thus give 62 reminders, 63 with the daily one.
constexpr int kTimesOfDay[][2] = {{10, 59}, {16, 59}};

DateTime At(DateTime date, int hour, int minute) {
    DateTime t = date.Date().AddSeconds(std::int64_t(hour) * 3600 + std::int64_t(minute) * 60);
    t.Kind = DateTimeKind::Local;
    return t;
}

} // namespace

LocalNotificationManager::LocalNotificationManager(Dependencies d)
    : push_(d.Push), app_(d.AppData), clock_(d.Clock), text_(std::move(d.Text)), inProgress_(std::move(d.InProgressCount)),
      rng_(d.Seed) {
    push_.CancelAll();
}

// The call with an empty key only probes whether the table answers at all; the text is ignored.
// text_ itself is tested first because calling an empty std::function throws.
bool LocalNotificationManager::Ready() const {
    return app_.ThisSessionStartTime.Ticks != 0 && app_.GdprAccepted.Value() && text_ && text_("").has_value();
}

// An unknown key comes back as its own text, so a reminder is still scheduled.
std::string LocalNotificationManager::TextOf(const std::string& key) const {
    auto text = text_(key);
    return text ? *text : key;
}

// n must be at least 1: the distribution includes both ends, hence n - 1.
int LocalNotificationManager::Pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }

std::vector<Notification> LocalNotificationManager::NewSessionPlan(DateTime sessionStart, DateTime now,
                                                                   const TextFn& text,
                                                                   const std::function<int(int)>& pick) {
    std::vector<Notification> list;
    for (const PlanGroup& group : Plan()) {
        for (int day : group.Days) {
            std::vector<int> candidates;
            for (int v = 1; v <= group.Variants; ++v) candidates.push_back(v);
            for (const auto& time : kTimesOfDay) {
                int index = pick(int(candidates.size()));
                int v = candidates[std::size_t(index)];
                // Removing the drawn variant keeps the two reminders of one day different. With
                // two variants, index 1 picks variant 2 and leaves only variant 1 for the later
                // time.
                candidates.erase(candidates.begin() + index);
                Notification n;
                n.TargetTime = At(sessionStart.Date().AddDays(day), time[0], time[1]);
                std::string base = std::string(group.Key) + "_" + std::to_string(v);
                n.Title = text(base + "_title");
                n.Message = text(base + "_body");
                n.Prefix = group.Key;
                list.push_back(std::move(n));
            }
        }
    }
    Notification daily;
    daily.TargetTime = At(now, 13, 0);
    // At 15:00 the first daily reminder moves to 13:00 tomorrow; at exactly 13:00 it stays today.
    if (now.Ticks > daily.TargetTime.Ticks) daily.TargetTime = daily.TargetTime.AddDays(1);
    daily.Title = text("local_daily_0_title");
    daily.Message = text("local_daily_0_body");
    daily.RepeatIntervalType = EnumTimeType::Days;
    daily.RepeatInterval = 1;
    daily.Prefix = "nt_daily";
    daily.Callbacktype = CallbackType::daily;
    list.push_back(std::move(daily));
    return list;
}

void LocalNotificationManager::CreateNotificationsOnNewSession() {
    // Returning before CancelAll leaves reminders already scheduled in place when a new plan
    // cannot be made.
    if (!Ready()) return;
    push_.CancelAll();
    DateTime now = clock_.Now();
    auto text = [this](const std::string& key) { return TextOf(key); };
    auto pick = [this](int n) { return Pick(n); };
    push_.Schedule(NewSessionPlan(app_.ThisSessionStartTime.ToLocal(), now, text, pick), now);
}

void LocalNotificationManager::CreateNotificationsOnPause() {
    if (!Ready()) return;
    push_.CancelID(PauseNotificationId);
    DateTime now = clock_.Now();
    DateTime target = now.AddSeconds(3600);
    std::vector<Notification> list;
    // The window applies to the hour of the target, not of leaving: leaving at 08:00 gives 09:00
    // and passes, 19:59 gives 20:59 and passes, 20:00 gives 21:00 and does not. Outside it the old
    // reminder is still cancelled and an empty list is scheduled.
    if (target.Hour() >= 9 && target.Hour() <= 20) {
        int v = Pick(2) + 1;
        // A missing counter is treated as nothing in progress. With pictures in progress and
        // variant 2 the title key is "local_0d_unfinished_2_title".
        std::string suffix = inProgress_ && inProgress_() > 0 ? "_unfinished" : "";
        std::string base = "local_0d" + suffix + "_" + std::to_string(v);
        Notification n;
        n.TargetTime = target;
        n.TargetTime.Kind = DateTimeKind::Local;
        n.Title = TextOf(base + "_title");
        n.Message = TextOf(base + "_body");
        n.RepeatIntervalType = EnumTimeType::Days;
        n.RepeatInterval = 1;
        n.Id = PauseNotificationId;
        n.Prefix = "nt_today";
        list.push_back(std::move(n));
    }
    push_.Schedule(std::move(list), now);
}

} // namespace pg
