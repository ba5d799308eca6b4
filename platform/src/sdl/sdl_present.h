// How SDL windows show 16-bit frames: the choice between the graphics processor, SDL's software
// renderer and the window's own surface, and the conversion of frame pixels into a surface
// (internal to the platform library).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "plat/display.h"

namespace plat {

enum class PresentPath { kSurface, kSoftware, kGpu };

const char* PresentPathName(PresentPath path);

// Makes the renderer the path needs for window (none for the surface path). choice is the
// QNV_DISPLAY value: "surface", "software" or "gpu" force a path; anything else chooses. A
// path that cannot be made falls back to the surface. *path tells which one was taken.
SDL_Renderer* OpenPresentPath(SDL_Window* window, std::string_view choice, PresentPath* path);

// A renderer for a window of its own (message boxes): on the graphics processor where the frames
// go there, else SDL's software renderer.
SDL_Renderer* OpenWindowRenderer(SDL_Window* window);

// Converts the area r of a frame of X1R5G5B5 pixels (rows frame_pitch pixels apart) into dst at
// the same place. False (nothing written) for a surface format it does not know, or an area
// outside dst.
bool ConvertFrameArea(const std::uint16_t* frame, int frame_pitch, const FrameRect& r,
                      SDL_Surface* dst);

// The X server's part (x11_video.cpp). The descriptor that becomes readable when the window
// system has events for SDL (the X connection), or -1 where there is none to watch.
int VideoEventFd(SDL_Window* window);
// Whether events of that connection were already read from it (by a call that waited for the
// server) and wait in the client library, where the descriptor no longer shows them.
bool VideoEventsQueued();
void ForgetVideoEventFd();
// False when the window's X server has no direct rendering, so that no renderer there runs on a
// graphics processor; true for other window systems.
bool ServerRendersDirectly(SDL_Window* window);
// From now on a lost connection to the X server (the server ended) ends the program at once,
// with one line on standard error and status 1; without it, the X library would end it with
// exit(), whose clean-up runs under the program's live objects and other threads.
void EndOnLostDisplay();

}  // namespace plat
