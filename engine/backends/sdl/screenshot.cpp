/*
 * Paints one frame into a memory surface and turns its pixels into PNG bytes. The surface, the SDL
 * renderer on it and the painter are made in that order and released in reverse, with the pixels
 * copied out before the surface is freed. Failures are logged and reported as false.
 */
#include "engine/backends/sdl/screenshot.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/backends/sdl/renderer.h"
#include "engine/core/engine.h"
#include "engine/core/images.h"

namespace engine::sdl {

namespace {

// Returns false in every case, so a caller can log and give up in one statement; SDL's own log
// serves when no engine exists.
bool fail(const std::string& why) {
    if (Engine* e = Engine::currentOrNull()) {
        e->log().write("sdl", why);
    } else {
        SDL_Log("%s", why.c_str());
    }
    return false;
}

}  // namespace

bool renderToPng(const DrawList& frame, std::vector<std::uint8_t>& png, int width, int height) {
    png.clear();
    if (width <= 0 || height <= 0) return fail("screenshot: size must be positive");
    // The software renderer draws into a plain surface: no video subsystem, no display.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return fail(std::string("screenshot: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return fail(std::string("screenshot: ") + SDL_GetError());
    }
    {
        // The inner scope ends the painter before its renderer is destroyed, as it must. SDL may
        // queue drawing, so the flush makes the pixels complete before they are read.
        SdlRenderer painter(renderer);
        painter.paint(frame);
        SDL_RenderFlush(renderer);
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    const auto* src = static_cast<const std::uint8_t*>(surface->pixels);
    // Copied row by row because a surface's pitch may exceed width * 4.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&rgba[static_cast<std::size_t>(y) * width * 4],
                    src + static_cast<std::size_t>(y) * surface->pitch,
                    static_cast<std::size_t>(width) * 4);
    }
    // The surface's alpha is what the blending left; a picture of the screen is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    if (!encodePng(width, height, rgba.data(), png))
        return fail("screenshot: cannot encode the PNG");
    return true;
}

}  // namespace engine::sdl
