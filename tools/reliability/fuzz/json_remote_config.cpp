// The fetched remote configuration: values the fetcher accepts are kept in the state file, and a
// later start must read exactly those values back; the typed reads take any text.
#include "FuzzSupport.h"

#include "data/content/RemoteConfigHttpFetcher.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "services/config/RemoteConfigService.h"

#include <filesystem>
#include <unistd.h>

PG_FUZZ_QUIET

namespace {

struct Answer final : pg::remoteconfig::RemoteConfigFetcher {
    pg::remoteconfig::Values values;
    void Fetch(std::function<void(pg::Result<pg::remoteconfig::Values>)> done) override { done(values); }
};

std::filesystem::path StateFile() {
    static const std::filesystem::path file = [] {
        const char* shm = "/dev/shm";
        std::filesystem::path dir = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
        return dir / ("pixelgem-fuzz-remote-" + std::to_string(getpid()) + ".json");
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    auto values = RemoteConfigHttpFetcher::ParseValues(fuzz::Text(data, size));
    if (!values) return 0;
    // The restart below writes and reads files; taking it for one accepted input in eight (chosen
    // by the input, so a finding repeats) keeps the parser's share of the run high.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    if (hash % 8 != 0) return 0;
    std::error_code ec;
    std::filesystem::remove(StateFile(), ec);
    Answer answer;
    answer.values = *values;
    {
        remoteconfig::LocalRemoteConfig config(StateFile(), &answer);
        config.Fetch(nullptr);
        config.Activate();
    }
    remoteconfig::LocalRemoteConfig later(StateFile());
    for (const auto& [key, value] : *values)
        fuzz::Check(later.GetValue(key) == value, "an activated value does not survive a restart");
    GameConfig defaults;
    RemoteConfigService service(defaults, later);
    for (const auto& info : kRemoteConfigKeys) {
        (void)service.GetValueString(info.Key);
        (void)service.GetValueInt(info.Key);
        (void)service.GetValueFloat(info.Key);
        (void)service.GetValueBool(info.Key);
    }
    return 0;
}
