/* The smallest SDL2 program the web build's tool chain can prove itself with: one window, the
 * accelerated renderer (WebGL in a browser), a texture drawn through geometry and a filled rect,
 * then it tells the page which renderer drew. Colours are fixed so a screenshot can be checked. */
#include <SDL.h>
#include <emscripten.h>

static SDL_Renderer* renderer;
static SDL_Texture* texture;
static int frames;

static void frame(void) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 200, 40, 40, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 40, 200, 40, 255);
    SDL_Rect rect = {64, 48, 128, 96};
    SDL_RenderFillRect(renderer, &rect);
    /* A blue texture over the top left quarter, drawn the way the game draws its sprites. */
    SDL_Vertex v[4] = {{{0, 0}, {255, 255, 255, 255}, {0, 0}},
                       {{64, 0}, {255, 255, 255, 255}, {1, 0}},
                       {{64, 48}, {255, 255, 255, 255}, {1, 1}},
                       {{0, 48}, {255, 255, 255, 255}, {0, 1}}};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, v, 4, idx, 6);
    SDL_RenderPresent(renderer);
    if (++frames == 3) {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        EM_ASM({ window.probeRenderer = UTF8ToString($0); }, info.name);
    }
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        EM_ASM({ window.probeRenderer = 'error: ' + UTF8ToString($0); }, SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 256, 192, 0);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        EM_ASM({ window.probeRenderer = 'error: ' + UTF8ToString($0); }, SDL_GetError());
        return 1;
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
    Uint32 blue[4] = {0xffc82828, 0xffc82828, 0xffc82828, 0xffc82828};
    SDL_UpdateTexture(texture, NULL, blue, 8);
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
