// The letterbox against the scalers that show it: on a desktop that cannot
// switch to the display's mode, the frame is stretched into the viewport (by
// the core's nearest-pixel kernel where the window surface's pixels are 2 or
// 4 bytes, by SDL_BlitScaled otherwise), and a pointer at any window pixel
// must read the display pixel shown there (a click lands on what is under
// it), and a pointer on a bar the picture's nearest edge.
//
// A program of its own (it sees SDL); no display is needed: the blits are
// between memory surfaces, as the present's own are.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/sdl2/sdl2_mapping.h"
#include "platform/ddraw/pixels.h"

namespace drelk::platform {
namespace {

enum class Scaler { Sdl, Kernel };

// A line of `size` pixels, each holding its own index, stretched to `shown`
// pixels as the present stretches a frame; the indices seen. A row for the
// columns, a column for the rows.
std::vector<int> ShownIndices(Scaler scaler, int size, int shown, bool across) {
  std::vector<int> seen;
  const int w = across ? size : 1;
  const int h = across ? 1 : size;
  SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormat(0, across ? shown : 1, across ? 1 : shown, 32, SDL_PIXELFORMAT_RGB888);
  EXPECT_NE(line, nullptr) << SDL_GetError();
  EXPECT_NE(screen, nullptr) << SDL_GetError();
  const auto at = [across](SDL_Surface* s, int i) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + (across ? 4 * i : i * s->pitch));
  };
  if (line && screen) {
    for (int i = 0; i < size; ++i) *at(line, i) = static_cast<Uint32>(i);
    if (scaler == Scaler::Sdl) {
      SDL_Rect to{0, 0, screen->w, screen->h};
      EXPECT_EQ(SDL_BlitScaled(line, nullptr, screen, &to), 0) << SDL_GetError();
    } else {
      std::vector<std::int32_t> columns(static_cast<std::size_t>(screen->w));
      const int factor = StretchColumns(line->w, screen->w, columns.data());
      ScaledCopyPixels<std::uint32_t, false>(
          PixelSpan{static_cast<std::uint8_t*>(screen->pixels), screen->pitch, screen->w, screen->h},
          PixelSpan{static_cast<std::uint8_t*>(line->pixels), line->pitch, line->w, line->h}, 0, 0,
          columns.data(), factor);
    }
    for (int j = 0; j < shown; ++j) seen.push_back(static_cast<int>(*at(screen, j) & 0xFFFFFF));
  }
  SDL_FreeSurface(line);
  SDL_FreeSurface(screen);
  return seen;
}

struct Desktop {
  int w, h;
};

// Screens larger and smaller than the mode, with bars on either side or
// none, at odd sizes and at scales whose steps SDL rounds (1200 x 900).
const Desktop kDesktops[] = {{800, 600},   {1024, 768}, {1280, 1024}, {1366, 768}, {1920, 1080},
                             {1200, 900},  {1023, 767}, {1281, 1025}, {801, 601},  {640, 480},
                             {333, 251},   {3840, 2160}};

std::string Named(const Desktop& d) { return std::to_string(d.w) + "x" + std::to_string(d.h); }

TEST(Sdl2LetterboxShown, PointerReadsThePixelShownUnderIt) {
  for (const Scaler scaler : {Scaler::Sdl, Scaler::Kernel})
  for (const Desktop& d : kDesktops) {
    SCOPED_TRACE(Named(d) + (scaler == Scaler::Sdl ? ", SDL_BlitScaled" : ", the core's kernel"));
    const Sdl2Box view = Sdl2Letterbox(800, 600, d.w, d.h);
    // Along one axis: the pointer at every window pixel of it, on the
    // picture and on the bars, against what SDL shows there.
    const auto check = [&view, scaler](bool across, int screen, int size, int offset, int shown) {
      const std::vector<int> seen = ShownIndices(scaler, size, shown, across);
      ASSERT_EQ(seen.size(), static_cast<std::size_t>(shown));
      int wrong = 0;
      for (int at = 0; at < screen; ++at) {
        const int j = at - offset;
        const int expected = j < 0 ? 0 : j >= shown ? size - 1 : seen[static_cast<std::size_t>(j)];
        int dx = -1;
        int dy = -1;
        Sdl2ToDisplay(view, 800, 600, across ? at : view.x, across ? view.y : at, &dx, &dy);
        const int got = across ? dx : dy;
        if (got != expected && wrong++ < 3)
          ADD_FAILURE() << (across ? "window column " : "window row ") << at << ": " << got << ", shown " << expected;
      }
      EXPECT_EQ(wrong, 0) << (across ? "columns" : "rows") << " whose pointer position is not the pixel shown";
    };
    check(true, d.w, 800, view.x, view.w);
    check(false, d.h, 600, view.y, view.h);
  }
}

}  // namespace
}  // namespace drelk::platform
