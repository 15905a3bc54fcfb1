// Loaded into a program with LD_PRELOAD: marks every SDL_RenderPresent with the time on the
// monotonic clock and the calling thread's processor time, and writes the marks to the file named
// by PIXELGEM_FRAMES when the program ends ("wall_ns cpu_ns" per line). The frame benches read
// them to time the real program's frames without changing it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

struct Mark {
    long long Wall, Cpu;
};

static struct Mark* marks;
static size_t count, capacity;

static long long Nanoseconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real) real(renderer);
    if (count == capacity) {
        size_t grown = capacity ? capacity * 2 : 4096;
        struct Mark* more = realloc(marks, grown * sizeof *marks);
        if (!more) return;
        marks = more;
        capacity = grown;
    }
    marks[count].Wall = Nanoseconds(CLOCK_MONOTONIC);
    marks[count].Cpu = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    ++count;
}

__attribute__((destructor)) static void WriteMarks(void) {
    const char* file = getenv("PIXELGEM_FRAMES");
    if (!file || !*file) return;
    FILE* out = fopen(file, "w");
    if (!out) return;
    for (size_t i = 0; i < count; ++i) fprintf(out, "%lld %lld\n", marks[i].Wall, marks[i].Cpu);
    fclose(out);
}
