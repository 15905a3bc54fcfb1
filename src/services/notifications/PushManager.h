#pragma once
// One reminder as the game builds it, and the notification channel that hands reminders to the
// device: sorted, past ones skipped, emoji removed on old systems, intent data from the kind.
#include "platform/notifications/NotificationPlatform.h"
#include "base/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace pg {

enum class EnumTimeType { Seconds = 0, Minutes = 1, Hours = 2, Days = 3 };
enum class CallbackType { none = 0, daily = 1 };

struct Notification {
    int Id = 0; // 0: the device assigns one
    std::string Title = "Insert title";
    std::string Message = "Insert message";
    std::string Prefix;
    std::optional<EnumTimeType> RepeatIntervalType;
    int RepeatInterval = 0;
    CallbackType Callbacktype = CallbackType::none;
    DateTime TargetTime; // local

    // The repeat period in seconds; none when no unit is set.
    std::optional<std::int64_t> RepeatSeconds() const;
};

class PushManager {
public:
    static constexpr const char* ChannelId = "notify_channel";
    static constexpr const char* SmallIcon = "icon_small";

    explicit PushManager(notifications::NotificationPlatform& platform) : platform_(platform) {}

    void RegisterChannel();
    void SendNotification(const Notification& notification);
    notifications::Scheduled ToScheduled(const Notification& notification) const;
    void CancelAll() { platform_.CancelAll(); }
    void CancelID(int id) { platform_.Cancel(id); }

    // Sorts by time, skips what is past at `localNow`, and sends the rest.
    void Schedule(std::vector<Notification> list, DateTime localNow);

    // Text without emoji (pictographs with their skin-tone, gender and flag sequences, joiners
    // and variation selectors); old systems show them as boxes.
    static std::string RemoveEmoji(std::string_view text);

private:
    notifications::NotificationPlatform& platform_;
};

} // namespace pg
