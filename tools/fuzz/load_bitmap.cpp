// Fuzz target: LoadBitmapSurface on any bytes, at 8, 16 and 32 bits (chosen
// by the input's length), and the loaded surface drawn as a sprite. The
// sanitizers stop on any read outside the file's bytes.
//
// Seeds: tests/data/bmpsuite
#include <cstdint>

#include "display/bitmap.h"
#include "draw/sprite.h"
#include "tools/fuzz/fuzz_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int kDepths[] = {8, 16, 32};
  if (!drelk_fuzz::DisplayAt(kDepths[size % 3])) std::abort();
  LPDIRECTDRAWSURFACE7 surface = LoadBitmapSurface(drelk_fuzz::InputFile(data, size));
  if (surface) {
    DrawSprite(-3, -2, 0, 0, 100, 100, surface);
    surface->Release();
  }
  return 0;
}
