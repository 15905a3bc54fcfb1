#pragma once
// The committed content release served by a local server, for the end-to-end tests that start
// the game online.
#include "ScriptedProgram.h"

#include "platform/Files.h"
#include "platform/json/Json.h"
#include "support/TestHttpServer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pgtest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The committed release on the server, with its server list naming this server, and a copy of
// the shipped assets whose configuration names it; returns the assets folder for PIXELGEM_ASSETS.
inline fs::path PublishRelease(pg::test::TestHttpServer& server, const fs::path& dir) {
    const fs::path source = PIXELGEM_SOURCE_DIR;
    const fs::path release = source / "content/release";
    for (const auto& entry : fs::recursive_directory_iterator(release)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = fs::relative(entry.path(), release).generic_string();
        std::string type = entry.path().extension() == ".png" ? "image/png" : "application/json";
        server.Serve("/release/" + relative, 200, ReadFile(entry.path()), type);
        if (relative.ends_with("/index.html"))
            server.Serve("/release/" + relative.substr(0, relative.size() - 10), 200, ReadFile(entry.path()), type);
    }
    pg::json::Value servers = pg::json::Value::object();
    servers["servers"] = pg::json::Value::array({server.BaseUrl()});
    server.Serve("/release/servers.json", 200, servers.dump(), "application/json");

    const fs::path assets = dir / "assets";
    fs::copy(source / "assets", assets, fs::copy_options::recursive);
    const fs::path configFile = assets / "config/game_config.json";
    auto config = pg::json::Parse(*pg::files::ReadText(configFile));
    (*config)["DefaultServerApiUrl"] = server.BaseUrl();
    std::ofstream(configFile, std::ios::trunc) << config->dump();
    return assets;
}

} // namespace pgtest
