// A replay's sound paced by its clock, not by the wall's.
//
// Layer: platform, portable core (internal). At each clock reading handed
// to the game during a replay, the mixer's samples up to that reading's
// time since the session began are pulled, in blocks of at most
// kPacedSoundBlock frames. The readings are the recording's, so every run of
// a session pulls the same blocks at the same points between the game's
// play and stop calls, whatever the machine: the video capture takes its
// sound this way, and so does the page's replay with its sound paced.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace drelk::platform {

constexpr int kPacedSoundBlock = 4096;  // stereo frames pulled at a time
constexpr int kPacedSoundDefaultRate = 44100;  // before a device opens

struct SoundPacing {
  bool haveBase = false;
  std::uint32_t lastReading = 0;
  std::int64_t now = 0;           // ms since the session's first reading
  std::int64_t framesPulled = 0;  // stereo frames since the session began
};

// Takes a clock reading: the session's time moves on by the step since the
// last one (a reading that goes back moves it not at all).
inline void PaceClock(SoundPacing& p, std::uint32_t reading) {
  if (!p.haveBase) {
    p.haveBase = true;
  } else {
    const auto step = static_cast<std::int32_t>(reading - p.lastReading);
    if (step > 0) p.now += step;
  }
  p.lastReading = reading;
}

// The frames due by the session's time at `rate`.
inline std::int64_t PacedFramesDue(const SoundPacing& p, int rate) { return p.now * rate / 1000; }

// The next block to pull toward `frames` since the session began, counted
// as pulled; 0 when none is owed.
inline int NextPacedBlock(SoundPacing& p, std::int64_t frames) {
  if (p.framesPulled >= frames) return 0;
  const int n = static_cast<int>(std::min<std::int64_t>(kPacedSoundBlock, frames - p.framesPulled));
  p.framesPulled += n;
  return n;
}

// A checksum of pulled samples, carried from block to block: FNV-1a over
// each 16-bit sample's two bytes, low byte first.
constexpr std::uint32_t kSoundChecksumStart = 2166136261u;
inline std::uint32_t SoundChecksum(std::uint32_t sum, const std::int16_t* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    sum = (sum ^ (v & 0xffu)) * 16777619u;
    sum = (sum ^ (v >> 8)) * 16777619u;
  }
  return sum;
}

}  // namespace drelk::platform
