// Memory of loading a wave file into a sound slot: what stays once it is
// loaded and the peak while it loads, each over the size of its 16-bit
// samples (what the mixer plays).
//
// Layer: benchmark. A 40 MB stereo file of 16-bit samples, and one of
// 32-bit samples (as sox writes unless told -b 16), each loaded once by
// LoadSound on the headless sound device. Resident memory from
// /proc/self/statm; the peak from VmHWM in /proc/self/status, reset just
// before the load (clear_refs 5). Counters: resident_x (after the load, to
// be at most 1.1) and peak_x, both over the 16-bit sample bytes; the time
// is the load's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/screen.h"
#include "platform/test_support.h"
#include "sound/bank.h"

namespace {

constexpr std::uint32_t kDataBytes = 40u * 1000u * 1000u;

long ResidentKiB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0;
  long resident = 0;
  if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  if (f) std::fclose(f);
  return resident * 4;
}

long PeakKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long peak = 0;
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) break;
  if (f) std::fclose(f);
  return peak;
}

void ResetPeak() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

void Le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A canonical stereo PCM file of `bits`, its samples a ramp.
std::string WriteWave(int bits) {
  const std::string path = "/tmp/drelk-wave-load-" + std::to_string(bits) + ".wav";
  std::vector<std::uint8_t> head;
  head.insert(head.end(), {'R', 'I', 'F', 'F'});
  Le(head, 36 + kDataBytes, 4);
  head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Le(head, 16, 4);
  Le(head, 1, 2);
  Le(head, 2, 2);
  Le(head, 44100, 4);
  Le(head, 44100u * 2 * static_cast<std::uint32_t>(bits / 8), 4);
  Le(head, static_cast<std::uint32_t>(2 * bits / 8), 2);
  Le(head, static_cast<std::uint32_t>(bits), 2);
  head.insert(head.end(), {'d', 'a', 't', 'a'});
  Le(head, kDataBytes, 4);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fwrite(head.data(), 1, head.size(), f);
  std::vector<std::uint8_t> chunk(1 << 20);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7);
  for (std::uint32_t done = 0; done < kDataBytes; done += static_cast<std::uint32_t>(chunk.size()))
    std::fwrite(chunk.data(), 1, std::min<std::size_t>(chunk.size(), kDataBytes - done), f);
  std::fclose(f);
  return path;
}

void BM_LoadSound(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  const std::string path = WriteWave(bits);
  drelk::testing::UseHeadlessBackend();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "bench";
  RegisterClassA(&wc);
  MainWindow = CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (path.empty() || !InitDirectSound(MainWindow)) {
    state.SkipWithError("no file or no sound device");
    return;
  }
  const double samples16 = static_cast<double>(kDataBytes) / (bits / 8) * 2;
  double resident = 0;
  double peak = 0;
  for (auto _ : state) {
    const long before = ResidentKiB();
    ResetPeak();
    std::int32_t slot = 0;
    if (!LoadSound(slot, path.c_str())) {
      state.SkipWithError("the load failed");
      break;
    }
    resident = static_cast<double>(ResidentKiB() - before) * 1024.0 / samples16;
    peak = static_cast<double>(PeakKiB() - before) * 1024.0 / samples16;
  }
  state.counters["resident_x"] = resident;
  state.counters["peak_x"] = peak;
  ReleaseDirectSound();
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadSound)->Arg(16)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
