// DirectSound's calls on the headless audio driver: the device and its
// fallback to the silent driver, CreateSoundBuffer's format checks, Lock's
// regions, the control ranges, Play, Stop and GetStatus.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sound_fixture.h"
#include "tests/support/wave_files.h"

namespace {

namespace dt = drelk::testing;
using drelk_test::kAllControls;
using drelk_test::PcmFormat;
using drelk_test::SoundDeviceTest;

using SoundDevice = SoundDeviceTest;

// Objects and the device are counted apart: the device object's own count reaches zero while the
// buffer still lives, yet the audio device closes only when the last of the two is gone.
TEST_F(SoundDevice, OneDeviceAtATimeOpenUntilItAndItsBuffersAreReleased) {
  ASSERT_TRUE(StartDevice());
  EXPECT_TRUE(dt::AudioDeviceOpen());
  // Starts as a bogus non-null pointer, so the check below proves that the refused call wrote
  // null; a pointer that began as null would pass either way.
  LPDIRECTSOUND second = reinterpret_cast<LPDIRECTSOUND>(1);
  EXPECT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DSERR_ALLOCATED);
  EXPECT_EQ(second, nullptr);
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), std::vector<std::uint8_t>(400));
  ASSERT_NE(b, nullptr);
  // The buffer keeps the device open after the device object goes.
  EXPECT_EQ(ds_->Release(), 0u);
  // The fixture's TearDown releases ds_, and this object's last reference has just gone, so the
  // pointer must be cleared.
  ds_ = nullptr;
  EXPECT_TRUE(dt::AudioDeviceOpen());
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 64 frames give 128 samples: the output has two channels even though this buffer has one.
  EXPECT_EQ(dt::PullAudio(64).size(), 128u);
  Drop(b);
  EXPECT_FALSE(dt::AudioDeviceOpen());
  // And a new one can be made.
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
  EXPECT_TRUE(dt::AudioDeviceOpen());
}

// The tests' reset (UseHeadlessBackend) closes the device while the program
// may still hold its objects, as a game's test that ends without releasing
// them leaves them for the next one's ReleaseDirectSound: every object stays
// safe to call, refuses everything but Release, and leaves alone the device
// made after the reset.
TEST_F(SoundDevice, ObjectsHeldAcrossTheTestsResetFailUntilReleased) {
  ASSERT_TRUE(StartDevice());
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), std::vector<std::uint8_t>(400));
  ASSERT_NE(b, nullptr);
  // Looping has no end of its own, so the buffer is still playing when the reset comes.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  dt::UseHeadlessBackend();
  window_ = nullptr;  // gone with the reset
  EXPECT_FALSE(dt::AudioDeviceOpen());
  // The old window went with the reset, and the fresh device needs one for SetCooperativeLevel at
  // the end of the test.
  MakeWindow();
  LPDIRECTSOUND fresh = nullptr;
  // This succeeds although the old ds_ is still held: what blocks a second device is an open
  // device, not an object left over from a closed one.
  ASSERT_EQ(DirectSoundCreate(nullptr, &fresh, nullptr), DS_OK);

  // From here b and ds_ are the stale objects. Each call is given arguments that would be accepted
  // on a live device, so the error can only come from the closed one.
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_UNINITIALIZED);
  EXPECT_EQ(ds_->SetCooperativeLevel(window_, DSSCL_PRIORITY), DSERR_UNINITIALIZED);
  WAVEFORMATEX f = PcmFormat(1, 16, 44100);
  const DSBUFFERDESC desc = drelk_test::BufferDesc(&f, 100);
  LPDIRECTSOUNDBUFFER made = reinterpret_cast<LPDIRECTSOUNDBUFFER>(1);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &made, nullptr), DSERR_UNINITIALIZED);
  EXPECT_EQ(made, nullptr);
  // The count was one, so the buffer that is still held adds nothing to it. Counting goes on
  // working after the reset, which lets a late owner let go in the usual way.
  EXPECT_EQ(ds_->AddRef(), 2u);
  EXPECT_EQ(ds_->Release(), 1u);
  // The stale buffer goes first and the stale device second, both to their end; neither release
  // may close the device that fresh now holds open.
  Drop(b);
  EXPECT_EQ(ds_->Release(), 0u);
  ds_ = fresh;  // TearDown releases it
  EXPECT_TRUE(dt::AudioDeviceOpen());
  ASSERT_EQ(ds_->SetCooperativeLevel(window_, DSSCL_PRIORITY), DS_OK);
  EXPECT_NE(MakeBuffer(f, std::vector<std::uint8_t>(100)), nullptr);
}

