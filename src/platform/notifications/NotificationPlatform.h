#pragma once
// The device's local notifications: channels, scheduling at a local date and time with an
// optional repeat and intent data, cancelling by id or all at once.
#include "base/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pg::notifications {

struct Channel {
    std::string Id;
    std::string Name;
    std::string Description;
    int Importance = 3;
    bool Badge = false;
    bool Lights = false;
    bool Vibration = false;
    bool BypassDoNotDisturb = false;
};

struct Scheduled {
    int Id = 0;                // 0 when scheduling: the device assigns one
    std::string Title;
    std::string Message;
    DateTime FireTime;         // local date and time
    std::optional<std::int64_t> RepeatSeconds;
    std::string SmallIcon;
    std::string IntentData;    // handed to the game when the player taps the notification
    std::string ChannelId;
};

class NotificationPlatform {
public:
    virtual ~NotificationPlatform() = default;
    // The system version; 0 when it cannot be read.
    virtual int SystemVersion() const = 0;
    virtual void RegisterChannel(const Channel& channel) = 0;
    // Schedules one notification under its id (or a new one when the id is 0); returns the id.
    virtual int Schedule(Scheduled notification) = 0;
    // Schedules several at once; a device that keeps its schedule in a file writes it once.
    virtual void ScheduleAll(std::vector<Scheduled> list) {
        for (auto& n : list) Schedule(std::move(n));
    }
    virtual void CancelAll() = 0;
    virtual void Cancel(int id) = 0;
    // What is waiting, earliest first.
    virtual std::vector<Scheduled> Pending() const = 0;
};

} // namespace pg::notifications
