// The bare SDL program the frame benches measure the game against: the same window, renderer and
// hints as the game's headless backend (540 × 960, software renderer), and nothing but a clear and
// a present each frame, 60 frames a second.
//
//   bench_bare_sdl SECONDS      runs that long in real time, then ends
//   bench_bare_sdl --script -   reads commands like the game's scripted play: "wait S" runs S
//                               seconds of frames and answers "ok N", "quit" (or the end of the
//                               input) ends; anything else is answered at once
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

bool Open(Window& w) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    w.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w.window) return false;
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    return w.renderer != nullptr;
}

// Frames for `seconds` of real time: events, clear, present, then sleep out the 1/60 s.
void Frames(Window& w, double seconds) {
    const auto frame = std::chrono::duration<double>(1.0 / 60);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    int f = 0;
    while (Clock::now() < end) {
        auto start = Clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        // A shade that changes every frame, so nothing could pass a frame off as unchanged.
        SDL_SetRenderDrawColor(w.renderer, 236, 240, Uint8(248 + (f++ & 1)), 255);
        SDL_RenderClear(w.renderer);
        SDL_RenderPresent(w.renderer);
        auto spent = Clock::now() - start;
        if (spent < frame) std::this_thread::sleep_for(frame - spent);
    }
}

} // namespace

int main(int argc, char** argv) {
    Window w;
    if (!Open(w)) {
        std::fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    // One frame on screen: what a start-up is measured to.
    Frames(w, 0);
    SDL_RenderClear(w.renderer);
    SDL_RenderPresent(w.renderer);
    std::fprintf(stderr, "[bare] first frame\n");
    if (argc > 1 && std::strcmp(argv[1], "--script") == 0) {
        int line = 0;
        for (std::string text; std::getline(std::cin, text);) {
            ++line;
            if (text.rfind("quit", 0) == 0) {
                std::printf("ok %d\n", line);
                std::fflush(stdout);
                break;
            }
            if (text.rfind("wait ", 0) == 0) Frames(w, std::atof(text.c_str() + 5));
            std::printf("ok %d\n", line);
            std::fflush(stdout);
        }
    } else if (argc > 1) {
        Frames(w, std::atof(argv[1]));
    }
    SDL_DestroyRenderer(w.renderer);
    SDL_DestroyWindow(w.window);
    SDL_Quit();
    return 0;
}
