// The SDL display and keyboard (internal to the platform library).
#pragma once
#include <SDL.h>

#include <memory>
#include <string_view>

#include "plat/display.h"

namespace plat {

// Null when SDL cannot open a window here. choice is the QNV_DISPLAY value (see display.h).
std::unique_ptr<Display> CreateSdlDisplay(const DisplayOptions& options, std::string_view choice);

// SDL's video, shared by every machine window of the process; the first user starts the event
// pump. False when there is no video here.
bool AcquireVideo();
void ReleaseVideo();
// Lets the loop sleep until the window system has events for SDL, where it has a descriptor to
// watch (X); elsewhere the events are pumped every few milliseconds.
void WatchVideoEvents(SDL_Window* window);

// A machine window that handles its own events (a message box). While one is open, the mouse
// and keyboard of the displays are held back: the box is modal.
class BoxWindowClient {
public:
    virtual ~BoxWindowClient() = default;
    virtual void OnEvent(const SDL_Event& e) = 0;
};
void RegisterBoxWindow(Uint32 sdl_window_id, BoxWindowClient* client);
void UnregisterBoxWindow(Uint32 sdl_window_id);

// Makes message boxes show as windows of their own, unless boxes are scripted (environment, or
// a scripted presenter already installed).
void InstallSdlBoxPresenter();

}  // namespace plat
