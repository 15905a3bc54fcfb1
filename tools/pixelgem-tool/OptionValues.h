#pragma once
// The values of a command's options. args[i] is the option; on success i moves to its value. On
// failure the one-line error is printed ("error: --now needs a value", "error: bad value for
// --port: ...") and the command returns 2, as for any bad argument:
//   if (a == "--now") { if (!TakeValue(args, i, options.Now)) return 2; }
//   if (a == "--port") { if (!TakeNumber(args, i, port, 1, 65535)) return 2; }
#include "Command.h"

#include "engine/NumberText.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace pg::tool {

inline bool TakeValue(const Args& args, std::size_t& i, std::string& out) {
    if (i + 1 >= args.size()) {
        std::fprintf(stderr, "error: %s needs a value\n", args[i].c_str());
        return false;
    }
    out = args[++i];
    return true;
}

inline bool TakeValue(const Args& args, std::size_t& i, std::filesystem::path& out) {
    std::string text;
    if (!TakeValue(args, i, text)) return false;
    out = text;
    return true;
}

template <NumberType T>
bool TakeNumber(const Args& args, std::size_t& i, T& out, T min, T max) {
    std::string text;
    if (!TakeValue(args, i, text)) return false;
    auto value = NumberOption<T>(args[i - 1], text, min, max);
    if (!value) {
        std::fprintf(stderr, "error: %s\n", value.Message().c_str());
        return false;
    }
    out = *value;
    return true;
}

} // namespace pg::tool
