// The recording file and the session's hooks, without the main loop: files
// of another version, damaged or cut short are refused with their reason;
// readings of a still clock take a few bytes however many there are; events
// come back in the very pump they came in, though several pumps pass with
// nothing else between them; a device's answers come back as recorded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/joystick.h"
#include "platform/replay/replay.h"
#include "platform/test_replay.h"
#include "platform/test_support.h"
#include "tests/support/param_names.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_fixture.h"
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
    {"NewerVersion", [](const Bytes&) { return FileWithPayload({0, 0}, 3); },
     "recording format version 3, this program reads versions 1 to 2"},
    {"VersionZero", [](const Bytes&) { return FileWithPayload({0, 0}, 0); }, "version 0"},
    {"UnknownFlag",
     [](const Bytes& v) {
       Bytes b = v;
       b[11] = 0x80;
       return b;
     },
     "unknown flags"},
    // Cut off before one whole chunk: nothing to replay.
    {"CutInsideTheChunk", [](const Bytes& v) { return Cut(v, v.size() - 3); }, "truncated at byte"},
    {"CutInsideTheLength", [](const Bytes& v) { return Cut(v, 14); }, "truncated at byte 14"},
    {"OnlyTheHeader", [](const Bytes& v) { return Cut(v, 12); }, "no end record and no records"},
    {"CheckedFrameInVersion1", [](const Bytes&) { return FileWithPayload({6, 1, 2, 3, 4, 0, 1}); },
     "does not decode"},
    {"EndThenAChunkCutShort",
     [](const Bytes& v) {
       Bytes b = v;
       PutU32(b, 9);
       b.push_back(2);
       return b;
     },
     "end record is not the last"},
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

// Recordings are never lost.

// A 2 x 2 frame of one colour, presented as the core presents a frame.
void Present(std::uint32_t colour) {
  const std::uint32_t pixels[4] = {colour, colour, colour, colour};
  drelk::platform::FrameView view;
  view.pixels = pixels;
  view.pitch = 8;
  view.width = 2;
  view.height = 2;
  drelk::platform::ReplayFramePresented(view);
}

// Frames numbered 0 .. count-1, each read from the clock and shown in its own colour.
void PresentFrames(int from, int count) {
  for (int i = from; i < from + count; ++i) {
    dt::SetClock(static_cast<DWORD>(1000 + 16 * i));
    timeGetTime();
    Present(0x010203u * static_cast<std::uint32_t>(i));
  }
}

// The file beside the target that a recording in this process writes into.
std::string PartOf(const std::string& target) { return target + "." + std::to_string(getpid()) + ".part"; }

struct WriteFault {
  const char* name;
  const char* call;
  int successes;         // of the call, before it fails
  bool refusedAtStart;   // the recording does not start
};

// Header, the chunk cut after frame 0, the one after frame 60, the close.
const WriteFault kWriteFaults[] = {
    {"HeaderCannotBeWritten", "WriteFile", 0, true},
    {"DiskFullAfterTheFirstChunk", "WriteFile", 2, false},
    {"DiskFullAtTheEnd", "WriteFile", 3, false},
    {"RenameFails", "MoveFileExA", 0, false},
};

class RecordingWriteFaultTest : public ReplayFileTest, public ::testing::WithParamInterface<WriteFault> {};

// A recording that cannot be written leaves the good one at its path alone,
// says so when it can first be known, and keeps what it did write beside it.
TEST_P(RecordingWriteFaultTest, GoodRecordingThereStaysAsItWas) {
  const Bytes good = ValidRecording();
  const std::string path = Path("valid.drr");
  dt::UseHeadlessBackend();
  dt::FailCallAfter(GetParam().call, GetParam().successes);
  std::string error;
  const bool started = dt::RecordNextRun(path, {}, &error);
  EXPECT_EQ(started, !GetParam().refusedAtStart) << error;
  if (started) {
    PresentFrames(0, 70);
    EXPECT_FALSE(dt::FinishSession(&error));
    EXPECT_NE(error.find(path + " was left as it was"), std::string::npos) << error;
    EXPECT_NE(error.find(PartOf(path)), std::string::npos) << error;
    // What was written before the disk filled replays, cut off.
    if (GetParam().successes == 2) {
      ASSERT_TRUE(dt::ReplayNextRun(PartOf(path), {}, &error)) << error;
      PresentFrames(0, 2);
      dt::FinishSession(&error);
      EXPECT_TRUE(dt::LastSession().cutOff) << error;
      EXPECT_EQ(dt::LastSession().frames, 1) << error;  // the first chunk ends after frame 0
    }
  } else {
    EXPECT_NE(error.find("recording file " + path + ": cannot be written: No space left on device"),
              std::string::npos)
        << error;
    EXPECT_FALSE(std::filesystem::exists(PartOf(path)));
  }
  EXPECT_EQ(ReadAll(path), good);
}

INSTANTIATE_TEST_SUITE_P(Faults, RecordingWriteFaultTest, ::testing::ValuesIn(kWriteFaults),
                         [](const auto& c) { return drelk_test::TextName(c.param.name); });

