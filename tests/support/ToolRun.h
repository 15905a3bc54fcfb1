#pragma once
// Test helper: runs a shell command (usually pixelgem-tool) and collects its exit status and
// standard output.
//
//   pg::test::ToolRun run = pg::test::RunCommand(std::string(PIXELGEM_TOOL_PATH) + " decode x.bin");
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace pg::test {

struct ToolRun {
    int Status = -1;
    std::string Out;
};

inline ToolRun RunCommand(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.Out.append(buffer.data(), n);
    int status = ::pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace pg::test
