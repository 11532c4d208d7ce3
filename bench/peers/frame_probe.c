/* Frame times of any SDL2 GL program, for the play-cost measurement: preloaded, it notes the
 * wall-clock time of every SDL_GL_SwapWindow call (8 bytes, nanoseconds) in the file named by
 * SF_FRAME_LOG, then calls SDL's own. With SF_FRAME_CPU_LOG it also notes, in that file, the CPU
 * time the whole process had used (every thread's, 8 bytes, nanoseconds) at each of those calls,
 * for start-up figures that the waits of a busy machine do not blur. Without either it only
 * passes the call on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

static int open_log(const char* variable) {
    const char* path = getenv(variable);
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
}

static int64_t read_clock(clockid_t clock) {
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

/* Appends one reading; a log that cannot be written is closed and no longer used. */
static void note(int* fd, int64_t ns) {
    if (*fd >= 0 && write(*fd, &ns, sizeof ns) != (ssize_t)sizeof ns) {
        close(*fd);
        *fd = -1;
    }
}

void SDL_GL_SwapWindow(void* window) {
    static SwapFn next = 0;
    static int fd = -2, cpuFd = -2;
    if (!next) next = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (fd == -2) fd = open_log("SF_FRAME_LOG");
    if (cpuFd == -2) cpuFd = open_log("SF_FRAME_CPU_LOG");
    if (next) next(window);
    note(&fd, read_clock(CLOCK_REALTIME));
    if (cpuFd >= 0) note(&cpuFd, read_clock(CLOCK_PROCESS_CPUTIME_ID));
}
