#pragma once
// Local notifications on the desktop: the schedule is a JSON file in the private folder
// (notifications.json, replaced atomically on every change) so it outlives the process, and
// Poll shows whatever has fallen due through a presenter (the freedesktop notification service,
// or a log line). A repeating notification moves on by its period; a one-shot one is removed.
#include "platform/notifications/NotificationPlatform.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pg::notifications {

// Shows one notification to the user.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void Show(const Scheduled& notification) = 0;
    // Takes in what the notification service has said since (once a frame, never waiting).
    virtual void Pump() {}
    // The player chose a shown notification's action: its intent data.
    std::function<void(const std::string& intentData)> Activated;
    // The label of the action that opens the game, in the player's language.
    std::function<std::string()> OpenLabel;
};

// Writes "[notifications] TITLE: MESSAGE" to the log.
class LogPresenter final : public Presenter {
public:
    void Show(const Scheduled& notification) override;
};

class DesktopNotifications final : public NotificationPlatform {
public:
    // Reads the schedule kept in `file` (none, or an unreadable one, is an empty schedule).
    DesktopNotifications(std::filesystem::path file, std::unique_ptr<Presenter> presenter);
    static std::filesystem::path DefaultFile(); // notifications.json in the state folder

    int SystemVersion() const override { return 34; }
    void RegisterChannel(const Channel& channel) override;
    int Schedule(Scheduled notification) override;
    void ScheduleAll(std::vector<Scheduled> list) override;
    void CancelAll() override;
    void Cancel(int id) override;
    std::vector<Scheduled> Pending() const override { return pending_; }

    // Shows every notification due at `localNow`; returns how many were shown.
    int Poll(DateTime localNow);
    // The presenter's answers (a chosen action reaches Activated); once a frame.
    void Pump() { presenter_->Pump(); }
    Presenter& Shower() { return *presenter_; }

    // The schedule file's contents (the tool reads it without a presenter).
    static std::vector<Scheduled> ReadFile(const std::filesystem::path& file);
    // One line: "YYYY-MM-DD HH:MM<TAB>title<TAB>message<TAB>data D[<TAB>every N s]".
    static std::string Describe(const Scheduled& notification);

private:
    void Save() const;
    int Add(Scheduled notification);
    void Sort();

    std::filesystem::path file_;
    std::unique_ptr<Presenter> presenter_;
    std::vector<Scheduled> pending_;
    std::vector<Channel> channels_;
    int nextId_ = 1;
};

} // namespace pg::notifications
