/* An LD_PRELOAD shim that makes opening chosen paths fail, the way a file without read permission
 * (for a user the permission applies to) or a failing disk does:
 *
 *   PIXELGEM_FAULT_PATHS=/data/Progress/k.sfs:/data/Progress PIXELGEM_FAULT_ERRNO=5 \
 *       LD_PRELOAD=build/libpixelgem_io_fault.so build/pixelgem ...
 *
 * Every open, openat and opendir of a listed path (exactly as the program names it) fails with
 * that error number (EACCES when unset). Nothing else is touched. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

static int Faulted(const char* path) {
    const char* list = getenv("PIXELGEM_FAULT_PATHS");
    if (!list || !path) return 0;
    size_t length = strlen(path);
    for (const char* at = list; *at;) {
        const char* end = strchr(at, ':');
        size_t n = end ? (size_t)(end - at) : strlen(at);
        if (n == length && strncmp(at, path, n) == 0) {
            const char* code = getenv("PIXELGEM_FAULT_ERRNO");
            errno = code && *code ? atoi(code) : EACCES;
            return 1;
        }
        if (!end) break;
        at = end + 1;
    }
    return 0;
}

#define MODE_ARG                                   \
    mode_t mode = 0;                               \
    if (flags & (O_CREAT | O_TMPFILE)) {           \
        va_list args;                              \
        va_start(args, flags);                     \
        mode = (mode_t)va_arg(args, int);          \
        va_end(args);                              \
    }

int open(const char* path, int flags, ...) {
    MODE_ARG
    if (Faulted(path)) return -1;
    static int (*real)(const char*, int, ...);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    MODE_ARG
    if (Faulted(path)) return -1;
    static int (*real)(const char*, int, ...);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "open64");
    return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    MODE_ARG
    if (Faulted(path)) return -1;
    static int (*real)(int, const char*, int, ...);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "openat");
    return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    MODE_ARG
    if (Faulted(path)) return -1;
    static int (*real)(int, const char*, int, ...);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "openat64");
    return real(dir, path, flags, mode);
}

DIR* opendir(const char* path) {
    if (Faulted(path)) return NULL;
    static DIR* (*real)(const char*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "opendir");
    return real(path);
}
