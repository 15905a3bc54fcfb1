#pragma once
// What the frame benches share: the SDL backend headless (offscreen video, no audio) and a canvas
// at the game's reference resolution.
#include "backend/SdlApp.h"
#include "engine/World.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pg::bench {

inline std::unique_ptr<backend::SdlApp> OpenApp(World& world) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    backend::AppOptions options;
    options.Audio = false;
    auto made = backend::SdlApp::Create(world, options);
    if (!made) {
        std::fprintf(stderr, "%s\n", made.Message().c_str());
        std::exit(1);
    }
    return std::move(*made);
}

inline GameObject& MakeCanvas(World& world) {
    GameObject& root = world.CreateUiObject("canvas");
    auto& canvas = root.AddComponent<ui::Canvas>();
    canvas.ReferenceResolution = {1080, 1920};
    canvas.Match = 0.5f;
    return root;
}

} // namespace pg::bench
