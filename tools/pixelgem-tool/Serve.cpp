// pixelgem-tool serve RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]
// A static content server: the release folder answers under the release sub-path (and at the
// root). Only regular files whose real path lies inside the folder are served (a symbolic link
// that leads out of it is not); a folder address answers with the folder's index.html. Answers
// carry an ETag and Last-Modified and a matching conditional request gets 304.
#include "Command.h"
#include "OptionValues.h"

#include "platform/Files.h"

#include <httplib.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace pg::tool {
namespace {

namespace fs = std::filesystem;

httplib::Server* gServer = nullptr;

// Enough workers that idle connections (each holds one until its read time-out) cannot starve
// the requests behind them.
constexpr std::size_t kWorkers = 64;

void Stop(int) {
    if (gServer) gServer->stop();
}

// True for a request path that could leave the served folder ("..", backslashes, NUL).
bool EscapesFolder(const std::string& path) {
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == ".." || segment == "%2e%2e" || segment == "%2E%2E") return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

bool Inside(const fs::path& root, const fs::path& path) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

const char* ContentType(const fs::path& file) {
    std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

std::string HttpDate(std::time_t time) {
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

std::optional<std::time_t> ParseHttpDate(const std::string& text) {
    std::tm utc{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
    if (!end || *end) return std::nullopt;
    return timegm(&utc);
}

// True when an If-None-Match list names the ETag (weak or strong) or is "*".
bool MatchesEtag(const std::string& header, const std::string& etag) {
    if (header.find('*') != std::string::npos) return true;
    std::size_t at = 0;
    while ((at = header.find(etag, at)) != std::string::npos) {
        bool startOk = at == 0 || header[at - 1] == ' ' || header[at - 1] == ',' || header[at - 1] == '/';
        std::size_t after = at + etag.size();
        bool endOk = after == header.size() || header[after] == ',' || header[after] == ' ';
        if (startOk && endOk) return true;
        at = after;
    }
    return false;
}

void ServeFile(const fs::path& root, const std::string& prefix, const httplib::Request& request,
               httplib::Response& response) {
    std::string relative = request.path;
    if (relative.starts_with(prefix)) relative = relative.substr(prefix.size());
    else if (relative.starts_with("/")) relative = relative.substr(1);
    auto notFound = [&response] {
        response.status = 404;
        response.set_content("not found\n", "text/plain; charset=utf-8");
    };
    fs::path wanted = root / relative;
    if (relative.empty() || relative.ends_with("/")) wanted /= "index.html";
    std::error_code ec;
    fs::path real = fs::canonical(wanted, ec);
    if (ec || !Inside(root, real)) return notFound();
    if (fs::is_directory(real, ec)) {
        response.status = 301;
        response.set_header("Location", request.path + "/");
        return;
    }
    if (!fs::is_regular_file(real, ec)) return notFound();
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return notFound();
    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", HttpDate(st.st_mtim.tv_sec));
    response.set_header("Cache-Control", real.extension() == ".png" ? "public, max-age=31536000, immutable" : "no-cache");
    bool unchanged = false;
    if (request.has_header("If-None-Match")) {
        unchanged = MatchesEtag(request.get_header_value("If-None-Match"), etag);
    } else if (request.has_header("If-Modified-Since")) {
        auto since = ParseHttpDate(request.get_header_value("If-Modified-Since"));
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
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        std::fprintf(stderr, "error: %s is not a folder\n", dir.c_str());
        return 1;
    }
    std::string mount = "/" + prefix;
    if (mount.back() != '/') mount += '/';

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // A connection idle for 2 s is let go (also one that never sends a request); a request that
    // stalls part-way is dropped after 5 s.
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(5);
    server.set_tcp_nodelay(true); // small documents answered at once, not held back by delayed acknowledgements
    // Address reuse only for a socket left over from an earlier run, never a port shared with
    // another live server (that would split the requests between the two).
    int listening = -1;
    server.set_socket_options([&listening](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!EscapesFolder(request.path)) return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("forbidden\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get(".*", [&root, &mount](const httplib::Request& request, httplib::Response& response) {
        ServeFile(root, mount, request, response);
    });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::printf("%d %s\n", response.status, request.path.c_str());
        std::fflush(stdout);
    });
    errno = 0;
    if (!server.bind_to_port(host, port)) {
        int error = errno;
        std::fprintf(stderr, "error: cannot listen on %s:%d: %s\n", host.c_str(), port,
                     error == EADDRINUSE ? "address in use (is another server running there?)"
                     : error != 0        ? std::strerror(error)
                                         : "the address cannot be used");
        return 1;
    }
    // The library listens with a backlog of 5: a burst of connections beyond that waits for the
    // client's SYN retry (a second, then two, ...). Listening again only raises the backlog.
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    gServer = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::printf("serving %s on http://%s:%d/ (release path %s)\n", dir.c_str(), host.c_str(), port, mount.c_str());
    std::fflush(stdout);
    server.listen_after_bind();
    gServer = nullptr;
    return 0;
}

Registration reg{"serve", "RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]  serve a release folder over HTTP",
                 &Run};

} // namespace
} // namespace pg::tool
