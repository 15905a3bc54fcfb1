// pixelgem-tool serve RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]
// A static content server: the release folder answers under the release sub-path (and at the
// root). Only regular files whose real path lies inside the folder are served (a symbolic link
// that leads out of it is not); a folder address answers with the folder's index.html. Answers
// carry an ETag and Last-Modified and a matching conditional request gets 304; JSON and text go
// gzip-compressed to a client that accepts it.
#include "Command.h"
#include "OptionValues.h"

#include "platform/Files.h"

// The request and response types of the HTTP library (and its path decoding); the serving is ours.
#include <httplib.h>
#include <zlib.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg::tool {
namespace {

namespace fs = std::filesystem;

// One thread answers every connection from an event loop, so a client that is slow or idle holds
// nothing but its own socket: no other request waits behind it. Each connection has a deadline:
// idle (before a request or between kept-alive requests) 2 s; a request whose header (and body)
// has not all arrived 5 s after its first byte, however slowly it trickles in; an answer the
// client does not take within 10 s. A connection past its deadline is closed.
constexpr auto kIdleTimeout = std::chrono::seconds(2);
constexpr auto kRequestTimeout = std::chrono::seconds(5);
// Counted from the moment the answer is queued and not renewed by partial sends, so the whole
// answer must be handed to the socket in this time.
constexpr auto kWriteTimeout = std::chrono::seconds(10);
constexpr std::size_t kMaxHeaderBytes = 16 << 10;
// Bodies are never used. They are received only so that the start of the next request on the
// connection can be found.
constexpr std::size_t kMaxBodyBytes = 64 << 10;
// Connections accepted beyond this number are closed at once, without an answer.
constexpr std::size_t kMaxConnections = 4096;

// The one thing the signal handler and EventLoop share; this type is one a handler may write to.
volatile std::sig_atomic_t gStop = 0;

// Only sets the flag, since little else is allowed inside a signal handler. EventLoop sees it at
// the top of its next round.
void Stop(int) { gStop = 1; }

// True for a request path that could leave the served folder ("..", backslashes, NUL).
bool EscapesFolder(const std::string& path) {
    // A NUL would end the path early in the C calls that open the file, so the name checked and
    // the name opened would differ.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return true;
    std::size_t start = 0;
    // Whole segments are compared, so "/a/../b" is refused at its third segment while "/a..b"
    // passes. The `<=` lets a path that ends in a slash yield a last, empty segment.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == ".." || segment == "%2e%2e" || segment == "%2E%2E") return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Compares component by component, not as text: "/srv/rel" holds "/srv/rel/a.png" but not
// "/srv/release/a.png". Both paths must be canonical, or a link or ".." in them would make the
// answer meaningless. The root counts as inside itself.
bool Inside(const fs::path& root, const fs::path& path) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

// The extension is matched in lower case only; any other goes out as plain bytes. The type chosen
// here also decides in Answer whether the body may be compressed.
const char* ContentType(const fs::path& file) {
    std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// Time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT". The value is broken down as UTC because the text
// names GMT whatever the machine's zone is.
std::string HttpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// Reads back the form HttpDate writes. Any other form gives no value, and ServeFile then treats
// the file as changed and sends it.
std::optional<std::time_t> ParseHttpDate(const std::string& text) {
    std::tm utc{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (!end || *end) return std::nullopt;
    // timegm reads the fields as UTC; mktime would shift them by the local zone and spoil the
    // comparison with the file's time.
    return timegm(&utc);
}

// True when an If-None-Match list names the ETag (weak or strong) or is "*".
bool MatchesEtag(const std::string& header, const std::string& etag) {
    if (header.find('*') != std::string::npos) return true;
    std::size_t at = 0;
    // The tag is searched for with its quotes. In `W/"5-a", "7-b"` the tag `"5-a"` is found at
    // position 2, after '/' and before ',', so it matches. A hit without such neighbours is passed
    // over and the search goes on behind it.
    while ((at = header.find(etag, at)) != std::string::npos) {
        bool startOk = at == 0 || header[at - 1] == ' ' || header[at - 1] == ',' || header[at - 1] == '/';
        std::size_t after = at + etag.size();
        bool endOk = after == header.size() || header[after] == ',' || header[after] == ' ';
        if (startOk && endOk) return true;
        at = after;
    }
    return false;
}

// Fills the answer for a decoded path that has passed EscapesFolder. On success the status is left
// unset, which Answer turns into 200. Missing files and files outside the root get the same 404.
void ServeFile(const fs::path& root, const std::string& prefix, const httplib::Request& request,
               httplib::Response& response) {
    std::string relative = request.path;
    // `prefix` has a slash at both ends, so with "/release/" both "/release/a.json" and "/a.json"
    // lead to "a.json".
    if (relative.starts_with(prefix)) relative = relative.substr(prefix.size());
    else if (relative.starts_with("/")) relative = relative.substr(1);
    auto notFound = [&response] {
        response.status = 404;
        response.set_content("not found\n", "text/plain; charset=utf-8");
    };
    // Joining an absolute path replaces the root: "//tmp/x" leaves "/tmp/x" in `relative`, and
    // `wanted` is then "/tmp/x". The Inside check below is what refuses it.
    fs::path wanted = root / relative;
    if (relative.empty() || relative.ends_with("/")) wanted /= "index.html";
    std::error_code ec;
    // canonical follows every symbolic link and fails for a path that does not exist, so Inside
    // judges the place the file really has. From here on only `real` is used.
    fs::path real = fs::canonical(wanted, ec);
    if (ec || !Inside(root, real)) return notFound();
    // Without the closing slash a browser would resolve the page's relative links against the
    // parent folder. The redirected request ends in a slash and so takes the index.html branch
    // above.
    if (fs::is_directory(real, ec)) {
        response.status = 301;
        response.set_header("Location", request.path + "/");
        return;
    }
    // Reading a pipe or a device could block, and the one thread would then stop serving
    // everybody.
    if (!fs::is_regular_file(real, ec)) return notFound();
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return notFound();
    char etag[64];
    // The tag is the size and the modification time in nanoseconds, both in hex: 256 bytes changed
    // at second 1 give "100-3b9aca00". A change of either gives a new tag.
    std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    // These headers are set before the conditional check, so a 304 carries them too.
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", HttpDate(st.st_mtim.tv_sec));
    // A client may keep a PNG for a year without asking again, so a changed picture needs a new
    // address. Everything else may be stored but must be checked with the server before each use.
    response.set_header("Cache-Control", real.extension() == ".png" ? "public, max-age=31536000, immutable" : "no-cache");
    bool unchanged = false;
    // The tag takes precedence: the date is looked at only when no If-None-Match was sent.
    if (request.has_header("If-None-Match")) {
        unchanged = MatchesEtag(request.get_header_value("If-None-Match"), etag);
    } else if (request.has_header("If-Modified-Since")) {
        auto since = ParseHttpDate(request.get_header_value("If-Modified-Since"));
        // Whole seconds are compared because Last-Modified was sent without the fraction; a client
        // that returns that date gets a match.
        unchanged = since && st.st_mtim.tv_sec <= *since;
    }
    if (unchanged) {
        response.status = 304;
        return;
    }
    auto bytes = files::ReadAll(real);
    if (!bytes) return notFound();
    response.set_content(std::string(bytes->begin(), bytes->end()), ContentType(real));
}

using SteadyClock = std::chrono::steady_clock;

// One client's state. An empty Out means that a request is awaited; a filled Out means that its
// answer is being sent, and nothing is read or parsed until it has gone. The socket is not closed
// by a destructor: CloseConnection or the end of EventLoop must do it.
struct Connection {
    int Fd = -1;
    // Bytes received and not yet taken as a request; after an answer it may already hold the next
    // one.
    std::string In;
    std::string Out;
    // How much of Out the socket has accepted; back to 0 when Out is cleared.
    std::size_t Sent = 0;
    SteadyClock::time_point Deadline;
    bool CloseAfterAnswer = false;
};

const char* StatusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Unknown";
    }
}

// PNG and JPEG data is already compressed. Prefixes are tested because the text types carry a
// charset after the name.
bool Compressible(const std::string& type) { return type.starts_with("application/json") || type.starts_with("text/"); }

bool AcceptsGzip(const httplib::Request& request) {
    if (!request.has_header("Accept-Encoding")) return false;
    std::string accepted = request.get_header_value("Accept-Encoding");
    std::transform(accepted.begin(), accepted.end(), accepted.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return accepted.find("gzip") != std::string::npos;
}

// Packs the data in a single deflate call. No value means that packing failed, and Answer then
// sends the body as it is.
std::optional<std::string> Gzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer, which
    // "Content-Encoding: gzip" promises, in place of its own format.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // The buffer is sized for the worst case, so one call with Z_FINISH can complete the stream
    // without a loop.
    std::string out(deflateBound(&z, uLong(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// The answer's bytes. Empty bodies of 304 and HEAD answers are left out; the logger line is written.
std::string Answer(const httplib::Request& request, httplib::Response& response, bool keepAlive) {
    if (response.status <= 0) response.status = 200; // a handler that set none answered the file
    std::printf("%d %s\n", response.status, request.path.c_str());
    // Flushed for each line so that the log is current even when stdout is a file or a pipe.
    std::fflush(stdout);
    std::string type = response.get_header_value("Content-Type");
    // Bodies of up to 256 bytes go uncompressed, as the gzip header and trailer would eat up most
    // of the gain.
    if (response.status == 200 && Compressible(type) && AcceptsGzip(request) && response.body.size() > 256)
        if (auto packed = Gzip(response.body)) {
            response.body = std::move(*packed);
            response.set_header("Content-Encoding", "gzip");
            response.set_header("Vary", "Accept-Encoding");
        }
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // Counted after compression, so it is the number of bytes sent. A HEAD answer states the
    // length that GET would have.
    if (response.status != 304) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (request.method != "HEAD" && response.status != 304) out += response.body;
    return out;
}

// Makes the short text answers that come from no file, such as the refusals in TakeRequest.
void Plain(httplib::Response& response, int status, const char* text) {
    response.status = status;
    response.set_content(text, "text/plain; charset=utf-8");
}

// Takes one whole request from the front of `in` and queues its answer; false while the request
// is still incomplete.
bool TakeRequest(Connection& c, const fs::path& root, const std::string& mount) {
    std::size_t end = c.In.find("\r\n\r\n");
    httplib::Request request;
    httplib::Response response;
    if (end == std::string::npos) {
        // No blank line yet: wait for more, unless what has gathered already exceeds the limit.
        // The answer to an oversized header closes the connection, since the start of a next
        // request cannot be told.
        if (c.In.size() <= kMaxHeaderBytes) return false;
        request.path = "-";
        Plain(response, 431, "request header too large\n");
        c.Out = Answer(request, response, false);
        c.CloseAfterAnswer = true;
        return true;
    }
    // The views below point into c.In and hold until the erase further down; what is needed later
    // is copied into `request`.
    std::string_view head(c.In.data(), end);
    std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    // The target is what lies between the first and the last space. "GET /a HTTP/1.1" has them at
    // 3 and 6, giving the two characters "/a". With one space both positions are equal and the
    // line is refused.
    std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    bool bad = sp1 == std::string_view::npos || sp2 == sp1 || !line.substr(sp2 + 1).starts_with("HTTP/1.");
    std::size_t contentLength = 0;
    if (!bad) {
        request.method = std::string(line.substr(0, sp1));
        request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
        request.version = std::string(line.substr(sp2 + 1));
        std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
        // Takes one header line per turn. A line without a colon, or with nothing before it, makes
        // the whole request bad.
        while (!rest.empty()) {
            std::size_t next = rest.find("\r\n");
            std::string_view field = rest.substr(0, next);
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 2);
            std::size_t colon = field.find(':');
            if (colon == std::string_view::npos || colon == 0) {
                bad = true;
                break;
            }
            std::string_view value = field.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            request.headers.emplace(std::string(field.substr(0, colon)), std::string(value));
        }
        // The end of such a body cannot be found from Content-Length, and its bytes would be read
        // as the next request.
        if (request.has_header("Transfer-Encoding")) bad = true; // no request here needs a body
        if (!bad && request.has_header("Content-Length")) {
            std::string text = request.get_header_value("Content-Length");
            // The whole text must be digits that fit: "12a", "-1", an empty value and an
            // overflowing number are all refused.
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), contentLength);
            bad = ec != std::errc() || p != text.data() + text.size();
        }
    }
    // Refused from the header alone, without waiting for the body to arrive.
    if (!bad && contentLength > kMaxBodyBytes) {
        request.path = request.target;
        Plain(response, 413, "request body too large\n");
        c.Out = Answer(request, response, false);
        c.CloseAfterAnswer = true;
        return true;
    }
    // With the blank line at 100 and a length of 20, 124 bytes are needed. Nothing in `c` has
    // changed so far, so the next call simply parses from the start again.
    if (!bad && c.In.size() < end + 4 + contentLength) return false; // the body is still arriving
    if (bad) {
        request.path = "-";
        Plain(response, 400, "bad request\n");
        c.Out = Answer(request, response, false);
        c.CloseAfterAnswer = true;
        return true;
    }
    // Drops the header, its four closing bytes and the body. What stays belongs to the next
    // request, and `head` and its views must not be used after this.
    c.In.erase(0, end + 4 + contentLength);

    // The query is cut off before decoding, so an encoded question mark stays in the name:
    // "/a%3Fb?x=1" asks for "/a?b".
    std::string target = request.target.substr(0, request.target.find('?'));
    // Decoding comes before EscapesFolder, so an encoded ".." is seen as such. The `false` keeps
    // '+' as a plus sign.
    request.path = httplib::detail::decode_url(target, false);
    std::string connection = request.get_header_value("Connection");
    std::transform(connection.begin(), connection.end(), connection.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    // HTTP/1.1 keeps the connection unless told to close; other versions close it unless the
    // client asks to keep it.
    bool keepAlive = request.version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                                   : connection.find("keep-alive") != std::string::npos;
    if (request.method != "GET" && request.method != "HEAD") {
        Plain(response, 405, "method not allowed\n");
        response.set_header("Allow", "GET, HEAD");
    } else if (EscapesFolder(request.path)) {
        Plain(response, 403, "forbidden\n");
    } else {
        ServeFile(root, mount, request, response);
    }
    c.Out = Answer(request, response, keepAlive);
    c.CloseAfterAnswer = !keepAlive;
    return true;
}

// Returns a listening, non-blocking socket that the caller must close, or -1 with the reason in
// errno. An errno of 0 means that the host name gave no address, since getaddrinfo reports
// failures by its own codes.
int Listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        errno = 0;
        return -1;
    }
    int fd = -1;
    int error = 0;
    // A name may stand for several addresses, IPv4 and IPv6; the first that can be bound and
    // listened on is used.
    for (addrinfo* a = found; a; a = a->ai_next) {
        // EventLoop accepts until there is nothing left, which would block for good on a blocking
        // socket.
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Address reuse only for a socket left over from an earlier run, never a port shared with
        // another live server (that would split the requests between the two).
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) break;
        // Kept aside because close and freeaddrinfo may overwrite errno before the caller reads
        // it.
        error = errno;
        ::close(fd);
        // Otherwise a failure on the last address would return the number of a closed socket.
        fd = -1;
    }
    ::freeaddrinfo(found);
    errno = error;
    return fd;
}

// Fills the gap with the last connection, so closing is cheap but the order changes and references
// to either slot no longer hold. EventLoop's back-to-front walk relies on this.
void CloseConnection(std::vector<Connection>& connections, std::size_t i) {
    ::close(connections[i].Fd);
    connections[i] = std::move(connections.back());
    connections.pop_back();
}

// Each round polls the sockets, moves every connection one step on, closes the expired ones and
// then accepts new ones. It returns when the stop flag is set or poll fails. Connections are
// closed here; the listening socket stays with the caller.
void EventLoop(int listening, const fs::path& root, const std::string& mount) {
    std::vector<Connection> connections;
    std::vector<pollfd> polled;
    char buffer[16 << 10];
    while (!gStop) {
        auto now = SteadyClock::now();
        auto wake = now + std::chrono::milliseconds(200); // the stop flag is looked at this often
        // Slot 0 is the listening socket, so polled[k] belongs to connections[k - 1]. Nothing may
        // be added to `connections` until the results have been worked through.
        polled.assign(1, pollfd{listening, POLLIN, 0});
        for (const Connection& c : connections) {
            // While an answer is pending the socket is not read, so a client that keeps sending
            // cannot make In grow.
            polled.push_back({c.Fd, short(c.Out.empty() ? POLLIN : POLLOUT), 0});
            wake = std::min(wake, c.Deadline);
        }
        // The cast cuts off fractions: 0.4 ms left would become 0 and poll would spin, so 1 is
        // added. A deadline already past must give 0, because a negative timeout makes poll wait
        // without end.
        int waitMs = int(std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1));
        if (::poll(polled.data(), nfds_t(polled.size()), waitMs) < 0 && errno != EINTR) break;
        // Read again because poll may have waited; new deadlines and the expiry check need the
        // present time.
        now = SteadyClock::now();

        // Work through the connections polled (new ones join on the next round), from the back so
        // that closing one (its slot taken by the last) leaves the ones still to do in place.
        for (std::size_t k = polled.size(); k-- > 1;) {
            std::size_t i = k - 1;
            Connection& c = connections[i];
            short events = polled[k].revents;
            bool close = false;
            if (events & (POLLIN | POLLHUP | POLLERR)) {
                if (c.Out.empty()) {
                    // One read per round, so a fast sender cannot hold up the others; poll reports
                    // what is left in the next round.
                    ssize_t n = ::recv(c.Fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        // Tested before the append, while an empty In still marks the first byte.
                        // Later bytes do not move the deadline.
                        if (c.In.empty()) c.Deadline = now + kRequestTimeout; // a request has begun
                        c.In.append(buffer, std::size_t(n));
                        if (TakeRequest(c, root, mount)) c.Deadline = now + kWriteTimeout;
                    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                        close = true;
                    }
                } else if (events & (POLLHUP | POLLERR)) {
                    close = true;
                }
            }
            if (!close && !c.Out.empty() && (events & POLLOUT)) {
                // The socket may take only part: if 400 of 1000 bytes go, the next round starts at
                // 400. MSG_NOSIGNAL turns a lost client into an error result instead of SIGPIPE.
                ssize_t n = ::send(c.Fd, c.Out.data() + c.Sent, c.Out.size() - c.Sent, MSG_NOSIGNAL);
                if (n > 0) c.Sent += std::size_t(n);
                else if (n < 0 && errno != EAGAIN && errno != EINTR) close = true;
                if (!close && c.Sent == c.Out.size()) {
                    c.Out.clear();
                    c.Sent = 0;
                    // A pipelined request already in In must be taken now: its bytes have left the
                    // socket, so poll would not report them again.
                    if (c.CloseAfterAnswer) close = true;
                    else if (!c.In.empty() && TakeRequest(c, root, mount)) c.Deadline = now + kWriteTimeout; // pipelined
                    else c.Deadline = now + (c.In.empty() ? kIdleTimeout : kRequestTimeout);
                }
            }
            // Done for every connection, with or without events, which is how silent clients
            // expire. `c` must not be used after it.
            if (close || now >= c.Deadline) CloseConnection(connections, i);
        }

        if (polled[0].revents & POLLIN) {
            // Takes all waiting clients; accept4 fails once none is left, and that ends the loop.
            for (;;) {
                int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                // Accepted and closed rather than left waiting, because a filled queue would make
                // every poll return at once.
                if (connections.size() >= kMaxConnections) {
                    ::close(fd);
                    continue;
                }
                // Sends small answers immediately instead of holding them back to be joined with
                // later data.
                int yes = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                connections.push_back({.Fd = fd, .In = {}, .Out = {}, .Sent = 0, .Deadline = now + kIdleTimeout,
                                       .CloseAfterAnswer = false});
            }
        }
    }
    // Stopping does not wait for clients: answers still being sent are cut off.
    for (const Connection& c : connections) ::close(c.Fd);
}

