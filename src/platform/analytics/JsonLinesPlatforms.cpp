#include "platform/analytics/JsonLinesPlatforms.h"

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <set>

namespace pg::analytics {
namespace {

using Json = nlohmann::json;

// Invalid UTF-8 in a text is replaced rather than failing the whole line.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::atomic<std::uintmax_t> fileLimit{kDefaultFileLimit};
std::atomic<bool> recording{true};

// Moves a file that the line would take past the limit to NAME.1 (one older part is kept).
void Rotate(const std::filesystem::path& file, std::size_t lineBytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size + lineBytes + 1 <= fileLimit.load()) return;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) return;
    std::filesystem::path older = file;
    older += ".1";
    std::filesystem::rename(file, older, error);
    if (error) pg::Log::Warning("analytics: cannot move " + file.string() + " aside: " + error.message());
}

void Append(const std::filesystem::path& file, const std::string& line) {
    if (!recording.load()) return;
    Rotate(file, line.size());
    auto written = files::AppendLine(file, line);
    if (written) return;
    if (written.Message().starts_with("not a regular file")) {
        // Something else stands at the name (a named pipe, a folder): say it once, not per event.
        static std::mutex mutex;
        static std::set<std::filesystem::path> said;
        std::lock_guard lock(mutex);
        if (!said.insert(file).second) return;
        pg::Log::Warning("analytics: " + written.Message() + "; its events are not written in this run");
        return;
    }
    pg::Log::Warning("analytics: " + written.Message());
}

// JSON of a value as the game-analytics service keeps fields: numbers stay numbers.
Json NativeJson(const Value& value) {
    struct Visitor {
        Json operator()(const std::string& s) const { return s; }
        Json operator()(bool b) const { return b; }
        Json operator()(std::int32_t i) const { return i; }
        Json operator()(std::int64_t i) const { return i; }
        // Widened to double, the type the JSON library stores, so 0.1f is written as
        // 0.10000000149011612, while ToText gives "0.1".
        Json operator()(float f) const { return static_cast<double>(f); }
        Json operator()(double d) const { return d; }
        Json operator()(const EnumValue& e) const { return e.Name; }
    };
    return std::visit(Visitor{}, value);
}

// Differs from NativeJson in two ways: bools become 1 or 0, and text is cut to kMaxTextChars
// characters, so a 100-character string keeps its first 90.
Json MainParameter(const Value& value) {
    struct Visitor {
        Json operator()(const std::string& s) const { return CutToChars(s, MainAnalyticsPlatform::kMaxTextChars); }
        Json operator()(bool b) const { return b ? 1 : 0; }
        Json operator()(std::int32_t i) const { return static_cast<std::int64_t>(i); }
        Json operator()(std::int64_t i) const { return i; }
        Json operator()(float f) const { return static_cast<double>(f); }
        Json operator()(double d) const { return d; }
        Json operator()(const EnumValue& e) const { return e.Name; }
    };
    return std::visit(Visitor{}, value);
}

Json Fields(const Params& params) {
    // Starts as an object so that empty params give {} and not null.
    Json fields = Json::object();
    for (const auto& [name, value] : params) fields[name] = NativeJson(value);
    return fields;
}

} // namespace

std::string_view Name(AdAction action) {
    switch (action) {
    case AdAction::Clicked: return "clicked";
    case AdAction::Loaded: return "loaded";
    case AdAction::Show: return "show";
    case AdAction::FailedShow: return "failed show";
    case AdAction::RewardReceived: return "reward received";
    }
    // Reached only by a value outside the enumeration; with no default case, compilers can warn
    // about an enumerator that has no name here.
    return "";
}

std::string_view Name(AdEventType type) {
    switch (type) {
    case AdEventType::Banner: return "banner";
    case AdEventType::Interstitial: return "interstitial";
    case AdEventType::RewardedVideo: return "rewarded";
    }
    return "";
}

std::string_view Name(NoAdReason reason) {
    switch (reason) {
    case NoAdReason::Unspecified: return "unspecified";
    case NoAdReason::NoFill: return "no fill";
    case NoAdReason::Offline: return "offline";
    case NoAdReason::InvalidRequest: return "invalid request";
    case NoAdReason::InternalError: return "internal error";
    }
    return "";
}

