#pragma once
// A real HTTP server on 127.0.0.1 for tests, on a free port chosen by the system so that tests can
// run in parallel. Routes can be added at any time; each answers one path (the query is ignored).
//
//   pg::test::TestHttpServer server;
//   server.Serve("/pages.json", 200, R"({"1": {"page": 1}})", "application/json");
//   server.ServeDelayed("/slow", 3.0, "late");          // answers after 3 s (cut short on stop)
//   server.ServeTruncated("/cut", 1000, "only this");   // Content-Length 1000, then closes
//   server.ServeStalled("/stall");                       // sends the headers, then nothing
//   std::string url = server.Url("/pages.json");
//   server.Hits("/pages.json");                          // requests seen on that path
//
// DroppingServer accepts connections and closes them without a byte of answer.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace pg::test {

class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    TestHttpServer() {
        // One request per connection: an idle kept-alive connection would hold the server's stop
        // for its whole keep-alive time-out.
        server_.set_keep_alive_max_count(1);
        server_.set_tcp_nodelay(true);
        auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                ++hits_[request.path];
                auto it = routes_.find(request.path);
                if (it != routes_.end()) handler = it->second;
            }
            if (handler) {
                handler(request, response);
            } else {
                response.status = 404;
                response.set_content("<html><body>no route</body></html>", "text/html; charset=utf-8");
            }
        };
        server_.Get(".*", dispatch);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("test HTTP server could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestHttpServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    void Route(const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(handler);
    }

    // A fixed answer. Extra headers are sent as given (a name may repeat).
    void Serve(const std::string& path, int status, std::string body, std::string contentType = "text/plain",
               std::multimap<std::string, std::string> headers = {}) {
        Route(path, [=](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            for (const auto& [name, value] : headers) response.set_header(name.c_str(), value);
            response.set_content(body, contentType.c_str());
        });
    }

    // Answers 200 with the body after a delay; the wait ends early when the server stops.
    void ServeDelayed(const std::string& path, double seconds, std::string body,
                      std::string contentType = "text/plain") {
        Route(path, [=, this](const httplib::Request&, httplib::Response& response) {
            SleepUnlessStopping(seconds);
            response.status = 200;
            response.set_content(body, contentType.c_str());
        });
    }

    // Declares Content-Length `declaredLength`, sends `sent` (shorter) and closes the connection.
    void ServeTruncated(const std::string& path, std::size_t declaredLength, std::string sent,
                        std::string contentType = "application/octet-stream") {
        Route(path, [=](const httplib::Request&, httplib::Response& response) {
            response.status = 200;
            response.set_content_provider(declaredLength, contentType.c_str(),
                                          [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(sent.data(), sent.size());
                                              return false; // cut the connection
                                          });
        });
    }

    // Sends the headers (announcing a 1000-byte body), then nothing until the server stops.
    void ServeStalled(const std::string& path) {
        Route(path, [this](const httplib::Request&, httplib::Response& response) {
            response.status = 200;
            response.set_content_provider(1000, "application/octet-stream",
                                          [this](std::size_t, std::size_t, httplib::DataSink&) {
                                              SleepUnlessStopping(60.0);
                                              return false;
                                          });
        });
    }

    // A body of `size` bytes, sent with a Content-Length (`withLength`) or in chunks.
    void ServeLarge(const std::string& path, std::size_t size, bool withLength) {
        std::string body(size, 'x');
        Route(path, [=](const httplib::Request&, httplib::Response& response) {
            response.status = 200;
            if (withLength) {
                response.set_content(body, "application/octet-stream");
            } else {
                response.set_chunked_content_provider(
                    "application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
                        if (offset >= body.size()) {
                            sink.done();
                            return true;
                        }
                        std::size_t n = std::min<std::size_t>(4096, body.size() - offset);
                        sink.write(body.data() + offset, n);
                        return true;
                    });
            }
        });
    }

    void ServeRedirect(const std::string& path, std::string location, int status = 302) {
        Route(path, [=](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(location, status);
        });
    }

    int Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }

    bool Stopping() const { return stopping_; }

    // Sleeps in short steps; returns false when cut short by the server stopping.
    bool SleepUnlessStopping(double seconds) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (stopping_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::map<std::string, int> hits_;
};

// Accepts TCP connections on 127.0.0.1 and closes each at once, without answering.
class DroppingServer {
public:
    DroppingServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 16) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("dropping server could not listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stopping_) {
                pollfd waiting{socket_, POLLIN, 0};
                if (::poll(&waiting, 1, 20) > 0) {
                    int connection = ::accept(socket_, nullptr, nullptr);
                    if (connection >= 0) {
                        ++accepted_;
                        ::close(connection);
                    }
                }
            }
        });
    }

    ~DroppingServer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (socket_ >= 0) ::close(socket_);
    }

    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Accepted() const { return accepted_; }

private:
    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

} // namespace pg::test
