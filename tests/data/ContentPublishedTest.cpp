// The content loader against the servers a release is published with in practice: our own
// `pixelgem-tool serve`, and nginx with the configuration shipped in tools/nginx. Both must give
// the same first start (every page downloaded) and later start (nothing but 304 answers).
#include "ContentFixture.h"

#include "support/ToolRun.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace pg;
using namespace pg::testing;

namespace {

// A child process started from an argument list, ended (and collected) when the object goes.
class Child {
public:
    Child(std::vector<std::string> argv, const fs::path& output) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // Ends with the test program too, should that crash before it can stop the server.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() == 1) ::_exit(1);
            FILE* out = std::fopen(output.c_str(), "w");
            if (out) {
                ::dup2(::fileno(out), 1);
                ::dup2(::fileno(out), 2);
            }
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Ends the process and collects it; true when SIGTERM was enough (no SIGKILL needed).
    bool Stop() {
        if (pid_ <= 0) return true;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(-pid_, SIGKILL); // its whole group
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return false;
    }

private:
    pid_t pid_ = 0;
};

int FreePort() {
    test::TestHttpServer probe;
    return probe.Port();
}

bool WaitForAnswer(int port) {
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 500; ++i) {
        if (client.Get("/release/servers.json")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The requests a server logged, one "STATUS PATH" per line.
std::vector<std::string> LogLines(const fs::path& log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) lines.push_back(line);
    return lines;
}

// The log once the server has written what it answered (a server may log just after it answers).
std::vector<std::string> SettledLogLines(const fs::path& log) {
    std::vector<std::string> lines = LogLines(log);
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> again = LogLines(log);
        if (again == lines) break;
        lines = std::move(again);
    }
    return lines;
}

class ContentPublished : public ContentTest {
protected:
    fs::path Scratch(const std::string& name) {
        fs::path dir = buildRoot / name;
        fs::create_directories(dir);
        return dir;
    }

    // Our own static server; its log is the requests it answered.
    std::unique_ptr<Child> StartServe(int port, const fs::path& log) {
        auto child = std::make_unique<Child>(std::vector<std::string>{PIXELGEM_TOOL_PATH, "serve", Release().string(),
                                                                      "--port", std::to_string(port)},
                                             log);
        EXPECT_TRUE(WaitForAnswer(port)) << "serve does not answer";
        return child;
    }

    // nginx in the foreground, one process, every file of its own in the scratch folder.
    std::unique_ptr<Child> StartNginx(int port, const fs::path& scratch, const fs::path& log) {
        const char* nginx = "/usr/sbin/nginx";
        if (!fs::exists(nginx)) {
            ADD_FAILURE() << "nginx is not installed (scripts/install-deps.sh installs it)";
            return nullptr;
        }
        fs::create_directories(scratch / "temp");
        std::string conf = "daemon off;\nmaster_process off;\npid " + (scratch / "nginx.pid").string() +
                           ";\nerror_log " + (scratch / "error.log").string() +
                           " warn;\nevents { worker_connections 256; }\nhttp {\n"
                           "  log_format requests '$status $uri';\n"
                           "  access_log " + log.string() + " requests;\n"
                           "  log_format bytes '$status $body_bytes_sent';\n"
                           "  access_log " + (scratch / "bytes.log").string() + " bytes;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf += std::string("  ") + temp + "_temp_path " + (scratch / "temp" / temp).string() + ";\n";
        conf += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    root " + buildRoot.string() +
                ";\n    include " + (Source() / "tools/nginx/pixelgem-content.conf").string() + ";\n  }\n}\n";
        EXPECT_TRUE(files::WriteAtomic(scratch / "nginx.conf", conf).Ok());
        auto child = std::make_unique<Child>(std::vector<std::string>{nginx, "-e", (scratch / "error.log").string(),
                                                                      "-p", scratch.string(), "-c",
                                                                      (scratch / "nginx.conf").string()},
                                             scratch / "output.txt");
        if (!WaitForAnswer(port)) {
            ADD_FAILURE() << "nginx does not answer: " << ReadFile(scratch / "output.txt") << ReadFile(scratch / "error.log");
        }
        return child;
    }

