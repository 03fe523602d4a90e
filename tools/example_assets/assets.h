// The pictures and sounds of the example games, made from code: the games
// in examples/ load them by name from the folder the build writes them to.
//
// Layer: tools (asset maker for examples/). Needs files.h. Everything is
// computed, nothing is read: the same bytes on every machine and every run,
// so the games' recorded sessions replay against the same assets.
#pragma once

#include <cstdint>
#include <string>

namespace example_assets {

// folder/ball.bmp (16 x 16, keyed), bat.bmp (96 x 16), bricks.bmp (four
// 48 x 20 bricks, one above the other, keyed corners), sky.bmp (200 x 132,
// stretched over the court), and hit.wav, brick.wav, lost.wav, hum.wav (a
// one-second loop). The folder must exist.
bool WriteBounceAssets(const std::string& folder);

// folder/tools.bmp (six 32 x 32 tool icons side by side, 8 bits, keyed), and
// click.wav, done.wav.
bool WriteBoardAssets(const std::string& folder);

// folder/basket.bmp (96 x 32, keyed: a rim of kBasketRim across the whole
// width on rows kBasketRimTop to kBasketRimTop + 3, a narrower body below)
// and ping.wav: the files of Catch, the game docs/first-game.md builds.
constexpr std::uint32_t kBasketRim = 0x9A5A28;
constexpr int kBasketRimTop = 6;
bool WriteCatchAssets(const std::string& folder);

}  // namespace example_assets