// Returns 2 for bad arguments, 1 when the folder or the address cannot be used, and 0 after a stop
// by signal or a failed poll.
int Run(const Args& args) {
    std::string dir;
    std::string host = "127.0.0.1";
    std::string prefix = "release/";
    int port = 8642;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port") {
            if (!TakeNumber(args, i, port, 1, 65535)) return 2;
        } else if (args[i] == "--host") {
            if (!TakeValue(args, i, host)) return 2;
        } else if (args[i] == "--prefix") {
            if (!TakeValue(args, i, prefix)) return 2;
        } else if (dir.empty() && !args[i].starts_with("--")) dir = args[i];
        else {
            std::fprintf(stderr, "error: unexpected argument %s\n", args[i].c_str());
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: pixelgem-tool serve RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]\n");
        return 2;
    }
    std::error_code ec;
    // The root is resolved once because Inside compares it with canonical file paths; a root given
    // through a link would match none of them.
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        std::fprintf(stderr, "error: %s is not a folder\n", dir.c_str());
        return 1;
    }
    // ServeFile needs a slash at both ends, so "release" and "release/" both become "/release/".
    std::string mount = "/" + prefix;
    if (mount.back() != '/') mount += '/';

    errno = 0;
    int listening = Listen(host, port);
    if (listening < 0) {
        // Saved first, as the output calls may change errno.
        int error = errno;
        std::fprintf(stderr, "error: cannot listen on %s:%d: %s\n", host.c_str(), port,
                     error == EADDRINUSE ? "address in use (is another server running there?)"
                     : error != 0        ? std::strerror(error)
                                         : "the address cannot be used");
        return 1;
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    // Without this, writing the log to a pipe whose reader has gone would end the server.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("serving %s on http://%s:%d/ (release path %s)\n", dir.c_str(), host.c_str(), port, mount.c_str());
    std::fflush(stdout);
    EventLoop(listening, root, mount);
    ::close(listening);
    return 0;
}

Registration reg{"serve", "RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]  serve a release folder over HTTP",
                 &Run};

} // namespace
} // namespace pg::tool