// Every chunk is in the file as soon as it is cut, after each checked
// frame: a run killed mid-way (its file taken as it stands) replays to the
// last chunk and says that the recording stops there.
TEST_F(ReplayFileTest, RunCutOffKeepsEveryCompleteChunkAndReplaysToIt) {
  const std::string path = Path("cut.drr");
  ASSERT_TRUE(dt::RecordNextRun(path));
  PresentFrames(0, 130);
  const Bytes asLeft = ReadAll(PartOf(path));  // what a kill -9 now leaves
  EXPECT_FALSE(std::filesystem::exists(path));
  dt::UseHeadlessBackend();  // the session dropped: its file goes
  EXPECT_FALSE(std::filesystem::exists(PartOf(path)));
  WriteAll(path, asLeft);

  std::string error;
  ASSERT_TRUE(dt::ReplayNextRun(path, {}, &error)) << error;
  PresentFrames(0, 121);  // the chunks end after frame 120
  EXPECT_EQ(drelk::platform::g_replayMode, drelk::platform::ReplayMode::Replaying);
  timeGetTime();
  EXPECT_NE(drelk::platform::g_replayMode, drelk::platform::ReplayMode::Replaying);
  EXPECT_FALSE(dt::FinishSession(&error));
  const dt::SessionReport report = dt::LastSession();
  EXPECT_TRUE(report.cutOff);
  EXPECT_EQ(report.frames, 121);
  EXPECT_EQ(report.recordedFrames, 121);
  EXPECT_NE(error.find("the recording stops at frame 121, where the recorded run was cut off"), std::string::npos)
      << error;
}

// Cut off on purpose (the process ends now): every record so far is in the
// target, which replays in step to its end; a run replayed to there that
// ends there too is as much as it holds.
TEST_F(ReplayFileTest, RecordingCutOffNowIsRenamedOverItsTargetWhole) {
  const std::string path = Path("now.drr");
  WriteAll(path, {'o', 'l', 'd'});
  ASSERT_TRUE(dt::RecordNextRun(path));
  PresentFrames(0, 75);
  dt::SetKey(VK_SPACE, true);
  ASSERT_TRUE(drelk::platform::CutOffRecording());
  EXPECT_FALSE(std::filesystem::exists(PartOf(path)));
  dt::UseHeadlessBackend();

  std::string error;
  ASSERT_TRUE(dt::ReplayNextRun(path, {}, &error)) << error;
  PresentFrames(0, 75);
  std::string finished;
  EXPECT_FALSE(dt::FinishSession(&finished));
  EXPECT_NE(GetAsyncKeyState(VK_SPACE), 0);  // the last record came back
  const dt::SessionReport report = dt::LastSession();
  EXPECT_TRUE(report.cutOff) << finished;
  EXPECT_EQ(report.frames, 75);
  EXPECT_NE(finished.find("the recording stops at frame 75"), std::string::npos) << finished;
}

// The file beside the target is made new: one already there under that name
// is no one's to overwrite, and the recording takes another.
TEST_F(ReplayFileTest, FileBesideTheTargetIsNeverOneThatWasThere) {
  const std::string path = Path("taken.drr");
  WriteAll(PartOf(path), {'m', 'i', 'n', 'e'});
  ASSERT_TRUE(dt::RecordNextRun(path));
  PresentFrames(0, 3);
  std::string error;
  ASSERT_TRUE(dt::FinishSession(&error)) << error;
  EXPECT_EQ(ReadAll(PartOf(path)), (Bytes{'m', 'i', 'n', 'e'}));
  ASSERT_TRUE(dt::ReplayNextRun(path, {}, &error)) << error;
  PresentFrames(0, 3);
  EXPECT_TRUE(dt::FinishSession(&error)) << error;
}

// A pipe named for either would hold the start for ever (its open waits
// for the other end); a device or a folder is no recording either.
TEST_F(ReplayFileTest, PipesDevicesAndFoldersAreRefusedAtOnce) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const shell_test::Watchdog watchdog("a session on a pipe");
  for (const std::string& path : {fifo, std::string("/dev/null"), scratch_.path()}) {
    std::string error;
    EXPECT_FALSE(dt::ReplayNextRun(path, {}, &error)) << path;
    EXPECT_NE(error.find("replay file " + path + ": not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(dt::RecordNextRun(path, {}, &error)) << path;
    EXPECT_NE(error.find("recording file " + path + ": not a regular file"), std::string::npos) << error;
  }
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A recording made now carries the checksum of frame 0 and of every 60th:
// a replay whose picture drifts stops at the first of them after the drift.
TEST_F(ReplayFileTest, PictureThatDriftsStopsTheReplayAtTheNextCheckedFrame) {
  const std::string path = Path("checked.drr");
  ASSERT_TRUE(dt::RecordNextRun(path));
  PresentFrames(0, 130);
  std::string error;
  ASSERT_TRUE(dt::FinishSession(&error)) << error;
  const std::size_t plainBytes = ReadAll(path).size();

  ASSERT_TRUE(dt::ReplayNextRun(path, {}, &error)) << error;
  PresentFrames(0, 70);
  for (int i = 70; i < 130 && drelk::platform::g_replayMode == drelk::platform::ReplayMode::Replaying; ++i) {
    dt::SetClock(static_cast<DWORD>(1000 + 16 * i));
    timeGetTime();
    Present(0xFFFFFFu);  // another picture from frame 70
  }
  EXPECT_FALSE(dt::FinishSession(&error));
  EXPECT_NE(error.find("out of step at frame 120: the picture differs from the recorded one"), std::string::npos)
      << error;
  EXPECT_EQ(dt::LastSession().frames, 120);
  // Four bytes a frame (the clock's step, the mark), and three checksums
  // with the chunks cut after them: about a byte more.
  EXPECT_LT(plainBytes, 12u + 130u * 5u + 3u * 12u);
}
