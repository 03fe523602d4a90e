// SDL's subsystems, started and stopped by the backend parts that use them.
//
// Layer: platform backend (SDL2). The video, audio and joystick parts each
// start their own subsystem and stop it when they are done; SDL itself is
// shut down when the last one stops (SDL_Quit also closes SDL's D-Bus
// connection, which the leak checker would otherwise report).
#pragma once

#include <SDL.h>

#include <string>

namespace drelk::platform {

// SDL_InitSubSystem(flags); on failure, why gets SDL's reason.
bool Sdl2StartSubsystem(Uint32 flags, std::string* why);
// SDL_QuitSubSystem(flags), then SDL_Quit when no subsystem is left running.
void Sdl2StopSubsystem(Uint32 flags);

}  // namespace drelk::platform
