// The display device on the headless backend: the depth it settles on, the
// surface placement policies, the two restore paths and the bounded
// restore-and-lock, releasing twice and with a sprite count outside the
// table, clearing a surface with padded rows, and presenting while inactive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/support/shell_fixture.h"

namespace {

using shell_test::JournalLinesStartingWith;
using shell_test::ShellDisplayTest;
using shell_test::Watchdog;
namespace dt = drelk::testing;

// GetSurfaceDesc needs dwSize set beforehand, and the zeroing leaves the other fields at 0 if the
// call fails. EXPECT is used because an ASSERT cannot return from a function that gives back a
// value. The surface is dereferenced unchecked, so callers must know it is non-null.
DDSURFACEDESC2 DescOf(LPDIRECTDRAWSURFACE7 surface) {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  EXPECT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
  return desc;
}

// ---- Depth ------------------------------------------------------------------

struct DepthCase {
  // Passed to StartDisplay as it stands, valid depth or not.
  int requested;
  std::uint16_t settled;
  // A palette index at 8 bits, a pixel value at 16 and 32.
  std::uint32_t colorKey;
};

class SettledDepth : public ShellDisplayTest, public ::testing::WithParamInterface<DepthCase> {};

// The settled depth has to agree in four places: the ColorDepth global, the backend's display
// mode, the canvas's pixel format and the colour key. An unsupported request is corrected
// silently, so no message box may appear.
TEST_P(SettledDepth, ModeKeyAndSurfacesFollowTheSettledDepth) {
  const DepthCase& c = GetParam();
  ASSERT_TRUE(StartDisplay(c.requested));
  EXPECT_EQ(ColorDepth, c.settled);
  EXPECT_EQ(ColorKey, c.colorKey);
  EXPECT_EQ(dt::DisplayDepth(), c.settled);
  EXPECT_EQ(DescOf(Canvas).ddpfPixelFormat.dwRGBBitCount, c.settled);
  EXPECT_EQ(DescOf(PrimarySurface).dwWidth, 800u);
  EXPECT_EQ(DescOf(PrimarySurface).dwHeight, 600u);
  EXPECT_TRUE(dt::MessageBoxesShown().empty());
}

// Only 8, 16 and 32 are kept; any other request settles on 16 with its key 0xF81F (red 31, green
// 0, blue 31 in 5-6-5). 0x10020 has 0x20, that is 32, in its low 16 bits, so narrowing the request
// before comparing it would settle on 32 and fail the case.
INSTANTIATE_TEST_SUITE_P(Requests, SettledDepth,
                         ::testing::Values(DepthCase{8, 8, 254}, DepthCase{16, 16, 0xF81F},
                                           DepthCase{32, 32, 0xFF00FF}, DepthCase{24, 16, 0xF81F},
                                           DepthCase{15, 16, 0xF81F}, DepthCase{0, 16, 0xF81F},
                                           DepthCase{-32, 16, 0xF81F}, DepthCase{0x10020, 16, 0xF81F}),
                         [](const auto& p) { return "Bits" + drelk_test::SignedName(p.param.requested); });

TEST_F(ShellDisplayTest, StartUpMakesTheWholeChainAndThePlainSurfaces) {
  ASSERT_TRUE(StartDisplay(32));
  ASSERT_NE(DirectDraw, nullptr);
  ASSERT_NE(PrimarySurface, nullptr);
  ASSERT_NE(FlipBuffer, nullptr);
  ASSERT_NE(Canvas, nullptr);
  ASSERT_NE(ColorProbe, nullptr);
  // A palette belongs to 8-bit modes, so at 32 bits the pointer stays null.
  EXPECT_EQ(Palette, nullptr);
  // Only the back buffer bit is compared, as the flip buffer may carry other capability bits as
  // well.
  EXPECT_EQ(DescOf(FlipBuffer).ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, DDSCAPS_BACKBUFFER);
  EXPECT_EQ(DescOf(Canvas).dwWidth, 800u);
  EXPECT_EQ(DescOf(Canvas).dwHeight, 600u);
  EXPECT_EQ(DescOf(ColorProbe).dwWidth, 16u);
  EXPECT_EQ(DescOf(ColorProbe).dwHeight, 16u);
  // Policy 3 with room to spare: everything in video memory.
  EXPECT_TRUE(dt::SurfaceIsInVideoMemory(Canvas));
  EXPECT_TRUE(dt::SurfaceIsInVideoMemory(ColorProbe));
}

// ---- Placement policies -----------------------------------------------------

enum class Place { None, Video, System };

// One policy value, whether video memory is full, and where a new surface must land; None means
// that creation returns null.
struct PolicyCase {
  std::int32_t policy;
  bool videoFull;
  Place expected;
};

class Placement : public ShellDisplayTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(Placement, SpriteAndCanvasSurfacesFollowThePolicy) {
  const PolicyCase& c = GetParam();
  ASSERT_TRUE(StartDisplay(16));
  // The budget becomes exactly what is in use now, so the next surface finds no room in video
  // memory. This has to follow StartDisplay, whose own surfaces need their space first.
  if (c.videoFull) dt::SetVideoMemoryBudget(dt::VideoMemoryInUse());
  // Set after start-up, so the policy under test governs only the two surfaces made below, not the
  // display's own.
  SurfaceMemory = c.policy;
  struct Maker {
    const char* name;
    // Both creation functions share this signature, so one loop can hold them to the same
    // expectations.
    LPDIRECTDRAWSURFACE7 (*make)(int, int);
    bool canvasCaps;
  };
  for (const Maker& m : {Maker{"sprite", CreateSpriteSurface, false}, Maker{"canvas", CreateCanvasSurface, true}}) {
    SCOPED_TRACE(m.name);
    LPDIRECTDRAWSURFACE7 surface = m.make(37, 21);
    // A refused surface has nothing to describe or release, so the loop goes on to the other
    // maker.
    if (c.expected == Place::None) {
      EXPECT_EQ(surface, nullptr);
      continue;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(dt::SurfaceIsInVideoMemory(surface), c.expected == Place::Video);
    const DDSURFACEDESC2 desc = DescOf(surface);
    // The odd size 37 x 21 shows that the requested dimensions are reported as given and not
    // rounded up.
    EXPECT_EQ(desc.dwWidth, 37u);
    EXPECT_EQ(desc.dwHeight, 21u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 16u);  // the display's format
    // The 3D device capability is what tells the two makers apart: canvas surfaces must have it,
    // sprite surfaces must not.
    EXPECT_EQ((desc.ddsCaps.dwCaps & DDSCAPS_3DDEVICE) != 0, m.canvasCaps);
    surface->Release();
  }
}

// Policy 1 uses system memory whether or not video memory is full. Policy 2 insists on video
// memory and gives nothing when it is full. Policy 3 tries video memory and falls back to system
// memory. Values outside 1 to 3 make nothing, even with room to spare.
INSTANTIATE_TEST_SUITE_P(
    Policies, Placement,
    ::testing::Values(PolicyCase{1, false, Place::System}, PolicyCase{1, true, Place::System},
                      PolicyCase{2, false, Place::Video}, PolicyCase{2, true, Place::None},
                      PolicyCase{3, false, Place::Video}, PolicyCase{3, true, Place::System},
                      PolicyCase{0, false, Place::None}, PolicyCase{4, false, Place::None},
                      PolicyCase{-1, false, Place::None}),
    [](const auto& p) {
      // Test names may hold only letters, digits and underscores, so the sign is spelled out: -1
      // becomes PolicyMinus1.
      const std::int32_t n = p.param.policy;
      return "Policy" + (n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n)) +
             (p.param.videoFull ? "VideoFull" : "");
    });

TEST_F(ShellDisplayTest, SurfacesNeedTheDevice) {
  // Before the display starts and after it is released nothing is made.
  EXPECT_EQ(CreateSpriteSurface(8, 8), nullptr);
  ASSERT_TRUE(StartDisplay(32));
  ReleaseDirectDraw();
  EXPECT_EQ(CreateSpriteSurface(8, 8), nullptr);
  EXPECT_EQ(CreateCanvasSurface(8, 8), nullptr);
}

// ---- Restoring lost surfaces ------------------------------------------------

TEST_F(ShellDisplayTest, PrimaryLostRestoresOnlyThePrimaryChain) {
  ASSERT_TRUE(StartDisplay(32));
  // Two surfaces are lost but only one belongs to the primary's chain, so the checks below can
  // tell a restore of that chain from a restore of everything.
  dt::LoseSurface(PrimarySurface);
  dt::LoseSurface(ColorProbe);
  ASSERT_NE(PrimarySurface->IsLost(), DD_OK);
  EXPECT_TRUE(RestoreSurfaces());
  EXPECT_EQ(PrimarySurface->IsLost(), DD_OK);
  EXPECT_EQ(FlipBuffer->IsLost(), DD_OK);
  EXPECT_EQ(Canvas->IsLost(), DD_OK);
  // The colour probe is LockSurface's to restore.
  EXPECT_NE(ColorProbe->IsLost(), DD_OK);
}

// Once the primary is found lost, the canvas is checked too. This differs from the case where the
// canvas alone is lost, which RestoreSurfaces leaves as it is.
TEST_F(ShellDisplayTest, PrimaryAndCanvasLostAreBothRestored) {
  ASSERT_TRUE(StartDisplay(32));
  dt::LoseSurface(PrimarySurface);
  dt::LoseSurface(Canvas);
  EXPECT_TRUE(RestoreSurfaces());
  EXPECT_EQ(PrimarySurface->IsLost(), DD_OK);
  EXPECT_EQ(Canvas->IsLost(), DD_OK);
}

TEST_F(ShellDisplayTest, CanvasLostAloneWaitsForTheNextLock) {
  ASSERT_TRUE(StartDisplay(32));
  dt::LoseSurface(Canvas);
  // The result is true although the canvas is still lost, so a caller cannot read it as "every
  // surface is usable".
  EXPECT_TRUE(RestoreSurfaces());
  EXPECT_NE(Canvas->IsLost(), DD_OK);  // the primary was fine, so the canvas was not looked at
  void* pixels = LockSurface(Canvas);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(Canvas->IsLost(), DD_OK);
  UnlockSurface(Canvas);
  // Unlocked again: the surface takes a new lock.
  ASSERT_NE(LockSurface(Canvas), nullptr);
  UnlockSurface(Canvas);
}

// The lock's description is the surface's, taken by the lock that gave the
// pixels: after a lost canvas's restore and retry too.
TEST_F(ShellDisplayTest, TheLockDescribesTheSurfaceItLocked) {
  ASSERT_TRUE(StartDisplay(32));
  // The first pass locks a healthy canvas, the second one that must be restored and locked again.
  for (const bool lost : {false, true}) {
    if (lost) dt::LoseSurface(Canvas);
    DDSURFACEDESC2 desc;
    // Filled with junk rather than zeros, so LockSurface has to set dwSize itself, and a field it
    // leaves unwritten shows up in the byte comparison below.
    std::memset(&desc, 0xCD, sizeof desc);
    void* pixels = LockSurface(Canvas, desc);
    ASSERT_NE(pixels, nullptr);
    DDSURFACEDESC2 held;
    std::memset(&held, 0, sizeof held);
    held.dwSize = sizeof held;
    // Read while the lock is still held, because the comparison covers lpSurface, which must be
    // the address the lock gave.
    ASSERT_EQ(Canvas->GetSurfaceDesc(&held), DD_OK);
    EXPECT_EQ(desc.lpSurface, pixels);
    EXPECT_EQ(std::memcmp(&desc, &held, sizeof desc), 0) << (lost ? "after a restore" : "at once");
    UnlockSurface(Canvas);
  }
  DDSURFACEDESC2 desc;
  EXPECT_EQ(LockSurface(nullptr, desc), nullptr);
}

// The result reports whether there is a primary to work on: false before start-up, true with
// nothing lost, false again after release.
TEST_F(ShellDisplayTest, RestoreSurfacesIsFalseOnlyWithoutAPrimary) {
  EXPECT_FALSE(RestoreSurfaces());
  ASSERT_TRUE(StartDisplay(32));
  EXPECT_TRUE(RestoreSurfaces());
  ReleaseDirectDraw();
  EXPECT_FALSE(RestoreSurfaces());
}

TEST_F(ShellDisplayTest, LockOnASurfaceThatStaysLostGivesUp) {
  ASSERT_TRUE(StartDisplay(32));
  // Minimised: the display is held elsewhere and nothing in video memory
  // can come back.
  dt::PostMinimise();
  // The posted message takes effect only when it is pumped; AppActive is checked next to be sure
  // that it did.
  EXPECT_FALSE(PumpMessage());
  ASSERT_EQ(AppActive, 0);
  {
    // The inner scope limits the watchdog to the two lock calls, which must return null instead of
    // retrying for as long as the surface stays lost.
    const Watchdog watchdog("LockSurface on a lost surface");
    EXPECT_EQ(LockSurface(Canvas), nullptr);
    EXPECT_EQ(LockSurface(ColorProbe), nullptr);
  }

  // Back: the same lock restores the surface and succeeds.
  dt::PostRestore();
  EXPECT_FALSE(PumpMessage());
  ASSERT_EQ(AppActive, 1);
  ASSERT_NE(LockSurface(Canvas), nullptr);
  UnlockSurface(Canvas);
}

struct RestoreFaultCase {
  // How many Restore calls in a row are made to fail.
  int failingRestores;
  bool locks;
};

class LockRetries : public ShellDisplayTest, public ::testing::WithParamInterface<RestoreFaultCase> {};

TEST_P(LockRetries, RestoresAndRetriesAFewTimesThenGivesUp) {
  ASSERT_TRUE(StartDisplay(32));
  // The probe is lost before the lock so that LockSurface has to go through Restore, where the
  // faults are waiting.
  dt::LoseSurface(ColorProbe);
  dt::FailNextCall("Restore", GetParam().failingRestores);
  void* pixels = nullptr;
  {
    const Watchdog watchdog("LockSurface on a lost surface");
    pixels = LockSurface(ColorProbe);
  }
  EXPECT_EQ(pixels != nullptr, GetParam().locks);
  // A successful lock is given back so that the probe is not left locked at the end of the test.
  if (pixels) UnlockSurface(ColorProbe);
}

// Two failed restores still end in a lock, so at least three attempts are made. A million failures
// stand for a surface that does not come back, and there the retries must stop with null.
INSTANTIATE_TEST_SUITE_P(Faults, LockRetries,
                         ::testing::Values(RestoreFaultCase{0, true}, RestoreFaultCase{1, true},
                                           RestoreFaultCase{2, true}, RestoreFaultCase{1000000, false}),
                         [](const auto& p) { return "FailingRestores" + std::to_string(p.param.failingRestores); });

TEST_F(ShellDisplayTest, LockFailuresOtherThanLossGiveNull) {
  ASSERT_TRUE(StartDisplay(32));
  // The fault hits the next Lock and is not a lost surface, so LockSurface must return null at
  // once. A second try would get past it and give pixels.
  dt::FailNextCall("Lock");
  EXPECT_EQ(LockSurface(Canvas), nullptr);
  // Already locked: refused, and not retried into a restore.
  ASSERT_NE(LockSurface(Canvas), nullptr);
  EXPECT_EQ(LockSurface(Canvas), nullptr);
  UnlockSurface(Canvas);
  EXPECT_EQ(LockSurface(nullptr), nullptr);
}

// ---- Release ------------------------------------------------------------------

TEST_F(ShellDisplayTest, ReleaseTwiceDoesNothingTheSecondTime) {
  ASSERT_TRUE(StartDisplay(32));
  // Switched on after start-up, so that only what the release does is counted.
  dt::EnableJournal(true);
  ReleaseDirectDraw();
  const auto first = JournalLinesStartingWith({"Release"});
  // The flip buffer has no line of its own: it is attached to the primary and goes with it, though
  // its global must still become null.
  EXPECT_EQ(first.size(), 4u);  // primary, canvas, probe, DirectDraw
  EXPECT_EQ(DirectDraw, nullptr);
  EXPECT_EQ(PrimarySurface, nullptr);
  EXPECT_EQ(FlipBuffer, nullptr);
  EXPECT_EQ(Canvas, nullptr);
  EXPECT_EQ(ColorProbe, nullptr);
  EXPECT_EQ(dt::VideoMemoryInUse(), 0u);
  EXPECT_EQ(dt::DisplayDepth(), 0);  // the desktop has its mode back

  ReleaseDirectDraw();
  // The journal was not cleared in between, so an equal list means that the second call released
  // nothing more.
  EXPECT_EQ(JournalLinesStartingWith({"Release"}), first);

  // And the display can be started again afterwards.
  EXPECT_TRUE(InitDirectDraw(MainWindow, 32));
}

struct CountCase {
  // Written to SpriteCount just before the release, whatever the table really holds.
  std::int32_t spriteCount;
  bool tableReleased;
};

class SpriteCountOutside : public ShellDisplayTest, public ::testing::WithParamInterface<CountCase> {};

// Surfaces sit in the first and last slots only, and their different sizes identify them in the
// journal. Finding both shows that the whole table was walked.
TEST_P(SpriteCountOutside, ReleaseStaysInsideTheTable) {
  ASSERT_TRUE(StartDisplay(32));
  LPDIRECTDRAWSURFACE7 first = CreateSpriteSurface(2, 2);
  LPDIRECTDRAWSURFACE7 last = CreateSpriteSurface(3, 3);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  SpriteSurfaces[0] = first;
  SpriteSurfaces[kSpriteSlots - 1] = last;
  SpriteCount = GetParam().spriteCount;
  dt::EnableJournal(true);
  ReleaseDirectDraw();  // must not read past the 400 entries (ASan would see it)
  // The release leaves the count alone, even one that is out of range.
  EXPECT_EQ(SpriteCount, GetParam().spriteCount);
  const auto sprites = JournalLinesStartingWith({"Release surface 2x2", "Release surface 3x3"});
  if (GetParam().tableReleased) {
    EXPECT_EQ(sprites, (std::vector<std::string>{"Release surface 2x2 video", "Release surface 3x3 video"}));
    EXPECT_EQ(SpriteSurfaces[0], nullptr);
    EXPECT_EQ(SpriteSurfaces[kSpriteSlots - 1], nullptr);
  } else {
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(SpriteSurfaces[0], first);
    // The table was not walked, so these references still belong to the test, which has to drop
    // them itself.
    first->Release();
    last->Release();
  }
}

// A count at or above the table size is treated as a full table. Zero and negative counts release
// nothing, even though slots are occupied.
INSTANTIATE_TEST_SUITE_P(Counts, SpriteCountOutside,
                         ::testing::Values(CountCase{kSpriteSlots, true}, CountCase{kSpriteSlots + 1, true},
                                           CountCase{100000, true}, CountCase{INT32_MAX, true},
                                           CountCase{0, false}, CountCase{-5, false},
                                           CountCase{INT32_MIN, false}),
                         [](const auto& p) { return "Count" + drelk_test::SignedName(p.param.spriteCount); });

TEST_F(ShellDisplayTest, ReleaseSkipsEmptyTableEntries) {
  ASSERT_TRUE(StartDisplay(32));
  SpriteSurfaces[1] = CreateSpriteSurface(4, 4);
  // Slot 0 being null must not end the walk, or the surface in slot 1 would be left behind.
  SpriteCount = 3;  // entries 0 and 2 are null
  dt::EnableJournal(true);
  ReleaseDirectDraw();
  EXPECT_EQ(JournalLinesStartingWith({"Release surface 4x4"}), (std::vector<std::string>{"Release surface 4x4 video"}));
  EXPECT_EQ(SpriteSurfaces[1], nullptr);
}

// ---- ClearSurface ---------------------------------------------------------------

struct ClearCase {
  int depth;
  int width;
  int height;
};

class ClearPadded : public ShellDisplayTest, public ::testing::WithParamInterface<ClearCase> {};

// The surface is filled with a non-zero byte, padding included, then cleared and read back. The
// test locks it directly, so the result does not depend on LockSurface.
TEST_P(ClearPadded, EveryByteOfEveryRowIsZero) {
  const ClearCase& c = GetParam();
  ASSERT_TRUE(StartDisplay(c.depth));
  LPDIRECTDRAWSURFACE7 surface = CreateSpriteSurface(c.width, c.height);
  ASSERT_NE(surface, nullptr);

  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // Pitch times height covers the padding after each row as well as the pixels.
  const std::size_t bytes = static_cast<std::size_t>(desc.lPitch) * desc.dwHeight;
  // A row of 13 pixels at 8 bits needs 13 bytes, and one of 801 pixels at 16 bits needs 1602. The
  // pitch must be larger, or there would be no padding to clear.
  EXPECT_GT(desc.lPitch, c.width * c.depth / 8) << "no padding: the case proves nothing";
  std::memset(desc.lpSurface, 0xAB, bytes);
  surface->Unlock(nullptr);

  EXPECT_TRUE(ClearSurface(surface));

  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  const auto* p = static_cast<const std::uint8_t*>(desc.lpSurface);
  std::size_t nonZero = 0;
  // Counting first gives one failure message instead of one for each byte.
  for (std::size_t i = 0; i < bytes; ++i) nonZero += p[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  surface->Unlock(nullptr);
  surface->Release();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ClearPadded,
                         ::testing::Values(ClearCase{8, 13, 5}, ClearCase{8, 1, 3}, ClearCase{16, 3, 4},
                                           ClearCase{16, 801, 2}),
                         [](const auto& p) {
                           return "Bits" + std::to_string(p.param.depth) + "Width" + std::to_string(p.param.width) +
                                  "Rows" + std::to_string(p.param.height);
                         });

TEST_F(ShellDisplayTest, ClearSurfaceNeitherRestoresNorWaits) {
  ASSERT_TRUE(StartDisplay(32));
  // Lost: false, and still lost afterwards.
  dt::LoseSurface(ColorProbe);
  // LockSurface would restore the probe here; ClearSurface reports failure and leaves that to its
  // caller.
  EXPECT_FALSE(ClearSurface(ColorProbe));
  EXPECT_NE(ColorProbe->IsLost(), DD_OK);
  // Locked by someone else: false, and their lock stands.
  ASSERT_NE(LockSurface(Canvas), nullptr);
  EXPECT_FALSE(ClearSurface(Canvas));
  UnlockSurface(Canvas);
  // The same call succeeds once the lock is gone, so the lock was what made it fail.
  EXPECT_TRUE(ClearSurface(Canvas));
  EXPECT_FALSE(ClearSurface(nullptr));
}

// ---- Colour key -----------------------------------------------------------------

TEST_F(ShellDisplayTest, ColorKeyIsSetAsTheSourceKeyOfTheDepth) {
  ASSERT_TRUE(StartDisplay(16));
  LPDIRECTDRAWSURFACE7 sprite = CreateSpriteSurface(4, 4);
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(SetSurfaceColorKey(sprite));
  DDCOLORKEY key{};
  ASSERT_EQ(sprite->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  EXPECT_EQ(key.dwColorSpaceLowValue, 0xF81Fu);
  EXPECT_EQ(key.dwColorSpaceHighValue, 0xF81Fu);
  sprite->Release();
  EXPECT_FALSE(SetSurfaceColorKey(nullptr));
}

// ---- PresentCanvas ----------------------------------------------------------------

TEST_F(ShellDisplayTest, PresentCopiesTheCanvasOnlyWhileActive) {
  ASSERT_TRUE(StartDisplay(32));
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  // The three colour bytes differ, so a swapped channel would show in the presented frame.
  fx.dwFillColor = 0x00123456;
  ASSERT_EQ(Canvas->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);

  const int before = dt::FramesPresented();
  // The flag is set directly, with no minimise message, so the surfaces stay usable and only the
  // flag can hold the frame back.
  AppActive = 0;
  PresentCanvas();
  EXPECT_EQ(dt::FramesPresented(), before);

  AppActive = 1;
  PresentCanvas();
  EXPECT_EQ(dt::FramesPresented(), before + 1);
  const dt::FrameRecord frame = dt::LastFrame();
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  ASSERT_EQ(frame.bitsPerPixel, 32);
  // The four corners catch a copy that is shifted, scaled or cut short at an edge.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 0}, std::pair{0, 599}, std::pair{799, 599}}) {
    std::uint32_t v = 0;
    // Rows are pitch bytes apart and pixels 4 bytes, so (799, 0) starts at byte 3196.
    std::memcpy(&v, frame.pixels.data() + static_cast<std::size_t>(y) * frame.pitch + x * 4u, 4);
    // The top byte of a 32-bit pixel carries no colour, so it is masked off.
    EXPECT_EQ(v & 0xFFFFFF, 0x123456u) << x << "," << y;
  }
}

TEST_F(ShellDisplayTest, PresentAfterReleaseDoesNothing) {
  ASSERT_TRUE(StartDisplay(32));
  ReleaseDirectDraw();
  const int before = dt::FramesPresented();
  PresentCanvas();
  EXPECT_EQ(dt::FramesPresented(), before);
}

}  // namespace
