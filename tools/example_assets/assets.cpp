// The example games' pictures and sounds, drawn and synthesised here; see
// assets.h. Colours are 0x00RRGGBB; 0xFF00FF is the games' transparent
// colour (the display's colour key at 32 bits).
#include "tools/example_assets/assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/example_assets/files.h"

namespace example_assets {
namespace {

constexpr std::uint32_t kKey = 0xFF00FF;
constexpr int kRate = 22050;
constexpr double kTurn = 6.283185307179586;

std::uint32_t Rgb(double r, double g, double b) {
  const auto channel = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Scales each channel of a colour.
std::uint32_t Shade(std::uint32_t c, double f) {
  return Rgb(((c >> 16) & 0xFF) * f, ((c >> 8) & 0xFF) * f, (c & 0xFF) * f);
}

// A deterministic sequence for stars and noise (not the framework's own
// generator: the assets must not depend on the game's draws).
struct Sequence {
  std::uint32_t state = 12345;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

void Line(Picture& p, int x0, int y0, int x1, int y1, std::uint32_t c, int thick) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    const int x = x0 + (steps ? (x1 - x0) * i / steps : 0);
    const int y = y0 + (steps ? (y1 - y0) * i / steps : 0);
    for (int dy = 0; dy < thick; ++dy)
      for (int dx = 0; dx < thick; ++dx) p.Set(x + dx, y + dy, c);
  }
}

void Ring(Picture& p, int cx, int cy, double rx, double ry, std::uint32_t c, int thick) {
  for (int i = 0; i < 360; ++i) {
    const double a = kTurn * i / 360.0;
    const int x = static_cast<int>(std::lround(cx + rx * std::cos(a)));
    const int y = static_cast<int>(std::lround(cy + ry * std::sin(a)));
    for (int dy = 0; dy < thick; ++dy)
      for (int dx = 0; dx < thick; ++dx) p.Set(x + dx, y + dy, c);
  }
}

Picture Ball() {
  Picture p(16, 16, kKey);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      if (dx * dx + dy * dy > 7.6 * 7.6) continue;
      // Lit from the top left: brightest there, darker towards the far edge.
      const double hx = x - 5.0, hy = y - 5.0;
      const double light = 1.0 - std::min(1.0, std::sqrt(hx * hx + hy * hy) / 12.0);
      p.Set(x, y, Rgb(120 + 135 * light, 120 + 135 * light, 150 + 105 * light));
    }
  return p;
}

Picture Bat() {
  Picture p(96, 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 96; ++x) {
      const double t = y / 15.0;
      std::uint32_t c = Rgb(120 - 100 * t, 200 - 140 * t, 255 - 115 * t);
      if (y == 2 && x > 2 && x < 93) c = Rgb(220, 240, 255);
      if (x == 0 || y == 0 || x == 95 || y == 15) c = Rgb(10, 20, 40);
      p.Set(x, y, c);
    }
  return p;
}

Picture Bricks() {
  const std::uint32_t colours[4] = {Rgb(220, 50, 50), Rgb(240, 150, 40), Rgb(60, 190, 80), Rgb(60, 110, 230)};
  Picture p(48, 80, kKey);
  for (int b = 0; b < 4; ++b)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 48; ++x) {
        // Rounded corners: the two outermost pixels of each corner stay keyed.
        const int ex = std::min(x, 47 - x), ey = std::min(y, 19 - y);
        if (ex + ey < 2) continue;
        double f = 1.0;
        if (y < 2 || x < 2) f = 1.35;                  // lit edges
        if (y > 17 || x > 45) f = 0.55;                // shaded edges
        if (f == 1.0 && (x + 3 * y) % 11 == 0) f = 0.9;  // a little grain
        p.Set(x, b * 20 + y, Shade(colours[b], f));
      }
  return p;
}

Picture Sky() {
  Picture p(200, 132, 0);
  for (int y = 0; y < 132; ++y) {
    const double t = y / 131.0;
    for (int x = 0; x < 200; ++x) p.Set(x, y, Rgb(12 + 30 * t, 12 + 10 * t, 48 + 34 * t));
  }
  Sequence s;
  for (int i = 0; i < 70; ++i) {
    const int x = static_cast<int>(s.Next() % 200), y = static_cast<int>(s.Next() % 100);
    const double bright = 120 + s.Next() % 120;
    p.Set(x, y, Rgb(bright, bright, bright + 20));
  }
  return p;
}

