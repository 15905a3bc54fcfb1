#pragma once
// Desktop analytics services: each writes one JSON line per event to its own file in the private
// folder (analytics/main.jsonl, analytics/secondary.jsonl, analytics/design.jsonl).
#include "platform/analytics/AnalyticsPlatform.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pg::analytics {

// The main service: typed parameters (text cut to 90 characters, bools and integers as integers,
// floats as floats, anything else as text). Events wait in memory until the service is ready.
class MainAnalyticsPlatform final : public AnalyticsPlatform {
public:
    static constexpr std::size_t kMaxTextChars = 90;
    explicit MainAnalyticsPlatform(std::filesystem::path file);

    // Set once the service has finished starting; the waiting events leave with the next event.
    void SetServiceInitialized(bool ready) { initialized_ = ready; }
    bool ServiceInitialized() const { return initialized_; }
    std::size_t WaitingCount() const { return waiting_.size(); }

    void SendEvent(std::string_view name) override;
    void SendEvent(std::string_view name, const Params& params) override;
    // A property of the player, kept with the events as {"user_property": NAME, "value": VALUE}.
    void SetUserProperty(std::string_view name, std::string_view value);

private:
    void Deliver(const std::string& line);

    std::filesystem::path file_;
    bool initialized_ = false;
    std::vector<std::string> waiting_; // lines of events held until ready
};

// The second service: every parameter value as text.
class SecondaryAnalyticsPlatform final : public AnalyticsPlatform, public StandardAdAnalytics {
public:
    explicit SecondaryAnalyticsPlatform(std::filesystem::path file) : file_(std::move(file)) {}
    void SendEvent(std::string_view name) override;
    void SendEvent(std::string_view name, const Params& params) override;
    // Written as {"standard": "ad_impression" | "ad_click" | "ad_rewarded", "params": {...}}.
    void SendStandardAdEvent(StandardAdEvent event, const Params& params) override;

private:
    std::filesystem::path file_;
};

// The game-analytics service: design events, and progression and advertisement events sent to it
// directly.
class DesignAnalyticsPlatform final : public AnalyticsPlatform, public ProgressionAnalytics, public AdAnalytics {
public:
    explicit DesignAnalyticsPlatform(std::filesystem::path file) : file_(std::move(file)) {}
    void SendEvent(std::string_view name) override;
    void SendEvent(std::string_view name, const Params& params) override;
    void ProgressionStart(std::string_view progression, const Params& fields) override;
    void ProgressionComplete(std::string_view progression, std::int32_t score, const Params& fields) override;
    // Written as {"type": "ad", "action", "ad_type", "ad_sdk_name", "ad_placement", "fields"} plus
    // "no_ad_reason" for failures.
    void SendAdEvent(const AdEvent& event) override;

private:
    std::filesystem::path file_;
};

// analytics/NAME in the state folder.
std::filesystem::path DefaultAnalyticsFile(std::string_view name);

// Each file stays under a size: a line that would take it past the limit first moves the file to
// NAME.1 (replacing the one there), so one service's events take at most twice the limit on disk.
constexpr std::uintmax_t kDefaultFileLimit = 4u << 20;
void SetFileLimit(std::uintmax_t bytes); // tests use a small one
std::uintmax_t FileLimit();

// Whether the services write anything (the player may refuse usage statistics); on by default.
void SetRecording(bool on);

} // namespace pg::analytics
