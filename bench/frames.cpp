// The real program's frames under scripted play, each beside the bare SDL program (clear and
// present, same window, renderer and hints) measured the same way in the same run. The program is
// run as it ships (headless: offscreen video, no audio) with a frame shim preloaded that marks
// every present with the monotonic clock and the main thread's processor time, so a frame's cost
// is what its main thread spent between two presents.
//
//   bench_frames [SCENARIO...]     default: all of them, in this order
//     startup    the whole process, from fork to the first interactive menu frame (a returning
//                player, offline, warm disk cache: the frame the splash starts fading out over
//                the menu, which takes touches from then on), beside the bare program's first
//                frame; the median of BENCH_STARTUP_RUNS runs (default 7), with the start-up's
//                steps as the last run logged them
//     idle       the menu, then the game screen (a 100 × 100 picture's overview), left alone for
//                BENCH_IDLE_SECONDS (default 30) in real time: the process's processor time as a
//                share of one core, and the frames drawn
//     drag       the stamp dragged to and fro in a zone of the 100 × 100 picture (its eight
//                neighbours under their film sheets)
//     overview   the 100 × 100 picture's overview, 5 s
//     fling      the library of about 10,000 pictures flung up and down
//     daily      the daily tab flung up and down
// Run it under `taskset -c 0,1` for the two-core figures. Frames run at a fixed step (as fast as
// they can, 1/60 s of game time each); the first frame after each command is left out (it
// includes the wait for the command). BENCH_KEEP=1 keeps the data folder and the logs;
// BENCH_PROGRAM=PATH measures another build of the program (an earlier commit's) instead.
#include "data/library/LibraryInfo.h"
#include "data/storage/DocumentBytes.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/image/ImageCodec.h"
#include "platform/json/Json.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace pg;

namespace {

constexpr const char* kBigKey = "bench_big";
constexpr int kLibrarySize = 10000;

long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

struct Mark {
    long long Wall = 0, Cpu = 0;
};

// One run of a program with the shim: commands on its standard input, answers from its output,
// its log to a file (or, when `watchLog`, read line by line with the time each arrived).
class Program {
public:
    Program(const std::vector<std::string>& args, const fs::path& workDir, const std::string& name, bool watchLog = false)
        : frames_(workDir / (name + ".frames")), log_(workDir / (name + ".log")) {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        started_ = MonotonicNs();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            if (watchLog) ::dup2(err[1], 2);
            else if (std::FILE* f = std::fopen(log_.c_str(), "w")) ::dup2(::fileno(f), 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("LD_PRELOAD", PIXELGEM_FRAME_SHIM, 1);
            ::setenv("PIXELGEM_FRAMES", frames_.c_str(), 1);
            std::vector<std::string> copy = args;
            std::vector<char*> argv;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
        log_in_ = ::fdopen(err[0], "r");
        if (!watchLog && log_in_) {
            std::fclose(log_in_);
            log_in_ = nullptr;
        }
    }
    ~Program() {
        if (to_) std::fclose(to_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (from_) std::fclose(from_);
        if (log_in_) std::fclose(log_in_);
    }

    long long Started() const { return started_; }
    pid_t Pid() const { return pid_; }

    // Reads log lines until one contains `text`; the time it arrived, or nullopt at the end.
    std::optional<long long> WaitForLog(const std::string& text) {
        char buffer[8192];
        while (log_in_ && std::fgets(buffer, sizeof buffer, log_in_)) {
            long long at = MonotonicNs();
            logLines_.push_back(buffer);
            if (std::strstr(buffer, text.c_str())) return at;
        }
        return std::nullopt;
    }
    const std::vector<std::string>& LogLines() const { return logLines_; }

    // Sends a command; the answer ("ok N" or "error N: ..."), empty when the program ended.
    std::string Run(const std::string& command) {
        if (!to_) return {};
        lastSent_ = MonotonicNs();
        std::fprintf(to_, "%s\n", command.c_str());
        std::fflush(to_);
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, from_)) {
            std::string answer(buffer);
            while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
            if (answer.rfind("ok ", 0) == 0 || answer.rfind("error ", 0) == 0) {
                lastAnswered_ = MonotonicNs();
                if (answer.rfind("error ", 0) == 0) std::fprintf(stderr, "  %s: %s\n", command.c_str(), answer.c_str());
                return answer;
            }
        }
        return {};
    }
    // Runs a command whose frames are measured: the window from its sending to its answer.
    void Measured(const std::string& command) {
        Run(command);
        windows_.push_back({lastSent_, lastAnswered_});
    }