// The delay from Play to the speaker is about one to two device blocks.
TEST_F(SoundDevice, AsksForBlocksOfTenToTwentyFiveMilliseconds) {
  ASSERT_TRUE(StartDevice());
  // Frames over rate, times 1000, is one block's length. At 44100 Hz a block of 512 frames lasts
  // 11.6 ms, and two last 23.2 ms, inside both limits; 1024 frames would already fail the second
  // one.
  const double ms = 1000.0 * dt::AudioDeviceBlockFrames() / dt::AudioDeviceRate();
  EXPECT_GE(ms, 10.0);
  EXPECT_LE(2 * ms, 25.0);
}

TEST_F(SoundDevice, RefusedArgumentsAndFaults) {
  GUID device{};
  LPDIRECTSOUND ds = nullptr;
  // A pointer to a device GUID is refused; the calls that succeed in these tests pass null, which
  // asks for the default device.
  EXPECT_EQ(DirectSoundCreate(&device, &ds, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  // The failure is set for one call and must be set just before it. The caller gets an error code
  // and a null pointer, and no device is left open behind it.
  dt::FailNextCall("DirectSoundCreate");
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(ds, nullptr);
  EXPECT_FALSE(dt::AudioDeviceOpen());
  // A device that refuses to open is an error for the caller, unlike the NoDevice answer in the
  // next test, which falls back to the silent driver.
  dt::SetNextAudioOpen(dt::AudioDeviceAnswer::Refuses);
  // Capturing keeps whatever the refused open prints out of the test's output; the text itself is
  // not checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ds, nullptr);
  EXPECT_FALSE(dt::AudioDeviceOpen());
}

TEST_F(SoundDevice, NoDeviceFallsBackToTheSilentDriverWhichPlaysInRealTime) {
  // The answer applies to the next open, so it has to be set before StartDevice.
  dt::SetNextAudioOpen(dt::AudioDeviceAnswer::NoDevice);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(StartDevice());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(dt::SelectedAudioDriver(), "silent");
  // The fallback is announced once: exactly one line, and it names the driver.
  EXPECT_NE(said.find("silent"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // A 50 ms sound plays out on the silent driver's own thread: it reports
  // stopped once its time has passed, with nobody pulling.
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 44100), std::vector<std::uint8_t>(2 * 2205));
  ASSERT_NE(b, nullptr);
  // Played once, without looping, or it would never stop: 4410 bytes are 2205 frames of two bytes,
  // which at 44100 Hz is 50 ms.
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  // The deadline is far longer than the sound, so a slow machine still passes, while a driver that
  // never advances ends in a failed check and not in an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Status(b) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Status(b), 0u);
}

// One row of the table below: the fields of a wave format, the buffer size to ask for and the
// result that must come back. The name becomes the end of the test's name, so it has to be unique
// and made of letters and digits.
struct FormatCase {
  const char* name;
  WORD tag;
  int channels;
  int bits;
  DWORD rate;
  int alignDelta;  // added to the right block alignment
  // The size of the buffer, which need not be a whole number of frames.
  DWORD bytes;
  HRESULT expected;
};

// Joins the device fixture to a row of the table, so every format is tried on a device of its own.
class BufferFormats : public SoundDeviceTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BufferFormats, CreatesWhatTheMixerPlaysAndRefusesTheRest) {
  const FormatCase& c = GetParam();
  ASSERT_TRUE(StartDevice());
  WAVEFORMATEX f{};
  f.wFormatTag = c.tag;
  f.nChannels = static_cast<WORD>(c.channels);
  f.wBitsPerSample = static_cast<WORD>(c.bits);
  f.nSamplesPerSec = c.rate;
  // The right alignment is the bytes of one frame: two channels of 16 bits make 4. AlignTooLarge
  // adds 4 to that and gets 8, and AlignZero takes 1 from 1. NoChannels and Bits0 would come out
  // as 0 by themselves, so their delta gives them an alignment that is not zero as well.
  f.nBlockAlign = static_cast<WORD>(c.channels * c.bits / 8 + c.alignDelta);
  // Computed from the alignment just stored, so the two agree even in the rows where the alignment
  // is wrong.
  f.nAvgBytesPerSec = c.rate * f.nBlockAlign;
  f.cbSize = 0xFFFF;  // not read for PCM
  const DSBUFFERDESC desc = drelk_test::BufferDesc(&f, c.bytes);
  // Non-null at first, so a refusal has to be seen writing null.
  LPDIRECTSOUNDBUFFER b = reinterpret_cast<LPDIRECTSOUNDBUFFER>(1);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), c.expected);
  if (c.expected == DS_OK) {
    ASSERT_NE(b, nullptr);
    // It keeps its own copy of the format: the caller's may change.
    f.nSamplesPerSec = 1;
    DWORD rate = 0;
    EXPECT_EQ(b->GetFrequency(&rate), DS_OK);
    EXPECT_EQ(rate, c.rate);
    // The buffer came straight from CreateSoundBuffer and is not in the fixture's buffers_, so it
    // is released by hand.
    b->Release();
  } else {
    EXPECT_EQ(b, nullptr);
  }
}

