/*
 * Keeps a list of scheduled notifications in memory and mirrors it to a JSON file. The constructor
 * loads the file, each change to the list is followed by a save, and Poll hands entries whose time
 * has come to the presenter. Add only edits the list, so its callers sort and save afterwards.
 * Times are compared as local ticks, and the list is held in order of firing time between calls.
 */
#include "platform/notifications/DesktopNotifications.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace pg::notifications {
namespace {

using Json = nlohmann::json;

std::string LocalText(DateTime t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                  t.Second());
    return text;
}

// fire_local is there for a person reading the file; FromJson takes the time from fire_ticks
// alone, so editing fire_local changes nothing.
Json ToJson(const Scheduled& n) {
    Json j = {{"id", n.Id},           {"title", n.Title},     {"message", n.Message},
              {"fire_local", LocalText(n.FireTime)}, {"fire_ticks", n.FireTime.Ticks},
              {"icon", n.SmallIcon},  {"intent", n.IntentData}, {"channel", n.ChannelId}};
    if (n.RepeatSeconds) j["repeat_seconds"] = *n.RepeatSeconds;
    return j;
}

std::optional<Scheduled> FromJson(const Json& j) {
    // The firing time is the one member an entry cannot do without; the others fall back to
    // defaults when absent.
    if (!j.is_object() || !j.contains("fire_ticks") || !j["fire_ticks"].is_number_integer()) return std::nullopt;
    Scheduled n;
    n.Id = j.value("id", 0);
    n.Title = j.value("title", "");
    n.Message = j.value("message", "");
    n.FireTime = DateTime{j["fire_ticks"].get<std::int64_t>(), DateTimeKind::Local};
    // Ticks outside the range of DateTime drop the entry, before anything tries to format or
    // compare them.
    if (n.FireTime.Ticks < 0 || n.FireTime.Ticks > DateTime::MaxTicks) return std::nullopt;
    n.SmallIcon = j.value("icon", "");
    n.IntentData = j.value("intent", "");
    n.ChannelId = j.value("channel", "");
    if (j.contains("repeat_seconds") && j["repeat_seconds"].is_number_integer()) {
        auto seconds = j["repeat_seconds"].get<std::int64_t>();
        // Zero or negative periods are dropped and the entry becomes one-shot, because Poll
        // divides by the period.
        if (seconds > 0) n.RepeatSeconds = seconds;
    }
    return n;
}

} // namespace

void LogPresenter::Show(const Scheduled& n) { Log::Info("[notifications] " + n.Title + ": " + n.Message); }

std::filesystem::path DesktopNotifications::DefaultFile() { return paths::StateFolder() / "notifications.json"; }

std::vector<Scheduled> DesktopNotifications::ReadFile(const std::filesystem::path& file) {
    std::vector<Scheduled> out;
    std::error_code ec;
    // A file that does not exist yet is normal and gives an empty schedule without a warning.
    if (!std::filesystem::exists(file, ec)) return out;
    auto text = files::ReadText(file, 4u << 20);
    if (!text) {
        Log::Warning("[notifications] the schedule cannot be read: " + text.Message());
        return out;
    }
    // With exceptions switched off, broken text gives a discarded value, which is not an object
    // and so fails the next check.
    Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("pending") || !doc["pending"].is_array()) {
        Log::Warning("[notifications] the schedule is damaged; starting an empty one");
        return out;
    }
    for (const auto& entry : doc["pending"])
        if (auto n = FromJson(entry)) out.push_back(std::move(*n));
    return out;
}

std::string DesktopNotifications::Describe(const Scheduled& n) {
    // The first 16 characters keep the time down to the minute: "2024-05-01 09:30:00" becomes
    // "2024-05-01 09:30".
    std::string line = LocalText(n.FireTime).substr(0, 16) + "\t" + n.Title + "\t" + n.Message + "\tdata " + n.IntentData;
    if (n.RepeatSeconds) line += "\tevery " + std::to_string(*n.RepeatSeconds) + " s";
    return line;
}

