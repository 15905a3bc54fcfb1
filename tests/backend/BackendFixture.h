/*
 * Each Headless test gets its own world with an SdlApp created over it, and Frames steps that app
 * by one fixed time per frame.
 */
#pragma once
// A headless window (offscreen video, dummy audio) over a test world.
#include "backend/SdlApp.h"
#include "engine/scene/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace pg::backendtest {

// The process id keeps test processes running side by side apart.
inline std::filesystem::path TempFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("pixelgem_backend_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class Headless : public ::testing::Test {
protected:
    TestWorld world;
    std::unique_ptr<backend::SdlApp> app;

    // The final 0 keeps a driver already set in the environment.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto made = backend::SdlApp::Create(world, backend::AppOptions());
        ASSERT_TRUE(made) << made.Message();
        app = std::move(*made);
    }
    // The app goes before the world it was created over.
    void TearDown() override { app.reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->Step(TestWorld::FrameTime);
    }
};

} // namespace pg::backendtest