std::string_view Name(StandardAdEvent event) {
    switch (event) {
    case StandardAdEvent::Impression: return "ad_impression";
    case StandardAdEvent::Click: return "ad_click";
    case StandardAdEvent::Rewarded: return "ad_rewarded";
    }
    return "";
}

std::filesystem::path DefaultAnalyticsFile(std::string_view name) {
    return paths::StateFolder() / "analytics" / std::string(name);
}

MainAnalyticsPlatform::MainAnalyticsPlatform(std::filesystem::path file) : file_(std::move(file)) {}

void MainAnalyticsPlatform::SendEvent(std::string_view name) { SendEvent(name, Params{}); }

void MainAnalyticsPlatform::SendEvent(std::string_view name, const Params& params) {
    Json event = {{"event", name}};
    // Without parameters the key is left out, so both SendEvent overloads then write the same
    // line.
    if (!params.empty()) {
        Json converted = Json::object();
        for (const auto& [key, value] : params) converted[key] = MainParameter(value);
        event["params"] = std::move(converted);
    }
    Deliver(Dump(event));
}

void MainAnalyticsPlatform::SetUserProperty(std::string_view name, std::string_view value) {
    Deliver(Dump({{"user_property", name}, {"value", value}}));
}

// The single way out for events and user properties, which keeps them in one order. Lines arrive
// already dumped, so a held one keeps the values it had when sent. With two lines waiting, the
// first call after the service is ready writes three lines and leaves WaitingCount at 0.
void MainAnalyticsPlatform::Deliver(const std::string& line) {
    if (!initialized_) {
        waiting_.push_back(line);
        return;
    }
    // Held events go first so the file keeps the order in which events were sent.
    for (const auto& held : waiting_) Append(file_, held);
    waiting_.clear();
    Append(file_, line);
}

void SecondaryAnalyticsPlatform::SendEvent(std::string_view name) { Append(file_, Dump({{"event", name}})); }

void SecondaryAnalyticsPlatform::SendEvent(std::string_view name, const Params& params) {
    if (params.empty()) return SendEvent(name);
    Json texts = Json::object();
    for (const auto& [key, value] : params) texts[key] = ToText(value);
    Append(file_, Dump({{"event", name}, {"params", texts}}));
}

void SecondaryAnalyticsPlatform::SendStandardAdEvent(StandardAdEvent event, const Params& params) {
    // Unlike SendEvent, this keeps params in the line even when it is empty, as {}.
    Json texts = Json::object();
    for (const auto& [key, value] : params) texts[key] = ToText(value);
    Append(file_, Dump({{"standard", Name(event)}, {"params", texts}}));
}

void DesignAnalyticsPlatform::SendAdEvent(const AdEvent& event) {
    Json line = {{"type", "ad"},           {"action", Name(event.Action)},    {"ad_type", Name(event.Type)},
                 {"ad_sdk_name", event.SdkName}, {"ad_placement", event.Placement}, {"fields", Fields(event.Fields)}};
    // Failed alone decides this, whatever the action is; NoFill then adds "no fill".
    if (event.Failed) line["no_ad_reason"] = Name(event.Reason);
    Append(file_, Dump(line));
}

void DesignAnalyticsPlatform::SendEvent(std::string_view name) {
    Append(file_, Dump({{"type", "design"}, {"event_id", name}}));
}

void DesignAnalyticsPlatform::SendEvent(std::string_view name, const Params& params) {
    // An empty map leaves out the fields key, which the progression and ad lines keep as {}.
    if (params.empty()) return SendEvent(name);
    Append(file_, Dump({{"type", "design"}, {"event_id", name}, {"fields", Fields(params)}}));
}

void DesignAnalyticsPlatform::ProgressionStart(std::string_view progression, const Params& fields) {
    Append(file_, Dump({{"type", "progression"}, {"status", "start"}, {"progression", progression},
                        {"fields", Fields(fields)}}));
}

void DesignAnalyticsPlatform::ProgressionComplete(std::string_view progression, std::int32_t score,
                                                  const Params& fields) {
    // The score has its own key beside fields, so a field named score cannot overwrite it.
    Append(file_, Dump({{"type", "progression"}, {"status", "complete"}, {"progression", progression},
                        {"score", score}, {"fields", Fields(fields)}}));
}

void SetFileLimit(std::uintmax_t bytes) { fileLimit = bytes; }
std::uintmax_t FileLimit() { return fileLimit.load(); }
void SetRecording(bool on) { recording = on; }

} // namespace pg::analytics
