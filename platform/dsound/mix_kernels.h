// The mixer's inner loops for processors with AVX2 and FMA, chosen once at
// run time (mixer.cpp keeps the portable loops for the rest and for tails).
//
// Layer: platform, portable core (internal to dsound). Each kernel mixes a
// multiple of 8 frames of one voice into the left and right sums, as the
// portable loop does, with two differences below what a listener can tell:
// the 8 positions of a group step by the step's top 21 fraction bits from
// the group's exact start, and the interpolation weighs the two frames in
// 14-bit fixed point (an error below 2^-14 of the signal, under one step
// of 16-bit sound at full scale). Every position a kernel reads from is at
// or before the exact one, so it stays inside the run the caller checked.
#pragma once

#include <cstdint>

namespace drelk::platform {

struct MixGains {
  float left;
  float right;
};

// Returns the position after `count` frames (count a multiple of 8).
std::uint64_t MixRunMonoAvx2(const std::int16_t* data, std::uint64_t position, std::uint64_t step, MixGains g,
                             float* left, float* right, int count);
std::uint64_t MixRunStereoAvx2(const std::int16_t* data, std::uint64_t position, std::uint64_t step, MixGains g,
                               float* left, float* right, int count);
bool ProcessorHasAvx2();

}  // namespace drelk::platform
