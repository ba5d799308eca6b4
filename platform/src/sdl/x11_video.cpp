// What the display needs to know of the X server. Apart from the rest, because the X headers
// define names (None, Bool, Status...) that the other sources use.
#include <SDL.h>
#include <SDL_syswm.h>

#include "sdl/sdl_present.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <errno.h>
#include <unistd.h>

#include <cstdio>

namespace plat {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
::Display* g_watched = nullptr;  // the connection VideoEventFd handed out

// Called by the X library once the connection is lost; it must not return.
int OnLostDisplay(::Display* display) {
    std::fprintf(stderr, "%s: the connection to the X server %s is lost\n",
                 program_invocation_short_name, display ? DisplayString(display) : "");
    std::fflush(nullptr);
    _exit(1);
}

::Display* XDisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}
#endif

}  // namespace

int VideoEventFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_watched = XDisplayOf(window);
    if (g_watched) return ConnectionNumber(g_watched);
#else
    (void)window;
#endif
    return -1;
}

bool VideoEventsQueued() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_watched && XEventsQueued(g_watched, QueuedAlready) > 0;
#else
    return false;
#endif
}

void ForgetVideoEventFd() {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_watched = nullptr;
#endif
}

bool ServerRendersDirectly(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* x = XDisplayOf(window);
    if (!x) return true;
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(x, "DRI3", &opcode, &event, &error) ||
           XQueryExtension(x, "DRI2", &opcode, &event, &error);
#else
    (void)window;
    return true;
#endif
}

void EndOnLostDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(OnLostDisplay);
#endif
}

}  // namespace plat
