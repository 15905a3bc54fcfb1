// pixelgem-tool serve RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]
// A static content server: the release folder answers under the release sub-path (and at the
// root). Paths that try to leave the folder are refused.
#include "Command.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pg::tool {
namespace {

httplib::Server* gServer = nullptr;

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

int Run(const Args& args) {
    std::string dir;
    std::string host = "127.0.0.1";
    std::string prefix = "release/";
    int port = 8642;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--port" && hasValue) port = std::atoi(args[++i].c_str());
        else if (args[i] == "--host" && hasValue) host = args[++i];
        else if (args[i] == "--prefix" && hasValue) prefix = args[++i];
        else if (dir.empty() && !args[i].starts_with("--")) dir = args[i];
        else {
            std::fprintf(stderr, "error: unexpected argument %s\n", args[i].c_str());
            return 2;
        }
    }
    if (dir.empty() || port <= 0 || port > 65535) {
        std::fprintf(stderr, "usage: pixelgem-tool serve RELEASE_DIR [--port 8642] [--host 127.0.0.1] [--prefix release/]\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "error: %s is not a folder\n", dir.c_str());
        return 1;
    }
    httplib::Server server;
    server.set_tcp_nodelay(true); // small documents answered at once, not held back by delayed acknowledgements
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!EscapesFolder(request.path)) return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("forbidden\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
    std::string mount = "/" + prefix;
    if (mount.back() != '/') mount += '/';
    if (mount != "/" && !server.set_mount_point(mount, dir)) {
        std::fprintf(stderr, "error: cannot serve %s\n", dir.c_str());
        return 1;
    }
    server.set_mount_point("/", dir);
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::printf("%d %s\n", response.status, request.path.c_str());
        std::fflush(stdout);
    });
    if (!server.bind_to_port(host, port)) {
        std::fprintf(stderr, "error: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    gServer = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::printf("serving %s on http://%s:%d/ (release path %s)\n", dir.c_str(), host.c_str(), port, mount.c_str());
    std::fflush(stdout);
    server.listen_after_bind();
    gServer = nullptr;
    return 0;
}

Registration reg{"serve", "RELEASE_DIR [--port 8642]  serve a release folder over HTTP", &Run};

} // namespace
} // namespace pg::tool
