#pragma once
// Shared by the fuzz targets. A target returns quietly for input a decoder refuses; anything a
// decoder accepts must survive the same round trip the game puts it through, and a broken promise
// aborts with a line saying which (libFuzzer keeps the input as a crash).
#include "base/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace pg::fuzz {

inline std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}
inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Decoders log what they refuse; millions of lines would only slow the run down.
inline void Quiet() {
    Log::SetSink([](LogLevel, std::string_view) {});
}

} // namespace pg::fuzz

#define PG_FUZZ_QUIET                                                                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                                               \
        pg::fuzz::Quiet();                                                                                             \
        return 0;                                                                                                      \
    }
