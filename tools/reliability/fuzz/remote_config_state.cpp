// The remote configuration's state file in the private folder, as a start reads it.
#include "FuzzSupport.h"

#include "platform/remoteconfig/LocalRemoteConfig.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    static const std::filesystem::path file =
        std::filesystem::path(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
        ("pixelgem-fuzz-state-" + std::to_string(getpid()) + ".json");
    {
        // A plain write: how the file got there is not what is tested here.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        fuzz::Check(bool(out.flush()), "cannot write the state file");
    }
    remoteconfig::LocalRemoteConfig config(file);
    (void)config.GetValue("inter_time_delay");
    (void)config.LastFetchStatus();
    config.Activate();
    return 0;
}