    // A first start and a later start of the loader against the server at the port; the
    // requests the server logged for each.
    std::pair<std::vector<std::string>, std::vector<std::string>> FirstAndLaterStart(int port, const fs::path& log) {
        config.DefaultServerApiUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
        std::size_t ready = SettledLogLines(log).size(); // the readiness probe
        {
            auto handed = RequestLibrary(*MakeLoader());
            EXPECT_EQ(handed.size(), 2u) << "the shipped library, then the refreshed one";
            if (handed.size() == 2) {
                EXPECT_EQ(handed[1]->Images.size(), std::size_t(kLibraryPictures + 1 + 31));
            }
        }
        std::vector<std::string> all = SettledLogLines(log);
        std::vector<std::string> first(all.begin() + std::ptrdiff_t(std::min(ready, all.size())), all.end());
        {
            auto handed = RequestLibrary(*MakeLoader());
            EXPECT_EQ(handed.size(), 1u) << "only the cached library";
        }
        all = SettledLogLines(log);
        std::vector<std::string> later(all.begin() + std::ptrdiff_t(ready + first.size()), all.end());
        std::sort(first.begin(), first.end());
        std::sort(later.begin(), later.end());
        return {first, later};
    }
};

} // namespace

// What the loader asks for, and what it is answered, on a first and a later start: the same for
// every server the release is published with.
const std::vector<std::string> kFirstStart = {
    "200 /release/library/page_1.json", "200 /release/library/page_2.json", "200 /release/library/page_202612.json",
    "200 /release/library/pages.json", "200 /release/servers.json"};
const std::vector<std::string> kLaterStart = {"304 /release/library/pages.json", "304 /release/servers.json"};

TEST_F(ContentPublished, ServeAnswersAFirstStartInFullAndALaterStartWith304s) {
    fs::path log = Scratch("serve") / "requests.log";
    int port = FreePort();
    auto serve = StartServe(port, log);
    auto [first, later] = FirstAndLaterStart(port, log);
    EXPECT_EQ(first, kFirstStart);
    EXPECT_EQ(later, kLaterStart) << "a later start is answered 304 and fetches no page";
}

TEST_F(ContentPublished, NginxWithTheShippedConfigurationAnswersTheLoaderAsServeDoes) {
    fs::path scratch = Scratch("nginx");
    int port = FreePort();
    auto nginx = StartNginx(port, scratch, scratch / "requests.log");
    ASSERT_TRUE(nginx);
    auto [first, later] = FirstAndLaterStart(port, scratch / "requests.log");
    EXPECT_EQ(first, kFirstStart);
    EXPECT_EQ(later, kLaterStart);
    // The body bytes of each start (the bytes log has a line per request, in the same order).
    std::vector<std::string> bytes = SettledLogLines(scratch / "bytes.log");
    ASSERT_GE(bytes.size(), first.size() + later.size());
    auto bodyBytes = [&](std::size_t from, std::size_t count) {
        long total = 0;
        for (std::size_t i = from; i < from + count; ++i) total += std::stol(bytes[i].substr(bytes[i].find(' ') + 1));
        return total;
    };
    const std::size_t laterFrom = bytes.size() - later.size();
    EXPECT_GT(bodyBytes(laterFrom - first.size(), first.size()), 1000);
    EXPECT_EQ(bodyBytes(laterFrom, later.size()), 0) << "a 304 carries no body";
    EXPECT_TRUE(nginx->Stop()) << "nginx did not end on SIGTERM";
}

TEST_F(ContentPublished, NginxSendsTheHeadersOfAVersionedReleaseAndNothingBeyondIt) {
    fs::create_symlink("/etc/passwd", Release() / "leak.json");
    fs::create_symlink(Release() / "servers.json", Release() / "inside.json");
    fs::path scratch = Scratch("nginx_headers");
    int port = FreePort();
    auto nginx = StartNginx(port, scratch, scratch / "requests.log");
    ASSERT_TRUE(nginx);
    httplib::Client client("127.0.0.1", port);

    auto png = client.Get("/release/images/1643264137996.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png") << "no charset on images";
    EXPECT_EQ(png->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");

    auto index = client.Get("/release/library/pages.json");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(index->get_header_value("Cache-Control"), "no-cache");
    EXPECT_EQ(index->body, ReadFile(Release() / "library/pages.json"));
    std::string etag = index->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    auto unchanged = client.Get("/release/library/pages.json", {{"If-None-Match", etag}});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());

    auto page = client.Get("/release/library/page_1.json", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Encoding"), "gzip") << "documents are compressed";
    auto table = client.Get("/release/lockit/");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_NE(table->body.find("\"localization\""), std::string::npos) << "the folder address gives the table";

    for (const char* refused : {"/release/library/", "/release/leak.json", "/release/inside.json", "/release/images/none.png",
                                "/etc/passwd", "/release/../ContentFixture.h"}) {
        auto answer = client.Get(refused);
        ASSERT_TRUE(answer) << refused;
        EXPECT_GE(answer->status, 400) << refused << " (directory listing, a followed link, or outside the release)";
        EXPECT_EQ(answer->body.find("root:"), std::string::npos) << refused;
    }
    EXPECT_TRUE(nginx->Stop()) << "nginx did not end on SIGTERM";
}
