/*
 * Undoes the Content-Encoding of a response body held in memory. DecodeContent splits the header
 * into a list of codings and runs the body back through them, each Inflate result becoming the
 * input of the next step. IsEncoded answers from the header alone, without touching a body. Each
 * Inflate call sets up and ends its own zlib stream, so no state passes between calls.
 */
#include "platform/http/HttpContent.h"

#include "base/Text.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace pg::http {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, and a plain char above 127 may be negative.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// windowBits: 15 + 32 reads a zlib or gzip stream (from its header); -15 a raw deflate stream.
Result<std::vector<std::uint8_t>> Inflate(const std::vector<std::uint8_t>& in, int windowBits, std::size_t maxBytes) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) return Error("cannot start inflating");
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> chunk(std::size_t{64} << 10);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&z);
            return Error(status == Z_BUF_ERROR ? "the compressed body ends early" : "the compressed body is damaged");
        }
        std::size_t produced = chunk.size() - z.avail_out;
        // out never holds more than maxBytes, so the subtraction cannot wrap. With maxBytes
        // 100000, a full first chunk of 65536 leaves 34464, and a full second chunk is refused
        // before it is appended.
        if (produced > maxBytes - out.size()) {
            inflateEnd(&z);
            return Error("the body inflates past " + std::to_string(maxBytes) + " bytes");
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(produced));
        // While output still comes the loop goes on even with no input left, since zlib may hold
        // data that did not fit the chunk.
        if (status == Z_OK && z.avail_in == 0 && produced == 0) {
            inflateEnd(&z);
            return Error("the compressed body ends early");
        }
    }
    inflateEnd(&z);
    return out;
}

} // namespace

bool IsEncoded(const Headers& headers) {
    std::optional<std::string> encoding = FindHeader(headers, "Content-Encoding");
    if (!encoding) return false;
    std::string value = Lower(text::Trim(*encoding));
    return !value.empty() && value != "identity";
}

Result<std::vector<std::uint8_t>> DecodeContent(const Headers& headers, std::vector<std::uint8_t> body,
                                                std::size_t maxBytes) {
    std::optional<std::string> encoding = FindHeader(headers, "Content-Encoding");
    if (!encoding) return body;
    // Encodings are listed in the order they were applied; undo them from the last.
    std::vector<std::string> codings;
    std::string_view list = *encoding;
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        // Without a comma, substr takes the rest of the list. Empty items and identity are
        // dropped: "gzip, , identity" leaves just gzip.
        std::string coding = Lower(text::Trim(list.substr(0, comma)));
        if (!coding.empty() && coding != "identity") codings.push_back(coding);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    // For "deflate, gzip" the gzip layer comes off first and its output goes to the deflate
    // branch.
    for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
        if (*it == "gzip" || *it == "x-gzip") {
            PG_TRY(inflated, Inflate(body, 15 + 32, maxBytes));
            body = std::move(inflated);
        } else if (*it == "deflate") {
            // Servers send either the zlib form the standard names or a bare deflate stream.
            auto zlib = Inflate(body, 15 + 32, maxBytes);
            // The first attempt left body untouched, so this one starts again from its first byte,
            // expecting no header.
            if (!zlib.Ok()) zlib = Inflate(body, -15, maxBytes);
            if (!zlib.Ok()) return Error(zlib.Err());
            body = std::move(zlib).Value();
        } else {
            return Error("unknown content encoding " + *it);
        }
    }
    return body;
}

} // namespace pg::http
