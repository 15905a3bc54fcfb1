// The `--script` command reader, line by line as the runner feeds it: a command it accepts has
// the promised shape (finite numbers, no negative seconds, a bounded background stretch).
#include "FuzzSupport.h"

#include "app/script/ScriptCommand.h"

#include <cmath>

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    using script::CommandKind;
    std::string_view text = fuzz::Text(data, size);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto command = script::ParseCommand(line);
        if (!command || !*command) continue;
        const script::Command& c = **command;
        for (double n : c.Numbers) fuzz::Check(std::isfinite(n), "a command took a number that is not finite");
        if (c.Kind == CommandKind::Wait || c.Kind == CommandKind::Background)
            fuzz::Check(!c.Numbers.empty() && c.Numbers[0] >= 0, "a wait took negative seconds");
        if (c.Kind == CommandKind::Background)
            fuzz::Check(c.Numbers[0] <= script::kMaxBackgroundSeconds, "a background stretch past the limit");
    }
    return 0;
}
