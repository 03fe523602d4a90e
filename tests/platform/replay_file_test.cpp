// The recording file and the session's hooks, without the main loop: files
// of another version, damaged or cut short are refused with their reason;
// readings of a still clock take a few bytes however many there are; events
// come back in the very pump they came in, though several pumps pass with
// nothing else between them; a device's answers come back as recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/joystick.h"
#include "platform/replay/replay.h"
#include "platform/test_replay.h"
#include "platform/test_support.h"
#include "tests/support/param_names.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;
using drelk::platform::Crc32;
using drelk::platform::DeviceReading;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) {
  Bytes bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  return bytes;
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void PutU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A file of the given version whose one chunk holds `payload`, its CRC right.
Bytes FileWithPayload(const Bytes& payload, std::uint16_t version = 1) {
  Bytes file = {'D', 'R', 'E', 'L', 'K', 'R', 'E', 'C', static_cast<std::uint8_t>(version),
                static_cast<std::uint8_t>(version >> 8), 0, 0};
  PutU32(file, static_cast<std::uint32_t>(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  PutU32(file, Crc32(payload.data(), payload.size()));
  return file;
}

class ReplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::UseHeadlessBackend();
    scratch_.Enter();
  }
  void TearDown() override {
    dt::UseHeadlessBackend();
    scratch_.Leave();
  }
  std::string Path(const char* name) const { return scratch_.path() + "/" + name; }

  // A short valid recording: clock readings, one event, a frame-free end.
  Bytes ValidRecording() {
    const std::string path = Path("valid.drr");
    EXPECT_TRUE(dt::RecordNextRun(path));
    dt::SetClock(100);
    timeGetTime();
    dt::SetClock(250);
    timeGetTime();
    dt::SetKey(VK_SPACE, true);
    EXPECT_TRUE(dt::FinishSession());
    return ReadAll(path);
  }

  drelk_test::ScratchDir scratch_;
};

struct RefusalCase {
  const char* name;
  std::function<Bytes(const Bytes& valid)> make;
  const char* message;
};

Bytes Cut(const Bytes& b, std::size_t keep) { return Bytes(b.begin(), b.begin() + static_cast<long>(keep)); }

const RefusalCase kRefusals[] = {
    {"Empty", [](const Bytes&) { return Bytes{}; }, "not a Drelk recording"},
    {"OtherMark",
     [](const Bytes& v) {
       Bytes b = v;
       b[0] = 'X';
       return b;
     },
     "not a Drelk recording"},
    {"NewerVersion", [](const Bytes&) { return FileWithPayload({0, 0}, 2); },
     "recording format version 2, this program reads version 1"},
    {"VersionZero", [](const Bytes&) { return FileWithPayload({0, 0}, 0); }, "version 0"},
    {"UnknownFlag",
     [](const Bytes& v) {
       Bytes b = v;
       b[11] = 0x80;
       return b;
     },
     "unknown flags"},
    {"CutInsideTheChunk", [](const Bytes& v) { return Cut(v, v.size() - 3); }, "truncated at byte"},
    {"CutInsideTheLength", [](const Bytes& v) { return Cut(v, 14); }, "truncated at byte 14"},
    {"OnlyTheHeader", [](const Bytes& v) { return Cut(v, 12); }, "no end record"},
    {"NoEndRecord", [](const Bytes&) { return FileWithPayload({2, 4, 0}); }, "no end record"},
    {"FlippedByte",
     [](const Bytes& v) {
       Bytes b = v;
       b[17] ^= 0x01;
       return b;
     },
     "the chunk at byte 12 fails its check"},
    {"HugeChunkLength",
     [](const Bytes& v) {
       Bytes b = Cut(v, 12);
       PutU32(b, 0x7FFFFFFF);
       return b;
     },
     "impossible length"},
    {"UnknownRecord", [](const Bytes&) { return FileWithPayload({9, 0, 0}); }, "does not decode"},
    {"RecordCutAtTheChunkEnd", [](const Bytes&) { return FileWithPayload({4, 1, 5, 1, 2}); }, "does not decode"},
    {"KeyOutOfRange", [](const Bytes&) { return FileWithPayload({3, 0, 0, 0x80, 0x02, 0, 0}); }, "does not decode"},
    {"VarintTooLong", [](const Bytes&) { return FileWithPayload({2, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0}); },
     "does not decode"},
    {"RepeatWithNothingBefore", [](const Bytes&) { return FileWithPayload({5, 1, 0, 0}); },
     "a repeated reading with none before it"},
    {"RecordsAfterTheEnd", [](const Bytes&) { return FileWithPayload({0, 0, 2, 0, 0}); }, "end record is not the last"},
    {"EndMiscountsFrames", [](const Bytes&) { return FileWithPayload({1, 0, 3}); }, "miscounts the frames"},
};

class ReplayRefusalTest : public ReplayFileTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReplayRefusalTest, FileIsRefusedWithItsReason) {
  const Bytes valid = ValidRecording();
  ASSERT_GT(valid.size(), 20u);
  const std::string path = Path("bad.drr");
  WriteAll(path, GetParam().make(valid));
  std::string error;
  EXPECT_FALSE(dt::ReplayNextRun(path, {}, &error));
  EXPECT_NE(error.find("replay file " + path + ": "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // Nothing replays: the clock is the live one.
  dt::SetClock(7);
  EXPECT_EQ(timeGetTime(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Files, ReplayRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& c) { return drelk_test::TextName(c.param.name); });

// Record streams of random bytes under a right CRC: the reader stays inside
// them (the sanitizers watch), and what it takes replays without harm.
TEST_F(ReplayFileTest, RandomRecordStreamsAreReadSafely) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes payload(1 + next() % 24);
    // Mostly small values, as real records hold, and the end record often last.
    for (std::uint8_t& b : payload) b = static_cast<std::uint8_t>(next() % 4 == 0 ? next() : next() % 6);
    if (next() % 2) payload.back() = 0;
    const std::string path = Path("random.drr");
    WriteAll(path, FileWithPayload(payload));
    std::string error;
    if (!dt::ReplayNextRun(path, {}, &error)) {
      ASSERT_FALSE(error.empty()) << "round " << round;
      continue;
    }
    ++taken;
    for (int i = 0; i < 8; ++i) {
      timeGetTime();
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
      GetAsyncKeyState(VK_SPACE);
      std::uint32_t status = 0;
      drelk::platform::ReplayDeviceReading(DeviceReading::SoundStatus, &status, sizeof status);
      drelk::platform::JoystickBackend& pads = drelk::platform::CurrentJoystick();
      for (const drelk::platform::JoystickInfo& pad : pads.Devices()) EXPECT_LE(pad.axes, 8) << "round " << round;
      drelk::platform::JoystickReading reading;
      pads.Read(0, &reading);
    }
    dt::FinishSession(&error);
    dt::UseHeadlessBackend();
  }
  EXPECT_GT(taken, 10);  // some were whole recordings
}

TEST_F(ReplayFileTest, ValidRecordingAndAMissingFile) {
  const Bytes valid = ValidRecording();
  const std::string path = Path("again.drr");
  WriteAll(path, valid);
  std::string error;
  ASSERT_TRUE(dt::ReplayNextRun(path, {}, &error)) << error;
  dt::SetClock(9999);
  EXPECT_EQ(timeGetTime(), 100u);
  EXPECT_EQ(timeGetTime(), 250u);
  EXPECT_TRUE(dt::FinishSession(&error)) << error;
  EXPECT_NE(GetAsyncKeyState(VK_SPACE), 0);  // the last event, after the last reading

  EXPECT_FALSE(dt::ReplayNextRun(Path("none.drr"), {}, &error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
  EXPECT_FALSE(dt::RecordNextRun(Path("no/such/folder.drr"), {}, &error));
  EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
}

TEST_F(ReplayFileTest, StillClockTakesAFewBytesAndComesBackReadingForReading) {
  const std::string path = Path("clock.drr");
  ASSERT_TRUE(dt::RecordNextRun(path));
  std::vector<DWORD> readings;
  for (int i = 0; i < 100000; ++i) {
    if (i % 25000 == 0) dt::AdvanceClock(40000);  // forwards, far
    if (i == 60000) dt::SetClock(5);              // and back
    readings.push_back(timeGetTime());
  }
  ASSERT_TRUE(dt::FinishSession());
  EXPECT_LT(dt::LastSession().fileBytes, 64u);

  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  for (std::size_t i = 0; i < readings.size(); ++i) ASSERT_EQ(timeGetTime(), readings[i]) << "reading " << i;
  std::string error;
  EXPECT_TRUE(dt::FinishSession(&error)) << error;

  // One reading more than recorded: out of step, and the live clock answers.
  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  for (std::size_t i = 0; i < readings.size(); ++i) timeGetTime();
  dt::SetClock(77);
  EXPECT_EQ(timeGetTime(), 77u);
  EXPECT_FALSE(dt::FinishSession(&error));
  EXPECT_NE(error.find("asked for a clock reading where the recording has its end"), std::string::npos) << error;
}

// Passes of a loop: some messages of the program's own queued at the start,
// a key arriving on the third pump; each pass takes a message (or none) and
// reads the key. Several pumps pass with no clock reading between them (each
// takes a queued message), so only the pump count can put the key back.
struct Pass {
  BOOL got;
  UINT message;
  SHORT key;
  DWORD time;
  bool operator==(const Pass&) const = default;
};

std::vector<Pass> RunPasses(bool live) {
  std::vector<Pass> passes;
  HWND window = drelk_test::MakeWindow("replay", DefWindowProcA, 100, 100);
  if (!window) return passes;
  for (int i = 0; i < 5; ++i) PostMessageA(window, WM_USER + static_cast<UINT>(i), 0, 0);
  for (int i = 0; i < 10; ++i) {
    if (live) {
      dt::AdvanceClock(3);
      if (i == 2) dt::PostKeyEvent('A', true);
      if (i == 6) dt::SetKey('B', true);
      if (i == 7) dt::PostCharEvent('z');
    }
    MSG msg{};
    const BOOL got = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    passes.push_back(Pass{got, got ? msg.message : 0u,
                          static_cast<SHORT>((GetAsyncKeyState('A') ? 1 : 0) | (GetAsyncKeyState('B') ? 2 : 0)), got ? msg.time : 0});
  }
  DestroyWindow(window);
  return passes;
}

TEST_F(ReplayFileTest, EventsComeBackInTheirOwnPump) {
  const std::string path = Path("pumps.drr");
  ASSERT_TRUE(dt::RecordNextRun(path));
  const std::vector<Pass> recorded = RunPasses(true);
  ASSERT_TRUE(dt::FinishSession());
  ASSERT_EQ(recorded.size(), 10u);
  EXPECT_EQ(recorded[1].key, 0);
  EXPECT_NE(recorded[2].key, 0);

  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  const std::vector<Pass> replayed = RunPasses(false);
  std::string error;
  EXPECT_TRUE(dt::FinishSession(&error)) << error;
  ASSERT_EQ(replayed.size(), recorded.size());
  for (std::size_t i = 0; i < recorded.size(); ++i) EXPECT_TRUE(replayed[i] == recorded[i]) << "pass " << i;
}

// A key set straight into the key state (outside a pump) is read with no
// other record between it and the reads around it: it comes back between
// the same reads, after those of its own key that came before it and
// before those that came after it, with or without a clock reading between.
std::vector<SHORT> KeyReads(bool live) {
  std::vector<SHORT> reads;
  const auto read = [&reads](int vk) { reads.push_back(GetAsyncKeyState(vk)); };
  read('K');
  if (live) dt::SetKey('K', true);  // read before and after, nothing else between
  read('K');
  timeGetTime();
  read('L');
  read('L');
  if (live) dt::SetKey('L', true);  // read twice before, then a clock reading
  timeGetTime();
  read('L');
  read('M');
  if (live) dt::SetKey('M', true);  // one read before two keys
  read('M');
  if (live) dt::SetKey('N', true);
  read('N');
  if (live) dt::SetKey('K', false);  // the last record of the run
  read('K');
  return reads;
}

TEST_F(ReplayFileTest, KeysSetOutsideAPumpComeBackBetweenTheSameKeyReads) {
  const std::string path = Path("keys.drr");
  ASSERT_TRUE(dt::RecordNextRun(path));
  const std::vector<SHORT> recorded = KeyReads(true);
  ASSERT_TRUE(dt::FinishSession());
  ASSERT_EQ(recorded, (std::vector<SHORT>{0, SHORT(0x8000), 0, 0, SHORT(0x8000), 0, SHORT(0x8000),
                                          SHORT(0x8000), 0}));

  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  EXPECT_EQ(KeyReads(false), recorded);
  std::string error;
  EXPECT_TRUE(dt::FinishSession(&error)) << error;

  // A run that reads the keys fewer times leaves its recording at the
  // first record it asks for.
  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  timeGetTime();
  EXPECT_FALSE(dt::FinishSession(&error));
  EXPECT_NE(error.find("asked for a clock reading where the recording has a key-state read"), std::string::npos)
      << error;

  // A count that is no count (zero, or not four bytes): out of step at the
  // read, the key state the live one.
  for (const Bytes& reading : {Bytes{4, 7, 4, 0, 0, 0, 0}, Bytes{4, 7, 1, 1}}) {
    Bytes payload = reading;
    payload.insert(payload.end(), {3, 0, 0x80, 'K', 0, 0});  // K down, outside a pump; the end
    const std::string bad = Path("count.drr");
    WriteAll(bad, FileWithPayload(payload));
    dt::UseHeadlessBackend();
    ASSERT_TRUE(dt::ReplayNextRun(bad, {}, &error)) << error;
    EXPECT_EQ(GetAsyncKeyState('K'), 0);
    EXPECT_FALSE(dt::FinishSession(&error));
    EXPECT_NE(error.find("asked for key-state reads as a count"), std::string::npos) << error;
  }
}

TEST_F(ReplayFileTest, DeviceAnswersComeBackAsRecordedAndOfTheirOwnKind) {
  const std::string path = Path("device.drr");
  ASSERT_TRUE(dt::RecordNextRun(path));
  const std::uint32_t statuses[] = {1, 1, 1, 5, 0, 0};
  for (std::uint32_t s : statuses) {
    std::uint32_t live = s;
    drelk::platform::ReplayDeviceReading(DeviceReading::SoundStatus, &live, sizeof live);
    EXPECT_EQ(live, s);  // recording hands the live answer on
  }
  ASSERT_TRUE(dt::FinishSession());

  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  for (std::uint32_t s : statuses) {
    std::uint32_t live = 99;
    drelk::platform::ReplayDeviceReading(DeviceReading::SoundStatus, &live, sizeof live);
    EXPECT_EQ(live, s);
  }
  std::string error;
  EXPECT_TRUE(dt::FinishSession(&error)) << error;

  // Asked for another device's answer: out of step, the live answer stays.
  dt::UseHeadlessBackend();
  ASSERT_TRUE(dt::ReplayNextRun(path));
  std::uint8_t started = 1;
  drelk::platform::ReplayDeviceReading(DeviceReading::JoystickStart, &started, 1);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(dt::FinishSession(&error));
  EXPECT_NE(error.find("asked for a device's answer"), std::string::npos) << error;
}

}  // namespace
