#pragma once
// The real program, headless, driven through `--script -`: commands go to its standard input one
// at a time and each waits for its "ok N" / "error N: ..." answer; State() reads the state JSON.
#include "platform/Files.h"
#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pgtest {

using RemoteValues = std::map<std::string, std::string>;

// Remote configuration values as an earlier run left them active in the private folder (an
// offline run keeps them); they replace the shipped defaults of those keys.
inline void SetRemoteValues(const std::filesystem::path& dir, const RemoteValues& values) {
    pg::json::Value active = pg::json::Value::object();
    for (const auto& [key, value] : values) active[key] = value;
    pg::json::Value state = pg::json::Value::object();
    state["active"] = std::move(active);
    std::ofstream(dir / "remote_config.json") << state.dump();
}

// A fresh private folder. The first start's tutorial picture (which opens by itself after the
// consent) is switched off, so a fresh start comes to the menu; a test of the first player's own
// path passes its own values (none: the shipped defaults).
inline std::filesystem::path E2eFolder(const std::string& name,
                                       const RemoteValues& remote = {{"tutorial_picture", "0"}}) {
    auto dir = std::filesystem::temp_directory_path() / ("pixelgem_e2e_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (!remote.empty()) SetRemoteValues(dir, remote);
    return dir;
}

// The date the game's clock starts at in these tests: PIXELGEM_E2E_NOW when set (CI reruns the
// date-dependent tests at a few chosen dates), else a fixed day the shipped content covers, so a
// test never depends on the machine's date. A test that needs another date passes its own --now.
inline std::string E2eNow() {
    const char* now = std::getenv("PIXELGEM_E2E_NOW");
    return now && *now ? now : "2026-12-28T12:00:00";
}

// The calendar day of E2eNow(): tm_year since 1900, tm_mon from 0, tm_mday from 1.
inline std::tm E2eToday() {
    std::tm today{};
    std::string now = E2eNow();
    today.tm_year = std::atoi(now.substr(0, 4).c_str()) - 1900;
    today.tm_mon = std::atoi(now.substr(5, 2).c_str()) - 1;
    today.tm_mday = std::atoi(now.substr(8, 2).c_str());
    return today;
}

class ScriptedProgram {
public:
    // Starts the program on the data folder with the extra arguments (--offline unless `online`,
    // --fixed-step and --now E2eNow() are always given; a later --now in `extra` wins) and
    // environment variables besides the headless drivers (which they may replace:
    // SDL_AUDIODRIVER=disk records the sound). An online program must be given assets whose
    // configuration names a local server (PIXELGEM_ASSETS).
    ScriptedProgram(const std::filesystem::path& dataDir, std::vector<std::string> extra = {},
                    std::vector<std::pair<std::string, std::string>> environment = {}, bool online = false)
        : dir_(dataDir) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            std::string log = (dataDir / "program.log").string();
            std::FILE* err = std::fopen(log.c_str(), "a");
            if (err) ::dup2(::fileno(err), 2);
            ::close(in[1]);
            ::close(out[0]);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<std::string> args = {PIXELGEM_PROGRAM_PATH, "--data-dir", dataDir.string(),
                                             "--fixed-step", "--now", E2eNow(), "--script", "-"};
            if (!online) args.insert(args.begin() + 3, "--offline");
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toProgram_ = ::fdopen(in[1], "w");
        fromProgram_ = ::fdopen(out[0], "r");
    }
    ~ScriptedProgram() {
        if (toProgram_) std::fclose(toProgram_);
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fromProgram_) std::fclose(fromProgram_);
    }

    // Sends one command and returns the program's answer line (empty when it ended instead).
    std::string Run(const std::string& command) {
        if (!toProgram_) return {};
        std::fprintf(toProgram_, "%s\n", command.c_str());
        std::fflush(toProgram_);
        ++line_;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, fromProgram_)) {
            std::string answer(buffer);
            while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
            if (answer.rfind("ok ", 0) == 0 || answer.rfind("error ", 0) == 0) return answer;
        }
        return {};
    }
    // Runs the command and expects "ok".
    void Ok(const std::string& command) {
        std::string answer = Run(command);
        EXPECT_EQ(answer, "ok " + std::to_string(line_)) << command;
    }

    pg::json::Value State() {
        auto file = dir_ / ("state_" + std::to_string(line_ + 1) + ".json");
        Ok("state " + file.string());
        auto text = pg::files::ReadText(file);
        if (!text) return {};
        auto value = pg::json::Parse(*text);
        if (!value || !value->is_object()) return pg::json::Value::object();
        // The screens add their members only once they exist; tests read them through const
        // look-ups, which must never meet a missing member.
        for (const char* member : {"top", "windows", "widgets", "toasts", "menu", "game", "ads"})
            if (!value->contains(member)) (*value)[member] = nullptr;
        return *value;
    }
    // The first widget whose path ends with the given text.
    static const pg::json::Value* Widget(const pg::json::Value& state, const std::string& pathEnd) {
        if (!state.contains("widgets")) return nullptr;
        for (const auto& w : state["widgets"]) {
            std::string path = w["path"].get<std::string>();
            if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                return &w;
        }
        return nullptr;
    }
    // Taps the middle of the widget; false when it is not on screen.
    bool TapWidget(const std::string& pathEnd) {
        pg::json::Value state = State();
        const pg::json::Value* w = Widget(state, pathEnd);
        if (!w) return false;
        const auto& r = (*w)["rect"];
        int x = r[0].get<int>() + r[2].get<int>() / 2, y = r[1].get<int>() + r[3].get<int>() / 2;
        Ok("tap " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    // Polls the state until `done` holds. Loading runs on worker threads in real time while play
    // runs at a fixed step, so each round advances a quarter second of play and also lets real
    // time pass; false when `realSeconds` went by without it.
    template <class F>
    bool WaitUntil(F done, double realSeconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done(State())) return true;
            Ok("wait 0.25");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done(State());
    }
    // The menu alone on screen, and on the library tab with the library's cells in it.
    static bool MenuShown(const pg::json::Value& state) {
        if (!state["top"].is_string() || state["top"].get<std::string>().find("Menu") == std::string::npos ||
            state["windows"].size() != 1 || !state["menu"].is_object())
            return false;
        return state["menu"]["tab"] != "Library" || !state["menu"]["cells"].empty();
    }
    bool WaitForMenu() { return WaitUntil(MenuShown); }
    // The first start: waits for the consent window, accepts it and waits for the menu.
    bool AcceptConsent() {
        if (!WaitUntil([](const pg::json::Value& s) { return Widget(s, "acceptButton") != nullptr; })) return false;
        return TapWidget("acceptButton") && WaitForMenu();
    }

    pid_t Pid() const { return pid_; }

    // Sends quit and returns the exit status.
    int Quit() {
        Run("quit");
        std::fclose(toProgram_);
        toProgram_ = nullptr;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Closes the program's input without a quit and returns the exit status.
    int EndInput() {
        std::fclose(toProgram_);
        toProgram_ = nullptr;
        return Wait();
    }
    // Sends the signal and returns the exit status (-1 when the signal ended it unsaved).
    int Signal(int signal) {
        ::kill(pid_, signal);
        return Wait();
    }

private:
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::FILE* toProgram_ = nullptr;
    std::FILE* fromProgram_ = nullptr;
    int line_ = 0;
    bool exited_ = false;
};

} // namespace pgtest
