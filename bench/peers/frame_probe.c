/* Frame times of any SDL2 GL program, for the play-cost measurement: preloaded, it notes the
 * wall-clock time of every SDL_GL_SwapWindow call (8 bytes, nanoseconds) in the file named by
 * SF_FRAME_LOG, then calls SDL's own. Without SF_FRAME_LOG it only passes the call on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(void*);

void SDL_GL_SwapWindow(void* window) {
    static SwapFn next = 0;
    static int fd = -2;
    if (!next) next = (SwapFn)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (fd == -2) {
        const char* path = getenv("SF_FRAME_LOG");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (next) next(window);
    if (fd >= 0) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        int64_t ns = (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
        if (write(fd, &ns, sizeof ns) != (ssize_t)sizeof ns) {
            close(fd);
            fd = -1;
        }
    }
}
