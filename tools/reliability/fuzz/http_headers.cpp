// Response header lines as the HTTP client receives them (a line starting "HTTP/" begins a new
// response), then the lookups the content loader makes.
#include "FuzzSupport.h"

#include "data/net/NetworkManager.h"
#include "platform/http/HttpHeaders.h"

PG_FUZZ_QUIET

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pg;
    std::string_view text = fuzz::Text(data, size);
    NetworkManager::Answer result;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (line.starts_with("HTTP/")) result.Headers.clear();
        else http::AddHeaderLine(result.Headers, line);
    }
    for (const auto& [name, value] : result.Headers) {
        fuzz::Check(!name.empty(), "an empty header name was kept");
        fuzz::Check(http::FindHeader(result.Headers, name) == value, "a kept header is not found by its name");
    }
    (void)NetworkManager::IsTextResponse(result);
    return 0;
}