// Six tool icons on the keyed background: line, circle, ellipse, box, frame
// and the letter A for a label.
Picture Tools() {
  Picture p(192, 32, kKey);
  const std::uint32_t ink = Rgb(20, 20, 70);
  const std::uint32_t fill = Rgb(60, 120, 220);
  Line(p, 5, 26, 25, 5, ink, 2);
  Ring(p, 32 + 15, 15, 11, 11, ink, 2);
  Ring(p, 64 + 15, 15, 13, 7, ink, 2);
  for (int y = 7; y < 25; ++y) Line(p, 96 + 6, y, 96 + 25, y, fill, 1);
  Line(p, 96 + 5, 6, 96 + 26, 6, ink, 1);
  Line(p, 96 + 5, 25, 96 + 26, 25, ink, 1);
  Line(p, 96 + 5, 6, 96 + 5, 25, ink, 1);
  Line(p, 96 + 26, 6, 96 + 26, 25, ink, 1);
  for (int i = 0; i < 2; ++i) {
    Line(p, 128 + 5 + i, 6 + i, 128 + 25 - i, 6 + i, ink, 1);
    Line(p, 128 + 5 + i, 25 - i, 128 + 25 - i, 25 - i, ink, 1);
    Line(p, 128 + 5 + i, 6 + i, 128 + 5 + i, 25 - i, ink, 1);
    Line(p, 128 + 25 - i, 6 + i, 128 + 25 - i, 25 - i, ink, 1);
  }
  Line(p, 160 + 6, 26, 160 + 15, 4, ink, 2);
  Line(p, 160 + 15, 4, 160 + 24, 26, ink, 2);
  Line(p, 160 + 10, 18, 160 + 20, 18, ink, 2);
  return p;
}

// The guide's basket: a rim across the whole width over a woven body that
// narrows towards the bottom, on the keyed background.
Picture Basket() {
  Picture p(96, 32, kKey);
  for (int y = kBasketRimTop; y < kBasketRimTop + 4; ++y)
    for (int x = 0; x < 96; ++x) p.Set(x, y, kBasketRim);
  for (int y = kBasketRimTop + 4; y < 32; ++y) {
    const int inset = (y - kBasketRimTop - 4) / 3 + 2;
    for (int x = inset; x < 96 - inset; ++x) p.Set(x, y, Shade(kBasketRim, (x / 4 + y / 3) % 2 ? 0.75 : 1.15));
  }
  return p;
}

std::int16_t Sample(double v) {
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

// A tone with harmonics (amplitudes by number, 1 the fundamental), falling
// away exponentially over its length.
std::vector<std::int16_t> Ping(double hz, double seconds, std::vector<double> harmonics, double decay) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (std::size_t h = 0; h < harmonics.size(); ++h) v += harmonics[h] * std::sin(kTurn * hz * (h + 1) * t);
    // A 2 ms rise so the start does not click.
    const double envelope = std::min(1.0, t / 0.002) * std::exp(-decay * t);
    out[static_cast<std::size_t>(i)] = Sample(0.6 * v * envelope);
  }
  return out;
}

std::vector<std::int16_t> Sweep(double fromHz, double toHz, double seconds) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    phase += kTurn * (fromHz + (toHz - fromHz) * t) / kRate;
    const double square = std::sin(phase) + std::sin(3 * phase) / 3;
    out[static_cast<std::size_t>(i)] = Sample(0.5 * square * (1.0 - t));
  }
  return out;
}

// Exactly one second of 110 Hz and 165 Hz with a 2 Hz swell: every part
// has a whole number of periods, so the loop has no seam.
std::vector<std::int16_t> Hum() {
  std::vector<std::int16_t> out(kRate);
  for (int i = 0; i < kRate; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = 0.75 + 0.25 * std::sin(kTurn * 2 * t);
    out[static_cast<std::size_t>(i)] =
        Sample(0.3 * swell * (std::sin(kTurn * 110 * t) + 0.5 * std::sin(kTurn * 165 * t)));
  }
  return out;
}

std::vector<std::int16_t> Click() {
  Sequence s;
  const int n = kRate * 15 / 1000;
  std::vector<std::int16_t> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double noise = static_cast<double>(s.Next() % 2001) / 1000.0 - 1.0;
    out[static_cast<std::size_t>(i)] = Sample(0.7 * noise * (1.0 - static_cast<double>(i) / n));
  }
  return out;
}

std::vector<std::int16_t> Chime() {
  std::vector<std::int16_t> out = Ping(523.25, 0.07, {1.0, 0.3}, 20);
  const std::vector<std::int16_t> second = Ping(783.99, 0.12, {1.0, 0.3}, 18);
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

}  // namespace

bool WriteBounceAssets(const std::string& folder) {
  const std::string f = folder + "/";
  return WriteBitmap24(f + "ball.bmp", Ball()) && WriteBitmap24(f + "bat.bmp", Bat()) &&
         WriteBitmap24(f + "bricks.bmp", Bricks()) && WriteBitmap24(f + "sky.bmp", Sky()) &&
         WriteWave(f + "hit.wav", kRate, Ping(660, 0.08, {1.0, 0.4}, 45)) &&
         WriteWave(f + "brick.wav", kRate, Ping(880, 0.06, {1.0, 0.0, 0.33, 0.0, 0.2}, 60)) &&
         WriteWave(f + "lost.wav", kRate, Sweep(440, 110, 0.45)) && WriteWave(f + "hum.wav", kRate, Hum());
}

bool WriteBoardAssets(const std::string& folder) {
  const std::string f = folder + "/";
  return WriteBitmap8(f + "tools.bmp", Tools()) && WriteWave(f + "click.wav", kRate, Click()) &&
         WriteWave(f + "done.wav", kRate, Chime());
}

bool WriteCatchAssets(const std::string& folder) {
  const std::string f = folder + "/";
  return WriteBitmap24(f + "basket.bmp", Basket()) && WriteWave(f + "ping.wav", kRate, Ping(1046.5, 0.15, {1.0, 0.5}, 25));
}

}  // namespace example_assets
