/*
 * Stores the last answer of each address with its validators, so that a later GET can be made
 * conditional. Remember writes the file, Find reads it back, RequestHeaders turns the entry into
 * request headers, and on a 304 the entry's Body serves as the answer. An empty folder path turns
 * the cache off. Failures to read or write are not reported; they only cost a full download.
 */
#include "data/net/ConditionalCache.h"

#include "platform/Files.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cstdio>

namespace pg {
namespace {

// 64-bit FNV-1a: a stable file name for an address (the address itself is kept in the file and
// compared, so two addresses with the same hash never take each other's body).
std::string HashName(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    // Read as unsigned, so bytes from 0x80 up hash the same whether or not the platform's char is
    // signed.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    // Sixteen zero-padded digits, ".bin" and the end mark take 21 of the 32 bytes.
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace

std::filesystem::path ConditionalCache::FileFor(const std::string& url) const { return folder_ / HashName(url); }

std::optional<ConditionalCache::Entry> ConditionalCache::Find(const std::string& url) const {
    if (folder_.empty() || !files::Exists(FileFor(url))) return std::nullopt;
    auto bytes = files::ReadAll(FileFor(url));
    if (!bytes) return std::nullopt;
    // Only the first newline separates the two parts, so the body may contain newlines itself.
    auto newline = std::find(bytes->begin(), bytes->end(), std::uint8_t('\n'));
    if (newline == bytes->end()) return std::nullopt;
    auto parsed = json::ParseObject(std::string(bytes->begin(), newline));
    if (!parsed) return std::nullopt;
    const json::Value& meta = *parsed;
    if (!meta.contains("url") || meta["url"] != url) return std::nullopt;
    Entry entry;
    if (meta.contains("etag") && meta["etag"].is_string()) entry.ETag = meta["etag"].get<std::string>();
    if (meta.contains("last_modified") && meta["last_modified"].is_string())
        entry.LastModified = meta["last_modified"].get<std::string>();
    // Without either value no condition could be sent, so the body would be of no use.
    if (entry.ETag.empty() && entry.LastModified.empty()) return std::nullopt;
    entry.Body.assign(newline + 1, bytes->end());
    return entry;
}

// The status is not checked here: the caller must pass a whole answer, as a 304 or a partial one
// would replace the good body.
void ConditionalCache::Remember(const std::string& url, const http::Headers& headers,
                                std::span<const std::uint8_t> body) const {
    if (folder_.empty()) return;
    std::string etag = http::FindHeader(headers, "ETag").value_or("");
    std::string lastModified = http::FindHeader(headers, "Last-Modified").value_or("");
    // An older file has to go as well, or its body would remain paired with validators of an
    // outdated answer.
    if (etag.empty() && lastModified.empty()) return Forget(url);
    json::Value meta = json::Value::object();
    meta["url"] = url;
    meta["etag"] = etag;
    meta["last_modified"] = lastModified;
    std::string text = json::Dump(meta) + "\n";
    std::vector<std::uint8_t> file(text.begin(), text.end());
    file.insert(file.end(), body.begin(), body.end());
    (void)files::WriteAtomic(FileFor(url), file); // not kept: the next GET is simply unconditional
}

// Removes by hash without comparing the address; another address with the same hash would merely
// lose its entry.
void ConditionalCache::Forget(const std::string& url) const {
    if (!folder_.empty()) (void)files::Remove(FileFor(url));
}

std::vector<std::pair<std::string, std::string>> ConditionalCache::RequestHeaders(const Entry& entry) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!entry.ETag.empty()) headers.emplace_back("If-None-Match", entry.ETag);
    // Both conditions are sent when known; under HTTP a server that handles If-None-Match ignores
    // the date.
    if (!entry.LastModified.empty()) headers.emplace_back("If-Modified-Since", entry.LastModified);
    return headers;
}

} // namespace pg
