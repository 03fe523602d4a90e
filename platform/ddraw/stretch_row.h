// One row of a nearest-pixel stretch of 32-bit pixels, the scaled present's
// and the stretched blit's inner loop: out[x] = in[columns[x]].
//
// Layer: platform, portable core (internal to ddraw; stretch_row.cpp).
#pragma once

#include <cstdint>

namespace drelk::platform {

// out[x] = in[columns[x]] for x in [0, width); every column lies in
// [0, sourceWidth). Reads nothing of `in` outside its first sourceWidth
// pixels. Where the processor has AVX2, eight pixels at a time are one load
// and one lane permutation whenever their columns lie within the eight from
// the first one on (any enlargement).
void StretchRow32(std::uint32_t* out, const std::uint32_t* in, const std::int32_t* columns, int width,
                  int sourceWidth);
// The portable loop, the vector form's twin.
void StretchRow32Portable(std::uint32_t* out, const std::uint32_t* in, const std::int32_t* columns, int width);

}  // namespace drelk::platform