    json::Value State(const fs::path& workDir) {
        fs::path file = workDir / "state.json";
        Run("state " + file.string());
        auto text = files::ReadText(file);
        if (!text) return json::Value::object();
        auto value = json::Parse(*text);
        return value && value->is_object() ? *value : json::Value::object();
    }
    // Polls the state (a quarter second of play between looks) until `done` holds.
    bool WaitUntil(const fs::path& workDir, const std::function<bool(const json::Value&)>& done, double realSeconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done(State(workDir))) return true;
            Run("wait 0.25");
        }
        return false;
    }

    // Quits and waits for the end; the process's processor time in ms (user + system).
    double Quit() {
        Run("quit");
        if (to_) std::fclose(to_);
        to_ = nullptr;
        int status = 0;
        rusage usage{};
        if (pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) exited_ = true;
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }

    // The presents the shim marked (read after Quit).
    std::vector<Mark> Marks() const {
        std::vector<Mark> out;
        std::ifstream in(frames_);
        for (Mark m; in >> m.Wall >> m.Cpu;) out.push_back(m);
        return out;
    }
    // Per presented frame of the measured windows: main-thread processor time and wall time in
    // ms since the previous present (the first present of each window left out).
    void FrameCosts(std::vector<double>& cpu, std::vector<double>& wall) const {
        std::vector<Mark> marks = Marks();
        for (auto [from, to] : windows_) {
            bool first = true;
            for (std::size_t i = 1; i < marks.size(); ++i) {
                if (marks[i].Wall <= from || marks[i].Wall > to) continue;
                if (std::exchange(first, false)) continue;
                cpu.push_back(double(marks[i].Cpu - marks[i - 1].Cpu) / 1e6);
                wall.push_back(double(marks[i].Wall - marks[i - 1].Wall) / 1e6);
            }
        }
    }
    // Presents within [from, to].
    std::size_t PresentsBetween(long long from, long long to) const {
        std::size_t n = 0;
        for (const Mark& m : Marks()) n += m.Wall > from && m.Wall <= to;
        return n;
    }
    long long LastSent() const { return lastSent_; }
    long long LastAnswered() const { return lastAnswered_; }

private:
    fs::path frames_, log_;
    pid_t pid_ = -1;
    bool exited_ = false;
    long long started_ = 0, lastSent_ = 0, lastAnswered_ = 0;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
    std::FILE* log_in_ = nullptr;
    std::vector<std::string> logLines_;
    std::vector<std::pair<long long, long long>> windows_;
};

// The processor time (user + system, ms) a running process has used so far.
double ProcessCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) {
            stime = std::atoll(field.c_str());
            break;
        }
    }
    return double(utime + stime) * 1e3 / double(::sysconf(_SC_CLK_TCK));
}

struct Summary {
    double Median = 0, P99 = 0, Worst = 0;
    std::size_t Count = 0;
};

Summary Summarise(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.Median = v[v.size() / 2];
    s.P99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.Worst = v.back();
    s.Count = v.size();
    return s;
}

// The game's data folder for the benches: a returning player (consent given, the first start's
// tutorial picture off) whose download folder holds a library of about 10,000 pictures (the
// shipped ones first, then pictures that reuse the shipped images) and a 100 × 100 picture.
struct Folder {
    fs::path Root = fs::temp_directory_path() / ("pixelgem_bench_frames_" + std::to_string(::getpid()));
    fs::path Data = Root / "data";
    ~Folder() {
        if (!std::getenv("BENCH_KEEP")) {
            std::error_code ignored;
            fs::remove_all(Root, ignored);
        } else {
            std::fprintf(stderr, "kept %s\n", Root.c_str());
        }
    }
};

// The program measured: this build's, or BENCH_PROGRAM (another build, to compare with).
std::string ProgramPath() {
    const char* other = std::getenv("BENCH_PROGRAM");
    return other && *other ? other : PIXELGEM_PROGRAM_PATH;
}

