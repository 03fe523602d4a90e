// The fastest bare SDL2 program that shows an 800 x 600 frame per pass: the
// yardstick for the game's frame rate and start-up time.
//
// Layer: benchmark peer (plain SDL2, nothing of Drelk). Needs a display.
// Usage: bare_sdl_program [--path surface|surface-accel|software|opengl|opengles2]
//                         [--frames N] [--seconds S] [--bpp 16|32] [--first-frame]
// "surface" is the window surface without SDL's texture framebuffer (plain
// X11 shared-memory images), "surface-accel" lets SDL back the window surface
// with a renderer; the others are SDL renderers with one streaming texture.
// The window asks for an 800 x 600 full-screen mode; where the desktop has
// no such mode it covers the desktop, and the frame is scaled to it with its
// aspect kept: SDL_BlitScaled into a centred box with black bars on the
// surface paths, SDL_RenderSetLogicalSize on the renderers.
// Each frame is filled as the game fills its canvas (the C library's wide
// fill for 32 bits, one row laid and copied on for 16), built with the same
// flags, so that the two differ only in how a frame reaches the screen.
// --first-frame exits right after the first frame is presented, for start-up
// timing (the frame is the colour (15,15,15), as the game's background).
// Prints "path fps frames seconds" on stdout.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Options {
  const char* path = "surface";
  long frames = 0;
  double seconds = 3.0;
  int bpp = 32;
  bool firstFrame = false;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--path") == 0 && hasValue) {
      options->path = argv[++i];
    } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
      options->frames = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
      options->seconds = std::strtod(argv[++i], nullptr);
    } else if (std::strcmp(argv[i], "--bpp") == 0 && hasValue) {
      options->bpp = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--first-frame") == 0) {
      options->firstFrame = true;
    } else {
      return false;
    }
  }
  return options->bpp == 16 || options->bpp == 32;
}

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "the wide fill lays 32-bit pixels");

// A frame that changes every pass, so no layer can skip an unchanged copy.
// The first frame is the flat start-up colour.
void FillFrame(std::vector<std::uint32_t>& frame, int bpp, long pass) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(frame.data());
  const std::size_t total = frame.size() * sizeof(std::uint32_t);
  if (bpp == 32) {
    const std::uint32_t colour = pass == 0 ? 0x0F0F0Fu : 0x0F0F0Fu + static_cast<std::uint32_t>(pass & 0x3F);
    std::wmemset(reinterpret_cast<wchar_t*>(frame.data()), static_cast<wchar_t>(colour), frame.size());
    return;
  }
  const std::uint16_t one = static_cast<std::uint16_t>(pass == 0 ? 0x0861u : 0x0861u + (pass & 0x1F));
  const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * sizeof(one);
  for (std::size_t i = 0; i < rowBytes; i += sizeof(one)) std::memcpy(bytes + i, &one, sizeof(one));
  for (std::size_t done = rowBytes; done < total;) {
    const std::size_t chunk = std::min(done, std::min(total - done, std::size_t{64} * 1024));
    std::memcpy(bytes + done, bytes + done - chunk, chunk);
    done += chunk;
  }
}

// Where an 800 x 600 frame lands in a screenW x screenH window, aspect kept.
SDL_Rect Letterbox(int screenW, int screenH) {
  SDL_Rect box{0, 0, screenW, screenH};
  const long long wide = static_cast<long long>(screenW) * kHeight;
  const long long tall = static_cast<long long>(screenH) * kWidth;
  if (wide > tall)
    box.w = static_cast<int>(tall / kHeight);
  else
    box.h = static_cast<int>(wide / kWidth);
  box.x = (screenW - box.w) / 2;
  box.y = (screenH - box.h) / 2;
  return box;
}

void FillBars(SDL_Surface* screen, const SDL_Rect& view) {
  const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
  const SDL_Rect bars[4] = {
      {0, 0, screen->w, view.y},
      {0, view.y + view.h, screen->w, screen->h - view.y - view.h},
      {0, view.y, view.x, view.h},
      {view.x + view.w, view.y, screen->w - view.x - view.w, view.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(screen, &bar, black);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: %s [--path P] [--frames N] [--seconds S] [--bpp 16|32] [--first-frame]\n",
                 argv[0]);
    return 2;
  }
  const bool surface = std::strcmp(options.path, "surface") == 0;
  const bool surfaceAccel = std::strcmp(options.path, "surface-accel") == 0;
  if (surface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  // As the game takes the screen: the exclusive mode where the desktop has
  // it, else a window over the whole desktop.
  SDL_DisplayMode want{};
  want.w = kWidth;
  want.h = kHeight;
  SDL_DisplayMode closest{};
  SDL_DisplayMode desktop{};
  const bool exclusive = SDL_GetClosestDisplayMode(0, &want, &closest) && closest.w == kWidth &&
                         closest.h == kHeight;
  if (!exclusive && SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    std::fprintf(stderr, "SDL_GetDesktopDisplayMode: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      exclusive ? SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                   SDL_WINDOW_FULLSCREEN)
                : SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h,
                                   SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!window) {
    std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return 1;
  }
  const Uint32 format = options.bpp == 32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
  const int bytesPerPixel = options.bpp / 8;
  const int pitch = kWidth * bytesPerPixel;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth * kHeight * bytesPerPixel / 4));

  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* source = nullptr;
  if (surface || surfaceAccel) {
    source = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), kWidth, kHeight, options.bpp, pitch, format);
  } else {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.path);
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer && SDL_RenderSetLogicalSize(renderer, kWidth, kHeight) == 0) {
      texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    }
    if (!texture) {
      std::fprintf(stderr, "renderer %s: %s\n", options.path, SDL_GetError());
      return 1;
    }
  }

  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  long pass = 0;
  bool quit = false;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit = true;
    }
    FillFrame(frame, options.bpp, pass);
    if (source) {
      SDL_Surface* screen = SDL_GetWindowSurface(window);
      if (!screen) {
        std::fprintf(stderr, "SDL_GetWindowSurface: %s\n", SDL_GetError());
        return 1;
      }
      if (screen->format->format == format && screen->w == kWidth && screen->h == kHeight) {
        SDL_LockSurface(screen);
        for (int y = 0; y < kHeight; ++y) {
          std::memcpy(static_cast<std::uint8_t*>(screen->pixels) + y * screen->pitch,
                      reinterpret_cast<const std::uint8_t*>(frame.data()) + y * pitch,
                      static_cast<std::size_t>(pitch));
        }
        SDL_UnlockSurface(screen);
      } else if (screen->w == kWidth && screen->h == kHeight) {
        SDL_BlitSurface(source, nullptr, screen, nullptr);
      } else {
        SDL_Rect view = Letterbox(screen->w, screen->h);
        FillBars(screen, view);
        SDL_BlitScaled(source, nullptr, screen, &view);
      }
      SDL_UpdateWindowSurface(window);
    } else {
      SDL_UpdateTexture(texture, nullptr, frame.data(), pitch);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    ++pass;
    if (options.firstFrame || quit) break;
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
    if (options.frames > 0 ? pass >= options.frames : elapsed >= options.seconds) break;
  }
  const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
  std::printf("%s %.1f %ld %.3f\n", options.path, static_cast<double>(pass) / elapsed, pass, elapsed);
  std::fflush(stdout);
  if (source) SDL_FreeSurface(source);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