// A null presenter is replaced by the log one, so the other methods use presenter_ without
// checking it.
DesktopNotifications::DesktopNotifications(std::filesystem::path file, std::unique_ptr<Presenter> presenter)
    : file_(std::move(file)), presenter_(presenter ? std::move(presenter) : std::make_unique<LogPresenter>()) {
    pending_ = ReadFile(file_);
    // Assigned ids continue above the loaded ones: with 3 and 7 in the file, the next is 8.
    for (const auto& n : pending_) nextId_ = std::max(nextId_, n.Id + 1);
    Sort();
}

// Registering an id again replaces the earlier channel. Channels live in memory only and are not
// part of the saved file.
void DesktopNotifications::RegisterChannel(const Channel& channel) {
    std::erase_if(channels_, [&](const Channel& c) { return c.Id == channel.Id; });
    channels_.push_back(channel);
}

int DesktopNotifications::Schedule(Scheduled n) {
    int id = Add(std::move(n));
    Sort();
    Save();
    return id;
}

// Sorts and writes the file once for the whole batch; an empty list leaves the file alone.
void DesktopNotifications::ScheduleAll(std::vector<Scheduled> list) {
    if (list.empty()) return;
    for (auto& n : list) Add(std::move(n));
    Sort();
    Save();
}

// An Id of 0 asks for a fresh one; any other Id replaces the pending entry that already has it.
// Returns the id in use.
int DesktopNotifications::Add(Scheduled n) {
    if (n.Id == 0) {
        // Assigned ids stay clear of explicit ones in use.
        while (std::any_of(pending_.begin(), pending_.end(), [&](const Scheduled& p) { return p.Id == nextId_; })) ++nextId_;
        n.Id = nextId_++;
    } else {
        std::erase_if(pending_, [&](const Scheduled& p) { return p.Id == n.Id; });
    }
    int id = n.Id;
    pending_.push_back(std::move(n));
    return id;
}

void DesktopNotifications::CancelAll() {
    pending_.clear();
    Save();
}

void DesktopNotifications::Cancel(int id) {
    auto before = pending_.size();
    std::erase_if(pending_, [&](const Scheduled& p) { return p.Id == id; });
    if (pending_.size() != before) Save();
}

// Walks the list by index because entries are moved in time or erased on the way; sorting waits
// until the loop is over.
int DesktopNotifications::Poll(DateTime localNow) {
    int shown = 0;
    bool changed = false;
    for (std::size_t i = 0; i < pending_.size();) {
        Scheduled& n = pending_[i];
        if (n.FireTime.Ticks > localNow.Ticks) {
            ++i;
            continue;
        }
        presenter_->Show(n);
        ++shown;
        changed = true;
        if (n.RepeatSeconds) {
            // The next time after now (a long absence shows a repeating reminder once).
            std::int64_t period = *n.RepeatSeconds * DateTime::TicksPerSecond;
            // Whole periods missed, plus one, so the new time is always after now. With a 60 s
            // period and 150 s of delay, 150 / 60 + 1 = 3 periods put it 30 s ahead; an entry due
            // exactly now moves by one period.
            std::int64_t behind = (localNow.Ticks - n.FireTime.Ticks) / period + 1;
            n.FireTime.Ticks += behind * period;
            ++i;
        } else {
            // The next entry slides into this index, so i stays where it is.
            pending_.erase(pending_.begin() + std::ptrdiff_t(i));
        }
    }
    if (changed) {
        Sort();
        Save();
    }
    return shown;
}

// Stable, so entries with the same firing time keep their relative order.
void DesktopNotifications::Sort() {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.FireTime.Ticks < b.FireTime.Ticks; });
}

void DesktopNotifications::Save() const {
    Json list = Json::array();
    for (const auto& n : pending_) list.push_back(ToJson(n));
    Json doc = {{"pending", list}};
    // The replace handler swaps invalid UTF-8 in titles or messages for a substitute character,
    // where the default would throw. A failed write is only logged, and the list in memory stays
    // as it is.
    if (auto written = files::WriteAtomic(file_, doc.dump(1, ' ', false, Json::error_handler_t::replace)); !written)
        Log::Warning("[notifications] the schedule could not be saved: " + written.Message());
}

} // namespace pg::notifications
