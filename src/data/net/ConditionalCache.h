#pragma once
// What a server said about the last whole answer for an address (its ETag and Last-Modified) and
// that answer's body, so that the next GET of the address asks for it only if it changed
// (If-None-Match, If-Modified-Since) and a "304 Not Modified" reuses the body kept here.
//
// One file per address in the folder: a line of JSON ({"url", "etag", "last_modified"}), then the
// body. Files are replaced atomically; one that cannot be read is ignored (the GET is then made
// without conditions).
#include "platform/http/HttpHeaders.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pg {

class ConditionalCache {
public:
    struct Entry {
        std::string ETag;
        std::string LastModified;
        std::vector<std::uint8_t> Body;
    };

    explicit ConditionalCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::optional<Entry> Find(const std::string& url) const;
    // Keeps a whole successful answer when it carries an ETag or a Last-Modified date, and forgets
    // the address otherwise.
    void Remember(const std::string& url, const http::Headers& headers, std::span<const std::uint8_t> body) const;
    void Forget(const std::string& url) const;

    // The headers that make a GET conditional on what the entry holds.
    static std::vector<std::pair<std::string, std::string>> RequestHeaders(const Entry& entry);

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path FileFor(const std::string& url) const;
    std::filesystem::path folder_;
};

} // namespace pg
