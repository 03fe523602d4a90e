// Fuzz target: CreateDirectDrawPalette on any bytes. The sanitizers stop on
// any read outside the file's bytes. (They do not see reads of uninitialised
// memory: that a refused file leaves PaletteEntries alone is shown by
// tests/display/bitmap_test.cpp.)
//
// Seeds: tests/data/bmpsuite
#include <cstdint>

#include "display/bitmap.h"
#include "tools/fuzz/fuzz_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!drelk_fuzz::DisplayAt(32)) std::abort();
  LPDIRECTDRAWPALETTE palette = CreateDirectDrawPalette(DirectDraw, drelk_fuzz::InputFile(data, size));
  if (palette) palette->Release();
  return 0;
}
