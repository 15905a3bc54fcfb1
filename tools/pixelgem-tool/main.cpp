/*
 * Runs the command named by the first argument and passes its result on as the exit status.
 * Commands and decoders enter two shared tables through registration objects built during static
 * initialisation, before main looks anything up. The decode command works on the second table in
 * the same way, offering a file to the decoders in turn.
 */
#include "Command.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace pg::tool {
namespace {

// A local static is built on first use, so a registration in another file can add to it whatever
// order the files are initialised in.
std::vector<Command>& MutableCommands() {
    static std::vector<Command> commands;
    return commands;
}
std::vector<Decoder>& MutableDecoders() {
    static std::vector<Decoder> decoders;
    return decoders;
}

// The first decoder to recognise the file settles the result: an empty string from Print means
// success, and an error ends the command without trying the rest.
int Decode(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: pixelgem-tool decode FILE\n");
        return 2;
    }
    auto bytes = files::ReadAll(args[0]);
    if (!bytes) {
        std::fprintf(stderr, "error: %s\n", bytes.Message().c_str());
        return 1;
    }
    std::string name = std::filesystem::path(args[0]).filename().string();
    // A copy, so sorting leaves the registry alone. Decoders of equal Order keep their
    // registration order.
    auto decoders = Decoders();
    std::stable_sort(decoders.begin(), decoders.end(),
                     [](const Decoder& a, const Decoder& b) { return a.Order < b.Order; });
    for (const auto& decoder : decoders) {
        if (!decoder.Recognises(*bytes, name)) continue;
        std::string error = decoder.Print(*bytes, name);
        if (error.empty()) return 0;
        std::fprintf(stderr, "error: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    std::fprintf(stderr, "error: %s: not a file pixelgem knows how to read\n", args[0].c_str());
    return 1;
}

Registration decodeCommand{"decode", "FILE  print a stored file (progress record, object graph) as JSON", &Decode};

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: pixelgem-tool COMMAND [ARGS]\n       pixelgem-tool help COMMAND\n       pixelgem-tool --version\n\ncommands:\n");
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.Name < b.Name; });
    for (const auto& c : commands) std::fprintf(out, "  %s %s\n", c.Name.c_str(), c.Usage.c_str());
}

// The pointer leads into the registry's vector, so it holds only until another command is
// registered. If two share a name, the first registered wins.
const Command* FindCommand(const std::string& name) {
    for (const auto& c : Commands())
        if (c.Name == name) return &c;
    return nullptr;
}

void PrintCommandUsage(const Command& command) {
    std::printf("usage: pixelgem-tool %s %s\n", command.Name.c_str(), command.Usage.c_str());
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

} // namespace

Registration::Registration(std::string name, std::string usage, CommandFn run) {
    MutableCommands().push_back({std::move(name), std::move(usage), std::move(run)});
}
const std::vector<Command>& Commands() { return MutableCommands(); }

DecoderRegistration::DecoderRegistration(Decoder decoder) { MutableDecoders().push_back(std::move(decoder)); }
const std::vector<Decoder>& Decoders() { return MutableDecoders(); }

} // namespace pg::tool

int main(int argc, char** argv) {
    using namespace pg::tool;
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string name = argv[1];
    // Leaves out the program and command names: "pixelgem-tool decode a.bin" gives just a.bin.
    Args args(argv + 2, argv + argc);
    if (name == "--version") {
        std::printf("pixelgem-tool %s\n", PIXELGEM_VERSION);
        return 0;
    }
    if (IsHelp(name) || name == "help") {
        if (args.empty()) {
            PrintUsage(stdout);
            return 0;
        }
        const Command* command = args.size() == 1 ? FindCommand(args[0]) : nullptr;
        if (!command) {
            std::fprintf(stderr, "error: no command '%s'\n", args[0].c_str());
            PrintUsage(stderr);
            return 2;
        }
        PrintCommandUsage(*command);
        return 0;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        std::fprintf(stderr, "error: unknown command '%s'\n", name.c_str());
        PrintUsage(stderr);
        return 2;
    }
    // A help flag anywhere among the arguments wins over running the command, so a file called -h
    // must be given as ./-h.
    if (std::any_of(args.begin(), args.end(), IsHelp)) {
        PrintCommandUsage(*command);
        return 0;
    }
    return command->Run(args);
}