std::vector<std::string> GameArgs(const Folder& f, bool fixedStep, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {ProgramPath(), "--data-dir", f.Data.string(), "--offline", "--script", "-"};
    if (fixedStep) args.push_back("--fixed-step");
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

const json::Value* Widget(const json::Value& state, const std::string& pathEnd) {
    if (!state.contains("widgets")) return nullptr;
    for (const auto& w : state["widgets"]) {
        std::string path = w["path"].get<std::string>();
        if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            return &w;
    }
    return nullptr;
}

std::string Centre(const json::Value& rect) {
    return std::to_string(rect[0].get<int>() + rect[2].get<int>() / 2) + " " +
           std::to_string(rect[1].get<int>() + rect[3].get<int>() / 2);
}

bool MenuReady(const json::Value& s) { return s.contains("top") && s["top"] == "MenuWindow"; }
bool GameReady(const json::Value& s) {
    return s.contains("game") && s["game"].is_object() && s["game"]["ready"] == true;
}

image::Bytes BandsPng(int side, int colours) {
    Image img(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int k = ((x + y) / 7) % colours;
            img.SetPixel(x, y, {std::uint8_t(40 + 20 * k), std::uint8_t(200 - 15 * k), std::uint8_t(90 + 13 * k), 255});
        }
    auto png = image::EncodePng(img);
    return png ? *png : image::Bytes{};
}

bool Prepare(Folder& f) {
    fs::create_directories(f.Data);
    std::ofstream(f.Data / "remote_config.json") << R"({"active":{"tutorial_picture":"0"}})";
    {
        // The first start: the consent, then the menu.
        Program first(GameArgs(f, true), f.Root, "prepare");
        const json::Value* accept = nullptr;
        json::Value state;
        first.WaitUntil(f.Root, [&](const json::Value& s) {
            state = s;
            accept = Widget(state, "acceptButton");
            return accept && (*accept)["interactable"] == true;
        });
        if (!accept) {
            std::fprintf(stderr, "bench_frames: the consent window did not come\n");
            return false;
        }
        first.Run("tap " + Centre((*accept)["rect"]));
        if (!first.WaitUntil(f.Root, MenuReady)) {
            std::fprintf(stderr, "bench_frames: the menu did not come after the consent\n");
            return false;
        }
        first.Quit();
    }
    // The library: the shipped one, then generated entries up to kLibrarySize.
    const fs::path downloads = f.Data / "Downloads";
    fs::create_directories(downloads / "Images");
    auto shippedBytes = files::ReadAll(paths::AssetsFolder() / "library.json");
    if (!shippedBytes) return false;
    auto shipped = storage::DecodeDocument<LibraryInfo>(*shippedBytes);
    if (!shipped) return false;
    LibraryInfo library = *shipped;
    std::vector<fs::path> images;
    for (const auto& e : fs::directory_iterator(paths::AssetsFolder() / "Images"))
        if (e.path().extension() == ".png") images.push_back(fs::absolute(e.path()));
    std::sort(images.begin(), images.end());
    if (images.empty()) return false;
    auto big = std::make_shared<ImageInfo>();
    big->Key = kBigKey;
    big->Complexity = ImageComplexity::hard;
    library.Images.insert(library.Images.begin(), big);
    for (int i = int(library.Images.size()); i < kLibrarySize; ++i) {
        auto e = std::make_shared<ImageInfo>();
        e->Key = "bench_" + std::to_string(i);
        e->Complexity = ImageComplexity(i % 3);
        library.Images.push_back(e);
        fs::create_symlink(images[std::size_t(i) % images.size()], downloads / "Images" / (e->Key + ".png"));
    }
    auto bytes = storage::EncodeDocument(library);
    if (!bytes) return false;
    if (!files::WriteAtomic(downloads / "library.json", *bytes)) return false;
    return bool(files::WriteAtomic(downloads / "Images" / (std::string(kBigKey) + ".png"), BandsPng(100, 10)));
}

void PrintFrames(const char* name, const Summary& cpu, const Summary& wall, const Summary& bareCpu, std::size_t presents) {
    std::printf("%-9s cpu median %6.2f ms  p99 %6.2f  worst %6.2f | wall median %6.2f  p99 %6.2f | %zu frames drawn"
                " | bare cpu median %.3f ms, ratio %.1f\n",
                name, cpu.Median, cpu.P99, cpu.Worst, wall.Median, wall.P99, presents, bareCpu.Median,
                cpu.Median / std::max(1e-6, bareCpu.Median));
}

// The bare program's frames: processor time per present over `seconds`.
Summary BareFrames(const Folder& f, double seconds, double* cpuShare = nullptr, std::size_t* presents = nullptr) {
    Program bare({PIXELGEM_BARE_PATH, "--script", "-"}, f.Root, "bare");
    bare.Run("wait 0.5");
    double before = ProcessCpuMs(bare.Pid());
    bare.Measured("wait " + std::to_string(seconds));
    double after = ProcessCpuMs(bare.Pid());
    long long from = bare.LastSent(), to = bare.LastAnswered();
    bare.Quit();
    if (cpuShare) *cpuShare = (after - before) / (double(to - from) / 1e6);
    if (presents) *presents = bare.PresentsBetween(from, to);
    std::vector<double> cpu, wall;
    bare.FrameCosts(cpu, wall);
    return Summarise(cpu);
}

void Startup(const Folder& f) {
    const int runs = int(EnvNumber("BENCH_STARTUP_RUNS", 7));
    std::vector<double> bare, game, gone;
    std::vector<std::string> steps;
    for (int r = 0; r < runs; ++r) {
        {
            Program p({PIXELGEM_BARE_PATH, "--script", "-"}, f.Root, "bare_startup", true);
            if (auto at = p.WaitForLog("[bare] first frame")) bare.push_back(double(*at - p.Started()) / 1e6);
            p.Quit();
        }
        {
            // The menu takes touches from the splash's fade-out on; the splash is gone at the end.
            Program p(GameArgs(f, false), f.Root, "startup", true);
            if (auto at = p.WaitForLog("[initialization] splash deactivate")) game.push_back(double(*at - p.Started()) / 1e6);
            if (auto at = p.WaitForLog("[initialization] init complete")) gone.push_back(double(*at - p.Started()) / 1e6);
            if (r == runs - 1)
                for (const std::string& line : p.LogLines())
                    if (line.find("[initialization]") != std::string::npos && line.find("values:") == std::string::npos)
                        steps.push_back(line);
            p.Quit();
        }
    }
    Summary b = Summarise(bare), g = Summarise(game), s = Summarise(gone);
    std::printf("startup   first interactive menu frame, whole process: median %.0f ms (%zu runs, worst %.0f; splash gone at "
                "%.0f ms) | bare first frame median %.0f ms | ratio %.1f\n",
                g.Median, g.Count, g.Worst, s.Median, b.Median, g.Median / std::max(1e-6, b.Median));
    for (const std::string& line : steps) std::printf("            %s", line.c_str());
}

void Idle(const Folder& f) {
    const double seconds = EnvNumber("BENCH_IDLE_SECONDS", 30);
    double bareShare = 0;
    std::size_t barePresents = 0;
    BareFrames(f, seconds, &bareShare, &barePresents);
    auto measure = [&](const char* name, std::vector<std::string> extra, bool game) {
        Program p(GameArgs(f, false, std::move(extra)), f.Root, std::string("idle_") + name);
        p.WaitUntil(f.Root, game ? GameReady : MenuReady);
        p.Run("wait 3"); // the opening's animations and the first loads are over
        double before = ProcessCpuMs(p.Pid());
        p.Run("wait " + std::to_string(seconds));
        double after = ProcessCpuMs(p.Pid());
        long long from = p.LastSent(), to = p.LastAnswered();
        p.Quit();
        double share = (after - before) / (double(to - from) / 1e6);
        std::printf("idle      %-8s %5.1f %% of a core, %zu frames drawn in %.0f s | bare %.1f %%, %zu frames drawn\n", name,
                    share * 100, p.PresentsBetween(from, to), seconds, bareShare * 100, barePresents);
    };
    measure("menu", {}, false);
    measure("game", {"--open", kBigKey}, true);
}

// Opens the 100 × 100 picture at a fixed step and waits for its overview.
std::unique_ptr<Program> OpenBig(const Folder& f, const std::string& name) {
    auto p = std::make_unique<Program>(GameArgs(f, true, {"--open", kBigKey}), f.Root, name);
    if (!p->WaitUntil(f.Root, GameReady)) std::fprintf(stderr, "bench_frames: the picture did not open\n");
    p->Run("wait 1");
    return p;
}

void Drag(const Folder& f, const Summary& bare) {
    auto p = OpenBig(f, "drag");
    json::Value game = p->State(f.Root)["game"];
    // The zone in the middle of the picture, whose eight neighbours keep their sheets.
    const json::Value* centre = nullptr;
    if (game.is_object())
        for (const auto& z : game["zones"]) {
            if (z["rect"].is_null()) continue;
            if (!centre || z["index"].get<int>() == int(game["zones"].size()) / 2) centre = &z;
        }
    if (!centre) {
        std::fprintf(stderr, "bench_frames: no zone to open\n");
        return;
    }
    p->Run("tap " + Centre((*centre)["rect"]));
    p->Run("wait 3");
    p->WaitUntil(f.Root, [](const json::Value& s) { return GameReady(s) && !s["game"]["openZone"].is_null(); }, 30);
    json::Value pen = p->State(f.Root)["game"]["pen"]["screen"];
    int x = pen.is_array() ? pen[0].get<int>() : 270, y = pen.is_array() ? pen[1].get<int>() : 480;
    for (int i = 0; i < 6; ++i) {
        int dx = i % 2 ? -140 : 140, dy = i % 3 == 0 ? 90 : -60;
        p->Measured("drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + dx) + " " +
                    std::to_string(y + dy) + " 1.5");
    }
    p->Quit();
    std::vector<double> cpu, wall;
    p->FrameCosts(cpu, wall);
    PrintFrames("drag", Summarise(cpu), Summarise(wall), bare, cpu.size());
}

void Overview(const Folder& f, const Summary& bare) {
    auto p = OpenBig(f, "overview");
    p->Measured("wait 5");
    p->Quit();
    std::vector<double> cpu, wall;
    p->FrameCosts(cpu, wall);
    PrintFrames("overview", Summarise(cpu), Summarise(wall), bare, cpu.size());
}

// Flings the list under (x, top..bottom): three down the list, one back up, five times.
void Flings(Program& p, int x, int top, int bottom) {
    for (int i = 0; i < 20; ++i) {
        bool down = i % 4 != 3;
        int from = down ? bottom : top, to = down ? top : bottom;
        p.Measured("drag " + std::to_string(x) + " " + std::to_string(from) + " " + std::to_string(x) + " " +
                   std::to_string(to) + " 0.1");
        p.Measured("wait 1.3");
    }
}

void Fling(const Folder& f, const Summary& bare) {
    Program p(GameArgs(f, true), f.Root, "fling");
    p.WaitUntil(f.Root, MenuReady);
    p.Run("wait 1");
    Flings(p, 270, 300, 750);
    p.Quit();
    std::vector<double> cpu, wall;
    p.FrameCosts(cpu, wall);
    PrintFrames("fling", Summarise(cpu), Summarise(wall), bare, cpu.size());
}

void Daily(const Folder& f, const Summary& bare) {
    Program p(GameArgs(f, true), f.Root, "daily");
    json::Value state;
    p.WaitUntil(f.Root, [&](const json::Value& s) {
        state = s;
        return MenuReady(s);
    });
    if (const json::Value* tab = Widget(state, "tabBar/dailyButton")) p.Run("tap " + Centre((*tab)["rect"]));
    p.Run("wait 1");
    Flings(p, 270, 300, 750);
    p.Quit();
    std::vector<double> cpu, wall;
    p.FrameCosts(cpu, wall);
    PrintFrames("daily", Summarise(cpu), Summarise(wall), bare, cpu.size());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> chosen(argv + 1, argv + argc);
    if (chosen.empty()) chosen = {"startup", "idle", "drag", "overview", "fling", "daily"};
    for (const std::string& c : chosen)
        if (c != "startup" && c != "idle" && c != "drag" && c != "overview" && c != "fling" && c != "daily") {
            std::fprintf(stderr, "usage: bench_frames [startup|idle|drag|overview|fling|daily]...\n");
            return 2;
        }
    std::signal(SIGPIPE, SIG_IGN);
    Folder folder;
    if (!Prepare(folder)) {
        std::fprintf(stderr, "bench_frames: the data folder could not be prepared in %s\n", folder.Root.c_str());
        return 1;
    }
    Summary bare = BareFrames(folder, 3);
    for (const std::string& c : chosen) {
        if (c == "startup") Startup(folder);
        else if (c == "idle") Idle(folder);
        else if (c == "drag") Drag(folder, bare);
        else if (c == "overview") Overview(folder, bare);
        else if (c == "fling") Fling(folder, bare);
        else if (c == "daily") Daily(folder, bare);
        std::fflush(stdout);
    }
    return 0;
}
