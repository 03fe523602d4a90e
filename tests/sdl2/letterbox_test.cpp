// The letterbox against SDL's own scaler: on a desktop that cannot switch to
// the display's mode, the frame is stretched into the viewport by
// SDL_BlitScaled, and a pointer at any window pixel must read the display
// pixel SDL shows there (a click lands on what is under it), and a pointer
// on a bar the picture's nearest edge.
//
// A program of its own (it sees SDL); no display is needed: the blits are
// between memory surfaces, as the present's own are.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/sdl2/sdl2_mapping.h"

namespace drelk::platform {
namespace {

// A line of `size` pixels, each holding its own index, stretched to `shown`
// pixels by SDL as the present stretches a frame; the indices seen.
std::vector<int> ShownIndices(int size, int shown) {
  std::vector<int> seen;
  SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, size, 1, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, shown, 1, 32, SDL_PIXELFORMAT_RGB888);
  EXPECT_NE(line, nullptr) << SDL_GetError();
  EXPECT_NE(screen, nullptr) << SDL_GetError();
  if (line && screen) {
    auto* in = static_cast<Uint32*>(line->pixels);
    for (int i = 0; i < size; ++i) in[i] = static_cast<Uint32>(i);
    SDL_Rect to{0, 0, shown, 1};
    EXPECT_EQ(SDL_BlitScaled(line, nullptr, screen, &to), 0) << SDL_GetError();
    const auto* out = static_cast<const Uint32*>(screen->pixels);
    for (int j = 0; j < shown; ++j) seen.push_back(static_cast<int>(out[j] & 0xFFFFFF));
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
  for (const Desktop& d : kDesktops) {
    SCOPED_TRACE(Named(d));
    const Sdl2Box view = Sdl2Letterbox(800, 600, d.w, d.h);
    const std::vector<int> columns = ShownIndices(800, view.w);
    const std::vector<int> rows = ShownIndices(600, view.h);
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(view.w));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(view.h));
    int wrong = 0;
    for (int x = 0; x < d.w; ++x) {
      const int j = x - view.x;
      const int expected = j < 0 ? 0 : j >= view.w ? 799 : columns[static_cast<std::size_t>(j)];
      int dx = -1;
      int dy = -1;
      Sdl2ToDisplay(view, 800, 600, x, view.y, &dx, &dy);
      if (dx != expected && wrong++ < 3) ADD_FAILURE() << "window column " << x << ": " << dx << ", shown " << expected;
    }
    for (int y = 0; y < d.h; ++y) {
      const int j = y - view.y;
      const int expected = j < 0 ? 0 : j >= view.h ? 599 : rows[static_cast<std::size_t>(j)];
      int dx = -1;
      int dy = -1;
      Sdl2ToDisplay(view, 800, 600, view.x, y, &dx, &dy);
      if (dy != expected && wrong++ < 6) ADD_FAILURE() << "window row " << y << ": " << dy << ", shown " << expected;
    }
    EXPECT_EQ(wrong, 0) << "window pixels whose pointer position is not the pixel shown";
  }
}

}  // namespace
}  // namespace drelk::platform
