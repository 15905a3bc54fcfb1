#pragma once
// The body of a response as the server meant it: a body sent with Content-Encoding gzip or
// deflate arrives from HttpClient as it was sent (compressed), and is inflated here, on whatever
// thread the caller chooses (inflating a large body takes longer than a frame has).
//
//   auto body = http::DecodeContent(request.Headers(), request.TakeBody(), 64 << 20);
//
// The inflated size is capped as bodies are: a small answer that would inflate past maxBytes (a
// compression bomb) is refused without making more than maxBytes.
#include "base/Result.h"
#include "platform/http/HttpHeaders.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pg::http {

// True when the headers name an encoding other than identity.
bool IsEncoded(const Headers& headers);

// The decoded body; an unknown encoding, a damaged stream or one larger than maxBytes is an error.
Result<std::vector<std::uint8_t>> DecodeContent(const Headers& headers, std::vector<std::uint8_t> body,
                                                std::size_t maxBytes);

} // namespace pg::http
