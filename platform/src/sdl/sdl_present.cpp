/*
 * Picks how a display window's frames reach the screen and converts changed areas of a 16-bit
 * X1R5G5B5 frame into a window surface. OpenPresentPath honours an explicit choice, and otherwise
 * takes an accelerated renderer only when a render node can be opened, ServerRendersDirectly
 * agrees and the renderer is not software rasterised. A null renderer means the surface path, with
 * framebuffer acceleration turned off. ConvertFrameArea fills 32-bit and 16-bit surfaces directly;
 * for any other format, or an area outside the surface, it returns false and the caller blits
 * through SDL.
 */
#include "sdl/sdl_present.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/trace.h"

namespace plat {
namespace {

// A device node through which a graphics processor renders (/dev/dri/renderD*).
bool RenderDeviceExists() {
    // Without /dev/dri the automatic choice falls back to the window surface.
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "renderD", 7) != 0) continue;
        std::string path = std::string("/dev/dri/") + e->d_name;
        // A node only counts if it can be both read and written; an existing but inaccessible node
        // is skipped.
        if (access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// True when renderer draws with the processor: SDL's own software renderer, or an OpenGL one
// on a software rasteriser (which has no 16-bit textures and costs a second in start-up).
bool RendersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // When SDL cannot describe the renderer it is treated as software, so the automatic path falls
    // back to the surface.
    if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    // Only OpenGL renderers are checked by name; any other accelerated renderer is taken as
    // hardware.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kGlRenderer = 0x1F01;
    const char* name = get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
    // With no glGetString or no name, the renderer is taken as hardware.
    if (!name) return false;
    Trace("display: OpenGL renderer %s", name);
    // A substring match anywhere in the renderer string is enough.
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (std::strstr(name, soft)) return true;
    return false;
}

SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
    // SDL would otherwise put the window's surface on a hardware renderer of its own choice.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Pixels of one row, in the surface's order of channels; blocks of 16 so that the compiler
// turns the inner loop into vector code.
template <typename Out, typename Convert>
void ConvertRow(const std::uint16_t* src, Out* dst, int n, Convert convert) {
    int i = 0;
    // For n = 37, two blocks cover pixels 0 to 31 and the tail loop does 32 to 36.
    for (; i + 16 <= n; i += 16)
        for (int k = 0; k < 16; ++k)
            dst[i + k] = convert(src[i + k]);
    for (; i < n; ++i)
        dst[i] = convert(src[i]);
}

// 5 bits widened to 8 the usual way (the top bits repeated below), as SDL's own conversion.
constexpr std::uint32_t Widen5(std::uint32_t c) {
    // 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0, so full intensity stays
    // full.
    return c << 3 | c >> 2;
}

template <typename Out, typename Convert>
void ConvertArea(const std::uint16_t* frame, int frame_pitch, const FrameRect& r, SDL_Surface* dst,
                 Convert convert) {
    auto* base = static_cast<unsigned char*>(dst->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
        // dst->pitch counts bytes, so the row offset is added before the cast, while r.x counts
        // pixels of Out.
        auto* out = reinterpret_cast<Out*>(base + static_cast<std::size_t>(y) * dst->pitch) + r.x;
        // frame_pitch counts 16-bit pixels, not bytes.
        ConvertRow(frame + static_cast<std::size_t>(y) * frame_pitch + r.x, out, r.w, convert);
    }
}

}  // namespace

const char* PresentPathName(PresentPath path) {
    switch (path) {
        case PresentPath::kGpu:
            return "gpu";
        case PresentPath::kSoftware:
            return "software";
        default:
            return "surface";
    }
}

SDL_Renderer* OpenPresentPath(SDL_Window* window, std::string_view choice, PresentPath* path) {
    *path = PresentPath::kSurface;
    // Returns no renderer, and turns off acceleration so the window surface stays in software.
    if (choice == "surface") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return nullptr;
    }
    if (choice == "software") {
        if (SDL_Renderer* r = SoftwareRenderer(window)) {
            *path = PresentPath::kSoftware;
            return r;
        }
        Trace("display: SDL software renderer: %s", SDL_GetError());
        return nullptr;
    }
    // "gpu" skips both the render node check and the software check; any other value, including an
    // empty one, gets the automatic choice.
    const bool forced = choice == "gpu";
    if (forced || (RenderDeviceExists() && ServerRendersDirectly(window))) {
        SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (r && (forced || !RendersInSoftware(r))) {
            *path = PresentPath::kGpu;
            return r;
        }
        // A renderer that was created but rejected is destroyed before falling back.
        if (r)
            SDL_DestroyRenderer(r);
        else
            Trace("display: SDL accelerated renderer: %s", SDL_GetError());
    }
    // *path is still kSurface here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return nullptr;
}

SDL_Renderer* OpenWindowRenderer(SDL_Window* window) {
    const char* choice = std::getenv("QNV_DISPLAY");
    PresentPath path;
    // Unlike OpenPresentPath, this never leaves the window without a renderer by choice: "surface"
    // or a failed choice still gets SDL's software renderer.
    if (SDL_Renderer* r = OpenPresentPath(window, choice ? choice : "", &path)) return r;
    return SoftwareRenderer(window);
}

bool ConvertFrameArea(const std::uint16_t* frame, int frame_pitch, const FrameRect& r,
                      SDL_Surface* dst) {
    // Returning false here makes the caller blit the area through SDL instead.
    if (!dst || r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > dst->w ||
        r.y + r.h > dst->h)
        return false;
    switch (dst->format->format) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_ARGB8888:
            ConvertArea<std::uint32_t>(frame, frame_pitch, r, dst, [](std::uint32_t p) {
                // Red-only 0x7C00 becomes 0xFFFF0000, with alpha forced opaque.
                return 0xFF000000u | Widen5(p >> 10 & 31) << 16 | Widen5(p >> 5 & 31) << 8 |
                       Widen5(p & 31);
            });
            return true;
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888:
            ConvertArea<std::uint32_t>(frame, frame_pitch, r, dst, [](std::uint32_t p) {
                return 0xFF000000u | Widen5(p & 31) << 16 | Widen5(p >> 5 & 31) << 8 |
                       Widen5(p >> 10 & 31);
            });
            return true;
        case SDL_PIXELFORMAT_RGB565:
            ConvertArea<std::uint16_t>(frame, frame_pitch, r, dst, [](std::uint16_t p) {
                const int g = p >> 5 & 31;
                // Red moves up one bit and blue stays put; green's 5 bits widen to 6 by repeating
                // the top bit, so 31 becomes 63.
                return static_cast<std::uint16_t>((p & 0x7C00) << 1 | (g << 1 | g >> 4) << 5 |
                                                  (p & 31));
            });
            return true;
        case SDL_PIXELFORMAT_RGB555:
            ConvertArea<std::uint16_t>(frame, frame_pitch, r, dst,
                                       [](std::uint16_t p) { return p; });
            return true;
        default:
            return false;
    }
}

}  // namespace plat
