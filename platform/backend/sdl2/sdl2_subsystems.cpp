// SDL subsystem start and stop, shared by the SDL2 backend's parts.
#include "platform/backend/sdl2/sdl2_subsystems.h"

namespace drelk::platform {

bool Sdl2StartSubsystem(Uint32 flags, std::string* why) {
  if (SDL_InitSubSystem(flags) == 0) return true;
  if (why) *why = std::string("SDL_InitSubSystem: ") + SDL_GetError();
  return false;
}

void Sdl2StopSubsystem(Uint32 flags) {
  SDL_QuitSubSystem(flags);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace drelk::platform