// The limits are tried from both sides: rates 100 and 200000 pass while 99 and 200001 fail, and 4
// bytes pass while 3 fail. PartFrameAtTheEnd has 401 bytes, 100 frames of 4 and one byte over, and
// is accepted. A bad format and a bad size give different errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferFormats,
    ::testing::Values(FormatCase{"Mono8", 1, 1, 8, 11025, 0, 100, DS_OK},
                      FormatCase{"Stereo16", 1, 2, 16, 44100, 0, 400, DS_OK},
                      FormatCase{"LowestRate", 1, 1, 16, 100, 0, 4, DS_OK},
                      FormatCase{"HighestRate", 1, 2, 8, 200000, 0, 4, DS_OK},
                      FormatCase{"PartFrameAtTheEnd", 1, 2, 16, 22050, 0, 401, DS_OK},
                      FormatCase{"NotPcm", 2, 1, 16, 44100, 0, 400, DSERR_BADFORMAT},
                      FormatCase{"NoChannels", 1, 0, 16, 44100, 2, 400, DSERR_BADFORMAT},
                      FormatCase{"ThreeChannels", 1, 3, 16, 44100, 0, 600, DSERR_BADFORMAT},
                      FormatCase{"Bits24", 1, 1, 24, 44100, 0, 300, DSERR_BADFORMAT},
                      FormatCase{"Bits0", 1, 1, 0, 44100, 1, 300, DSERR_BADFORMAT},
                      FormatCase{"RateZero", 1, 1, 16, 0, 0, 400, DSERR_BADFORMAT},
                      FormatCase{"RateBelowRange", 1, 1, 16, 99, 0, 400, DSERR_BADFORMAT},
                      FormatCase{"RateAboveRange", 1, 1, 16, 200001, 0, 400, DSERR_BADFORMAT},
                      FormatCase{"AlignTooLarge", 1, 2, 16, 44100, 4, 400, DSERR_BADFORMAT},
                      FormatCase{"AlignZero", 1, 1, 8, 44100, -1, 400, DSERR_BADFORMAT},
                      FormatCase{"EmptyBuffer", 1, 1, 16, 44100, 0, 0, DSERR_INVALIDPARAM},
                      FormatCase{"BelowFourBytes", 1, 1, 8, 44100, 0, 3, DSERR_INVALIDPARAM}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SoundDevice, BufferDescriptionChecks) {
  ASSERT_TRUE(StartDevice());
  WAVEFORMATEX f = PcmFormat(1, 16, 44100);
  const DSBUFFERDESC desc = drelk_test::BufferDesc(&f, 100);
  LPDIRECTSOUNDBUFFER b = nullptr;
  // Takes the description by value and releases whatever was made, so the checks can follow one
  // another without piling up buffers or leaving an old pointer in b.
  const auto create = [&](DSBUFFERDESC d) {
    const HRESULT r = ds_->CreateSoundBuffer(&d, &b, nullptr);
    if (b) b->Release();
    b = nullptr;
    return r;
  };
  // Every case starts again from desc and changes one field, so a refusal can only be due to that
  // field; desc itself is accepted at the end.
  DSBUFFERDESC d = desc;
  d.dwSize = 20;
  EXPECT_EQ(create(d), DSERR_INVALIDPARAM);
  d = desc;
  d.dwSize = sizeof(DSBUFFERDESC);
  EXPECT_EQ(create(d), DS_OK);
  d = desc;
  d.lpwfxFormat = nullptr;
  EXPECT_EQ(create(d), DSERR_INVALIDPARAM);
  d = desc;
  d.dwFlags = DSBCAPS_CTRLVOLUME;  // not static
  EXPECT_EQ(create(d), DSERR_INVALIDPARAM);
  d = desc;
  // Static alone is fine, as desc shows with its other flags; together with the primary flag it is
  // refused.
  d.dwFlags = DSBCAPS_STATIC | DSBCAPS_PRIMARYBUFFER;
  EXPECT_EQ(create(d), DSERR_INVALIDPARAM);
  // The lambda can pass neither a null description nor a null result pointer, so these two go to
  // the device directly.
  EXPECT_EQ(ds_->CreateSoundBuffer(nullptr, &b, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
  dt::FailNextCall("CreateSoundBuffer");
  EXPECT_EQ(create(desc), DSERR_OUTOFMEMORY);
  // The same description works straight after the injected failure, so a failed creation leaves
  // nothing behind that blocks the next one.
  EXPECT_EQ(create(desc), DS_OK);
}

TEST_F(SoundDevice, BuffersNeedTheCooperativeLevelFirst) {
  // Creates the device directly because StartDevice also sets the cooperative level, and this test
  // needs the time before that.
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
  WAVEFORMATEX f = PcmFormat(1, 16, 44100);
  const DSBUFFERDESC desc = drelk_test::BufferDesc(&f, 100);
  LPDIRECTSOUNDBUFFER b = nullptr;
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_PRIOLEVELNEEDED);
  MakeWindow();
  EXPECT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);  // no window
  // Levels are a range from 1 up to DSSCL_WRITEPRIMARY: 0 is just below it and DSSCL_WRITEPRIMARY
  // + 1 just above.
  EXPECT_EQ(ds_->SetCooperativeLevel(window_, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds_->SetCooperativeLevel(window_, DSSCL_WRITEPRIMARY + 1), DSERR_INVALIDPARAM);
  dt::FailNextCall("SetCooperativeLevel(DirectSound)");
  // Any error will do here. What matters is the next line: a level that failed to be set does not
  // count as set, and buffers are still refused.
  EXPECT_NE(ds_->SetCooperativeLevel(window_, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(ds_->SetCooperativeLevel(window_, DSSCL_PRIORITY), DS_OK);
  ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
  buffers_.push_back(b);
}

// Silence is a different byte at each depth: 0x80 for unsigned 8-bit samples and 0 for signed
// 16-bit ones. An 8-bit buffer merely cleared to zero would play as a loud constant level and fail
// here.
TEST_F(SoundDevice, NewBuffersAreSilentAtEveryDepth) {
  ASSERT_TRUE(StartDevice());
  for (int bits : {8, 16}) {
    WAVEFORMATEX f = PcmFormat(2, bits, 44100);
    // 4000 bytes are 2000 stereo frames at 8 bits and 1000 at 16, so the 512 pulled below lie
    // within the first pass of either.
    const DSBUFFERDESC desc = drelk_test::BufferDesc(&f, 4000);
    LPDIRECTSOUNDBUFFER b = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    buffers_.push_back(b);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }
  // Both buffers are playing by now, so one pull covers their mix.
  for (std::int16_t s : dt::PullAudio(512)) ASSERT_EQ(s, 0);
}

TEST_F(SoundDevice, LockHandsOutTheRegionsAsked) {
  ASSERT_TRUE(StartDevice());
  // One byte per frame, twelve in all, so byte offsets and frames are the same number in the sums
  // below.
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 8, 8000), std::vector<std::uint8_t>(12, 0x80));
  ASSERT_NE(b, nullptr);
  LPVOID p1 = nullptr;
  LPVOID p2 = nullptr;
  DWORD n1 = 0;
  DWORD n2 = 0;
  // The region ends exactly at the buffer's end and does not wrap, so there is no second part:
  // null and zero.
  ASSERT_EQ(b->Lock(0, 12, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 12u);
  EXPECT_EQ(p2, nullptr);
  EXPECT_EQ(n2, 0u);
  auto* start = static_cast<std::uint8_t*>(p1);
  // One lock at a time.
  LPVOID q = nullptr;
  DWORD m = 0;
  EXPECT_EQ(b->Lock(0, 4, &q, &m, nullptr, nullptr, 0), DSERR_INVALIDCALL);
  // Unlock wants the address that Lock gave and no more bytes than it handed out. A refused Unlock
  // leaves the lock in place, which is why the right one still succeeds afterwards.
  EXPECT_EQ(b->Unlock(start + 1, n1, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, 13, nullptr, 0), DSERR_INVALIDPARAM);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  // The lock is gone, so a second Unlock has nothing to end.
  EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DSERR_INVALIDCALL);
  // A region past the end goes on from the start. Between locks the bytes
  // are let go (the mixer's samples stay), so each lock has its own address.
  ASSERT_EQ(b->Lock(6, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
  // Ten bytes from offset 6 would reach 16 in a buffer of 12: six lie before the end and four
  // wrap. The second region begins at the buffer's first byte, so the first one is six bytes after
  // it.
  EXPECT_EQ(p1, static_cast<std::uint8_t*>(p2) + 6);
  EXPECT_EQ(n1, 6u);
  EXPECT_EQ(n2, 4u);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // With DSBLOCK_ENTIREBUFFER the offset 5 and the size 1 are ignored, and all 12 bytes come back.
  ASSERT_EQ(b->Lock(5, 1, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 12u);
  ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  // Offset 12 is one past the last byte and already out of range; it is not taken as a wrap to the
  // start.
  for (DWORD offset : {12u, 100u}) EXPECT_EQ(b->Lock(offset, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 13, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // A size of zero is refused here, but not with DSBLOCK_ENTIREBUFFER, as the next test shows.
  EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(8, 8, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);  // needs the second region
  dt::FailNextCall("Lock(DirectSoundBuffer)");
  EXPECT_EQ(b->Lock(0, 12, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);
  EXPECT_EQ(p1, nullptr);
}

// Unlock lets the bytes go and keeps the mixer's 16-bit samples; the next
// Lock makes the bytes again from them, exactly at 8 and 16 bits. A
// trailing part of a frame, never played, comes back as silence.
TEST_F(SoundDevice, LockedBytesComeBackAfterTheyWereLetGo) {
  ASSERT_TRUE(StartDevice());
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    // 103 bytes never divide into whole stereo frames: at 16 bits there are 25 frames and 3 bytes
    // over, at 8 bits 51 frames and 1 byte over.
    std::vector<std::uint8_t> bytes(4 * 25 + 3);
    // 37 is odd, so the values modulo 256 do not repeat within 103 bytes and a byte in the wrong
    // place shows. The last three are 127, 164 and 201, none of them silence, so a tail that was
    // wrongly kept shows too.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(2, bits, 22050), bytes);
    ASSERT_NE(b, nullptr);
    LPVOID p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n, bytes.size());
    // Copied out while the lock is held, because the address is good only until Unlock.
    std::vector<std::uint8_t> back(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + n);
    ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    // Integer division drops the part frame: 103 / 4 * 4 is 100 at 16 bits, and 103 / 2 * 2 is 102
    // at 8 bits.
    const std::size_t whole = bytes.size() / (2 * bits / 8) * (2 * bits / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      EXPECT_EQ(back[i], i < whole ? bytes[i] : (bits == 8 ? 0x80 : 0x00)) << i;
  }
}

// One control of a buffer, given as pointers to its setter and getter. Pan and volume have the
// same signatures, so a single test body serves both. Both ends of the range are themselves
// allowed.
struct ControlCase {
  const char* name;
  HRESULT (IDirectSoundBuffer::*set)(LONG);
  HRESULT (IDirectSoundBuffer::*get)(LONG*);
  // The capability a buffer must be created with before this control can be used.
  DWORD flag;
  LONG lowest;
  LONG highest;
};

class BufferControls : public SoundDeviceTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(BufferControls, TakeTheirRangeAndNeedTheirFlag) {
  const ControlCase& c = GetParam();
  ASSERT_TRUE(StartDevice());
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 22050), std::vector<std::uint8_t>(100));
  // This buffer has all the controls except the one under test, so a refusal shows that each
  // control depends on its own flag.
  LPDIRECTSOUNDBUFFER bare = MakeBuffer(PcmFormat(1, 16, 22050), std::vector<std::uint8_t>(100),
                                        DSBCAPS_STATIC | (kAllControls & ~c.flag));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(bare, nullptr);
  // Not zero, so reading 0 below proves that the getter wrote it.
  LONG got = 1;
  EXPECT_EQ((b->*c.get)(&got), DS_OK);
  EXPECT_EQ(got, 0);  // a new buffer: centred, as recorded
  EXPECT_EQ((b->*c.set)(c.lowest), DS_OK);
  EXPECT_EQ((b->*c.get)(&got), DS_OK);
  EXPECT_EQ(got, c.lowest);
  EXPECT_EQ((b->*c.set)(c.highest), DS_OK);
  EXPECT_EQ((b->*c.set)(c.lowest - 1), DSERR_INVALIDPARAM);
  EXPECT_EQ((b->*c.set)(c.highest + 1), DSERR_INVALIDPARAM);
  EXPECT_EQ((b->*c.get)(&got), DS_OK);
  EXPECT_EQ(got, c.highest);  // a refused value changes nothing
  EXPECT_EQ((b->*c.get)(nullptr), DSERR_INVALIDPARAM);
  // The value is one that the other buffer accepted, so the missing flag alone is the reason;
  // reading needs the flag as much as setting does.
  EXPECT_EQ((bare->*c.set)(c.highest), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ((bare->*c.get)(&got), DSERR_CONTROLUNAVAIL);
}

// Pan runs to both sides of 0. Volume only goes down from 0, which is its highest value, so its
// upper check tries 1 and shows that a buffer cannot be made louder than recorded.
INSTANTIATE_TEST_SUITE_P(
    Ranges, BufferControls,
    ::testing::Values(ControlCase{"Pan", &IDirectSoundBuffer::SetPan, &IDirectSoundBuffer::GetPan, DSBCAPS_CTRLPAN,
                                  DSBPAN_LEFT, DSBPAN_RIGHT},
                      ControlCase{"Volume", &IDirectSoundBuffer::SetVolume, &IDirectSoundBuffer::GetVolume,
                                  DSBCAPS_CTRLVOLUME, DSBVOLUME_MIN, DSBVOLUME_MAX}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SoundDevice, FrequencyRangeAndZeroRestoresTheFormatsRate) {
  ASSERT_TRUE(StartDevice());
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(1, 16, 22050), std::vector<std::uint8_t>(100));
  ASSERT_NE(b, nullptr);
  DWORD f = 0;
  // 30000 comes last on purpose: it is the value that must still be there after the two refusals
  // below.
  for (DWORD rate : {DSBFREQUENCY_MIN, DSBFREQUENCY_MAX, 30000u}) {
    EXPECT_EQ(b->SetFrequency(rate), DS_OK);
    EXPECT_EQ(b->GetFrequency(&f), DS_OK);
    EXPECT_EQ(f, rate);
  }
  // One below the minimum is 99 and not 0, so it cannot be mistaken for DSBFREQUENCY_ORIGINAL.
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 30000u);
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  EXPECT_EQ(b->GetFrequency(&f), DS_OK);
  EXPECT_EQ(f, 22050u);
}

TEST_F(SoundDevice, PlayStopAndStatus) {
  ASSERT_TRUE(StartDevice());
  LPDIRECTSOUNDBUFFER b = MakeBuffer(PcmFormat(2, 16, 44100), std::vector<std::uint8_t>(4000));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // Playing a buffer that already plays is no error; the new flags replace the old ones, so
  // looping ends here without a Stop.
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(b), DSBSTATUS_PLAYING);
  EXPECT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(Status(b), 0u);
  // The first two arguments must be zero, and a flag other than looping is refused. The status
  // check after these three shows that none of them started the buffer.
  EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Play(0, 1, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Play(0, 0, 0x10), DSERR_INVALIDPARAM);
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(b->GetStatus(nullptr), DSERR_INVALIDPARAM);
  // Positions count bytes and must lie inside the buffer, so 4000 is the first one out of range.
  EXPECT_EQ(b->SetCurrentPosition(4000), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetCurrentPosition(3999), DS_OK);  // rounded down to its frame
  DWORD play = 0;
  EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
  // A frame is 4 bytes: 3999 / 4 is 999, and 999 * 4 is 3996.
  EXPECT_EQ(play, 3996u);
}

}  // namespace
