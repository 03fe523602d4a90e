// SDL2 presentation through a renderer, for desktops whose pixel format has
// no window surface (SDL gives none for a 30-bit desktop): each frame goes
// into a streaming texture of its own format, which the renderer converts
// and scales into the viewport, with black bars around it.
//
// Layer: platform backend (SDL2). Needs SDL2 video and render. Chosen only
// where the window surface is missing: on ordinary desktops the window
// surface starts faster and presents more frames a second (see
// sdl2_present.cpp). Known limits: nearest-pixel scaling; no vsync.
#include "platform/backend/sdl2/sdl2_video.h"

namespace drelk::platform {

bool Sdl2StartRenderer(Sdl2State& state, std::string* why) {
  state.renderer = SDL_CreateRenderer(state.window, -1, 0);
  if (state.renderer) return true;
  if (why) *why = std::string("SDL_CreateRenderer: ") + SDL_GetError();
  return false;
}

void Sdl2StopRenderer(Sdl2State& state) {
  if (state.texture) SDL_DestroyTexture(state.texture);
  state.texture = nullptr;
  if (state.renderer) SDL_DestroyRenderer(state.renderer);
  state.renderer = nullptr;
}

// A texture of the frame's shape and format, made again when either changes.
static SDL_Texture* Sdl2FrameTexture(Sdl2State& state, const FrameView& frame) {
  const Uint32 format = frame.bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  if (state.texture) {
    Uint32 has = 0;
    int w = 0;
    int h = 0;
    if (SDL_QueryTexture(state.texture, &has, nullptr, &w, &h) == 0 && has == format && w == frame.width &&
        h == frame.height)
      return state.texture;
    SDL_DestroyTexture(state.texture);
  }
  state.texture =
      SDL_CreateTexture(state.renderer, format, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
  return state.texture;
}

void Sdl2PresentRendered(Sdl2State& state, const FrameView& frame) {
  SDL_Texture* texture = Sdl2FrameTexture(state, frame);
  if (!texture) return Sdl2PresentFailed(state, "SDL_CreateTexture");
  if (SDL_UpdateTexture(texture, nullptr, frame.pixels, frame.pitch) != 0)
    return Sdl2PresentFailed(state, "SDL_UpdateTexture");
  int outW = 0;
  int outH = 0;
  if (SDL_GetRendererOutputSize(state.renderer, &outW, &outH) != 0)
    return Sdl2PresentFailed(state, "SDL_GetRendererOutputSize");
  if (outW != state.viewportScreenW || outH != state.viewportScreenH) Sdl2FitViewport(state, outW, outH);
  const Sdl2Box& view = state.viewport;
  const SDL_Rect to{view.x, view.y, view.w, view.h};
  if (SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(state.renderer) != 0)
    return Sdl2PresentFailed(state, "SDL_RenderClear");
  if (SDL_RenderCopy(state.renderer, texture, nullptr, &to) != 0) return Sdl2PresentFailed(state, "SDL_RenderCopy");
  SDL_RenderPresent(state.renderer);
}

}  // namespace drelk::platform
