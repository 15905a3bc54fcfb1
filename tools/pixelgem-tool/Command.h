#pragma once
// pixelgem-tool is a set of subcommands, each in its own file, registered at start-up:
//   static pg::tool::Registration reg{"inspect", "PICTURE.png [--json]  show a picture's model", &Run};
// `decode` reads any stored file; each file kind registers a Decoder that says whether it
// recognises the bytes and prints them as JSON.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pg::tool {

using Args = std::vector<std::string>;
// Returns the exit status. Errors are printed as one line on stderr by the command itself.
using CommandFn = std::function<int(const Args&)>;

struct Command {
    std::string Name;
    std::string Usage;
    CommandFn Run;
};

struct Registration {
    Registration(std::string name, std::string usage, CommandFn run);
};

const std::vector<Command>& Commands();

struct Decoder {
    std::string Kind;
    // Priority among decoders that recognise the same bytes: lower goes first.
    int Order = 0;
    std::function<bool(const std::vector<std::uint8_t>&, const std::string& fileName)> Recognises;
    // Prints the decoded file to stdout; returns an error text, empty on success.
    std::function<std::string(const std::vector<std::uint8_t>&, const std::string& fileName)> Print;
};

struct DecoderRegistration {
    explicit DecoderRegistration(Decoder decoder);
};

const std::vector<Decoder>& Decoders();

} // namespace pg::tool
