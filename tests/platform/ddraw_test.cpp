// The DirectDraw surface semantics the display and drawing code rely on, on
// the headless backend: fills and copies refused whole outside a surface,
// lock and device context excluding each other, copies with and without the
// source key, scaled copies, copies within one surface, the pitch, and loss
// while minimised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/test_support.h"
#include "platform/win32/win32.h"
#include "tests/support/test_window.h"

namespace {

namespace dt = drelk::testing;

// Drives DirectDraw surfaces of the headless backend through fills, copies, locks, clipping and
// loss, and compares result codes and pixels with values worked out in the tests. The fixture
// opens a 64 by 48 fullscreen display at a chosen depth; its helpers carry pixels in and out
// through Lock as 32-bit values, so the same expectations can serve several depths. Start has to
// come before a surface is made, and Stop has to come between two Starts. Surfaces made by the
// helpers belong to the fixture, so a test that releases one itself also takes it off the list.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The fixture for the surface tests. It leaves Start to the test body, because the depth differs
// from test to test, while the clean-up runs from TearDown even when an ASSERT ends the test
// early.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override { dt::UseHeadlessBackend(); }
  void TearDown() override { Stop(); }

  // Releases what the test made and resets the platform, for the next Start.
  void Stop() {
    // Surfaces go before the device that made them. The device pointer is null when Start has not
    // run or when a test has already released the device itself, hence the check below.
    for (LPDIRECTDRAWSURFACE7 s : made_) s->Release();
    made_.clear();
    if (dd_) dd_->Release();
    dd_ = nullptr;
    dt::UseHeadlessBackend();
  }

  // Sets up window, device, exclusive level and display mode, in that order: the level needs the
  // window, and the mode change needs the exclusive level. A second call without Stop would
  // overwrite dd_ and lose the reference to the first device. A failed ASSERT returns from Start
  // alone, not from the test that called it.
  void Start(int bitsPerPixel) {
    window_ = drelk_test::MakeWindow("ddraw test", PlainProc, 64, 48);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<LPVOID*>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(64, 48, static_cast<DWORD>(bitsPerPixel), 0, 0), DD_OK);
    // Read and Write take their bytes per pixel from this value, so it has to match the mode just
    // set.
    bpp_ = bitsPerPixel;
  }

  // Makes an offscreen surface and keeps it for Stop to release. No pixel format is given, so the
  // surface takes the depth of the display mode. System memory is the default; the tests of loss
  // ask for video memory, since a system surface stays usable when the window is minimised. On
  // failure the test is marked as failed and null is returned.
  LPDIRECTDRAWSURFACE7 Make(int width, int height, DWORD memory = DDSCAPS_SYSTEMMEMORY) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    LPDIRECTDRAWSURFACE7 s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &s, nullptr), DD_OK);
    if (s) made_.push_back(s);
    return s;
  }

  // Makes the primary with one back buffer. Width and height are not passed, because the primary
  // has the size of the display mode, 64 by 48. The back buffer goes with the primary, so the
  // primary alone is put on the list.
  LPDIRECTDRAWSURFACE7 MakePrimary() {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE7 s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&desc, &s, nullptr), DD_OK);
    if (s) made_.push_back(s);
    return s;
  }

  // Every pixel of the surface as 32-bit values, row by row.
  std::vector<std::uint32_t> Read(LPDIRECTDRAWSURFACE7 s) {
    // The structure is cleared and its size filled in before the call, as DirectDraw checks dwSize
    // to know which structure it was given.
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    std::vector<std::uint32_t> out;
    if (s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) {
      // ADD_FAILURE with a return stands here in place of an ASSERT, which works only in functions
      // returning void. The caller gets an empty vector.
      ADD_FAILURE() << "lock refused";
      return out;
    }
    const int bytes = bpp_ / 8;
    for (DWORD y = 0; y < desc.dwHeight; ++y)
      for (DWORD x = 0; x < desc.dwWidth; ++x) {
        std::uint32_t v = 0;
        // Rows are stepped by lPitch, not by width times bytes, because a row may end in padding:
        // 13 pixels of 8 bits take 16 bytes. The value starts at zero and the pixel fills its low
        // bytes, so a 16-bit 0xF81F reads as 0x0000F81F.
        std::memcpy(&v, static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, bytes);
        out.push_back(v);
      }
    s->Unlock(nullptr);
    return out;
  }

  // The reverse of Read: stores one value per pixel, row by row, keeping the low bytes that fit
  // the depth. At 8 bits 0x1234 is stored as 0x34, so callers mask their values first if they
  // compare them later.
  void Write(LPDIRECTDRAWSURFACE7 s, const std::vector<std::uint32_t>& values) {
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = bpp_ / 8;
    // The loop below indexes values by the size of the surface without checking again, so the two
    // counts must agree here.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(desc.dwWidth) * desc.dwHeight);
    for (DWORD y = 0; y < desc.dwHeight; ++y)
      for (DWORD x = 0; x < desc.dwWidth; ++x)
        std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                    &values[y * desc.dwWidth + x], bytes);
    s->Unlock(nullptr);
  }

  // Fills a rectangle, or the whole surface when rect is null. The result is handed back unchecked
  // so that a test can expect a refusal. The colour is a raw pixel value in the surface's own
  // format, not an RGB triple to be converted.
  static HRESULT Fill(LPDIRECTDRAWSURFACE7 s, RECT* rect, std::uint32_t colour) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = colour;
    return s->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }

  HWND window_ = nullptr;
  // One reference, released by Stop. A test that releases the device early sets this to null, or
  // Stop would release it twice.
  LPDIRECTDRAW7 dd_ = nullptr;
  int bpp_ = 32;
  // One reference to each surface listed. A surface released by the test itself must leave this
  // list first or straight after, before Stop runs.
  std::vector<LPDIRECTDRAWSURFACE7> made_;
};

// ---- Colour fill --------------------------------------------------------------

struct FillCase {
  // The name becomes part of the test's name, so it holds letters and digits without spaces.
  const char* name;
  // Right and bottom lie just outside the rectangle: on the 10 by 8 surface {9, 7, 10, 8} is the
  // single last pixel, and {10, 3, 11, 4} is already beyond the edge.
  RECT rect;
  bool accepted;
};

class FillRect : public Surfaces, public ::testing::WithParamInterface<FillCase> {};

// Checks both sides of the rule with one body: a refused fill must leave the surface as it was,
// without drawing the part that would have fitted, and an accepted one must change its own pixels
// and no others.
TEST_P(FillRect, AcceptedInsideRefusedWholeOtherwise) {
  const FillCase& c = GetParam();
  Start(32);
  const int w = 10, h = 8;
  LPDIRECTDRAWSURFACE7 s = Make(w, h);
  const std::vector<std::uint32_t> before(w * h, 0x111111);
  // The background is written through the lock and not with a fill, so the operation under test
  // does not prepare its own reference.
  Write(s, before);
  // A copy, because Blt takes a pointer to a RECT that is not const and the parameter is const.
  RECT r = c.rect;
  const HRESULT result = Fill(s, &r, 0xABCDEF);
  const std::vector<std::uint32_t> after = Read(s);
  if (!c.accepted) {
    EXPECT_EQ(result, DDERR_INVALIDRECT);
    EXPECT_EQ(after, before);
    return;
  }
  EXPECT_EQ(result, DD_OK);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      EXPECT_EQ(after[y * w + x], inside ? 0xABCDEFu : 0x111111u) << x << "," << y;
    }
}

// Most refused cases cross one edge by one pixel, such as right 11 on a width of 10. In
// RightEdgeWrapped the left edge is INT32_MAX and the right one INT32_MIN: their difference wraps
// to 1 in 32 bits, so a check that looked at the width alone would take it for a one-pixel fill.
INSTANTIATE_TEST_SUITE_P(Rects, FillRect,
                         ::testing::Values(FillCase{"Whole", {0, 0, 10, 8}, true},
                                           FillCase{"OnePixelCorner", {9, 7, 10, 8}, true},
                                           FillCase{"Inner", {2, 3, 5, 4}, true},
                                           FillCase{"EmptyWidth", {3, 3, 3, 6}, false},
                                           FillCase{"EmptyHeight", {3, 3, 6, 3}, false},
                                           FillCase{"Inverted", {6, 3, 3, 6}, false},
                                           FillCase{"LeftOutside", {-1, 0, 4, 4}, false},
                                           FillCase{"TopOutside", {0, -1, 4, 4}, false},
                                           FillCase{"RightOutside", {5, 0, 11, 4}, false},
                                           FillCase{"BottomOutside", {0, 5, 4, 9}, false},
                                           FillCase{"FarOutside", {100, 100, 101, 101}, false},
                                           // One pixel, or one pixel in one direction only.
                                           FillCase{"OnePixelInside", {4, 5, 5, 6}, true},
                                           FillCase{"OneWideTwoTall", {4, 5, 5, 7}, true},
                                           FillCase{"TwoWideOneTall", {4, 5, 6, 6}, true},
                                           FillCase{"OnePixelLeftOfIt", {-1, 3, 0, 4}, false},
                                           FillCase{"OnePixelAboveIt", {3, -1, 4, 0}, false},
                                           FillCase{"OnePixelRightOfIt", {10, 3, 11, 4}, false},
                                           FillCase{"OnePixelBelowIt", {3, 8, 4, 9}, false},
                                           FillCase{"RightEdgeWrapped", {INT32_MAX, 3, INT32_MIN, 4}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The fill value is cut to the depth: 0x12345678 is stored as 0x78 at 8 bits, as 0x5678 at 16 and
// whole at 32.
TEST_F(Surfaces, NullRectFillsTheWholeSurfaceAndTheValueIsTheDepthsWidth) {
  for (int bpp : {8, 16, 32}) {
    SCOPED_TRACE(bpp);
    // The previous depth's surface and device are released before the next Start. On the first
    // round there is nothing to release and Stop merely resets the backend.
    Stop();
    Start(bpp);
    LPDIRECTDRAWSURFACE7 s = Make(5, 3);
    ASSERT_EQ(Fill(s, nullptr, 0x12345678), DD_OK);
    // 32 bits is handled apart because shifting a 32-bit 1 by 32 places is undefined in C++.
    const std::uint32_t mask = bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
    for (std::uint32_t v : Read(s)) EXPECT_EQ(v, 0x12345678u & mask);
  }
}

// ---- Pitch --------------------------------------------------------------------

TEST_F(Surfaces, PitchIsTheRowRoundedUpToFourBytes) {
  struct Case {
    int bpp, width, pitch;
  };
  // The pitch is width times bytes, rounded up to a multiple of 4: 13 pixels of 8 bits are 13
  // bytes and give 16, and 3 pixels of 16 bits are 6 bytes and give 8. At 32 bits the row is a
  // multiple already, so 3 pixels give 12.
  for (const Case& c : {Case{8, 1, 4}, Case{8, 4, 4}, Case{8, 13, 16}, Case{16, 3, 8}, Case{16, 4, 8},
                        Case{32, 3, 12}}) {
    SCOPED_TRACE(::testing::Message() << c.bpp << " bits, width " << c.width);
    Stop();
    Start(c.bpp);
    LPDIRECTDRAWSURFACE7 s = Make(c.width, 2);
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.lPitch, c.pitch);
    EXPECT_EQ(desc.dwHeight, 2u);
    EXPECT_NE(desc.lpSurface, nullptr);
    s->Unlock(nullptr);
  }
}

// ---- Lock and device context ----------------------------------------------------

TEST_F(Surfaces, LockAndDeviceContextExcludeEachOther) {
  Start(32);
  LPDIRECTDRAWSURFACE7 s = Make(8, 8);
  LPDIRECTDRAWSURFACE7 other = Make(8, 8);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;

  // First half: the context is lent out. Every other way to the pixels tried here answers busy,
  // even a copy that merely reads this surface as its source. The wait flags must not make these
  // calls wait, because the context is given back further down on this same thread.
  HDC dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  HDC second = nullptr;
  EXPECT_EQ(s->GetDC(&second), DDERR_SURFACEBUSY);
  EXPECT_EQ(Fill(s, nullptr, 1), DDERR_SURFACEBUSY);
  EXPECT_EQ(other->BltFast(0, 0, s, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);

  // Second half: the same surface locked. It was freed by ReleaseDC just before, so this lock also
  // shows that the refused calls left nothing held.
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);
  // The variable still held the handle released above, so null here shows that a refused GetDC
  // clears its output.
  EXPECT_EQ(dc, nullptr);
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(Fill(s, nullptr, 1), DDERR_SURFACEBUSY);
  EXPECT_EQ(s->BltFast(0, 0, other, nullptr, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  // The refused second Lock did not count, so one Unlock was enough and another finds nothing
  // locked.
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);

  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
}

// A one-pixel fill answers as any other fill through every change of the
// surface's state (lent out, locked, lost, restored, minimised, the device
// gone), draws only when it answers DD_OK, and is journalled while the
// journal is on.
TEST_F(Surfaces, AOnePixelFillFollowsEveryChangeOfTheSurfacesState) {
  Start(32);
  // Video memory, because the minimise step further down would not make a system memory surface
  // lost.
  LPDIRECTDRAWSURFACE7 s = Make(8, 8, DDSCAPS_VIDEOMEMORY);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  HDC dc = nullptr;
  std::uint32_t colour = 0x100;
  // Fills (3, 2) with a new colour; an accepted fill shows it at once. The
  // refused ones are checked once the pixels can be read again.
  auto step = [&](const char* what, HRESULT expected) {
    SCOPED_TRACE(what);
    RECT one{3, 2, 4, 3};
    // The colour moves on even when the fill is refused. A refused fill that drew anyway would
    // therefore leave the new colour, while the surface should still show the one before it,
    // colour - 1.
    ++colour;
    EXPECT_EQ(Fill(s, &one, colour), expected);
    if (expected == DD_OK) {
      // Pixel (3, 2) in rows of 8 is index 2 * 8 + 3 = 19.
      EXPECT_EQ(Read(s)[2 * 8 + 3], colour);
    }
  };
  step("fresh", DD_OK);
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  step("context out", DDERR_SURFACEBUSY);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  step("context back", DD_OK);
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  step("locked", DDERR_SURFACEBUSY);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  // The accepted fills so far used 0x101 and 0x103, the refused ones 0x102 and 0x104. The surface
  // must show 0x103.
  EXPECT_EQ(Read(s)[2 * 8 + 3], colour - 1);  // the fills while busy drew nothing
  step("unlocked", DD_OK);
  dt::LoseSurface(s);
  step("lost", DDERR_SURFACELOST);
  // Read needs a lock, which a lost surface refuses, so the check waits for Restore. The pixel
  // expected is the one drawn before the loss.
  ASSERT_EQ(s->Restore(), DD_OK);
  EXPECT_EQ(Read(s)[2 * 8 + 3], colour - 1);
  step("restored", DD_OK);
  MSG msg;
  dt::PostMinimise();
  // The posted minimise has to be taken off the queue before the fill is tried; the same holds for
  // the restore below.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  step("minimised", DDERR_SURFACELOST);
  dt::PostRestore();
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Getting the display back does not revive the surface by itself; without this call the next
  // fill would still be refused as lost.
  ASSERT_EQ(s->Restore(), DD_OK);
  EXPECT_EQ(Read(s)[2 * 8 + 3], colour - 1);
  step("shown again", DD_OK);
  dt::EnableJournal(true);
  dt::ClearJournal();
  // This accepted step also locks and unlocks the surface to read it back. The journal is expected
  // to hold one entry all the same, so the lock leaves none.
  step("journalled", DD_OK);
  const std::vector<std::string> journal = dt::Journal();
  dt::EnableJournal(false);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_NE(journal[0].find("Blt fill (3,2)-(4,3)"), std::string::npos) << journal[0];
  // The device goes before its surface here. The pointer is cleared so that Stop does not release
  // it again, while the surface stays on the list and is still released there.
  dd_->Release();
  dd_ = nullptr;
  step("device gone", DDERR_SURFACELOST);
}

// The primary surface's one-pixel fill is shown, as every fill of it is.
TEST_F(Surfaces, AOnePixelFillOfThePrimaryIsShown) {
  Start(32);
  LPDIRECTDRAWSURFACE7 primary = MakePrimary();
  // Counted from here, after the primary exists, so the test depends on the increase and not on
  // the counter's starting value.
  const int frames = dt::FramesPresented();
  RECT one{1, 1, 2, 2};
  EXPECT_EQ(Fill(primary, &one, 0xFF), DD_OK);
  EXPECT_EQ(dt::FramesPresented(), frames + 1);
}

// The loss is forced on the surface alone, with the display still held, so Restore can succeed at
// once. Lock, GetDC and a fill must all report the loss, and a successful Lock at the end shows
// that the refusals left nothing held.
TEST_F(Surfaces, LostSurfaceRefusesLockAndDeviceContextUntilRestored) {
  Start(32);
  LPDIRECTDRAWSURFACE7 s = Make(8, 8, DDSCAPS_VIDEOMEMORY);
  dt::LoseSurface(s);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  HDC dc = nullptr;
  EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACELOST);
  EXPECT_EQ(Fill(s, nullptr, 1), DDERR_SURFACELOST);
  ASSERT_EQ(s->Restore(), DD_OK);
  EXPECT_EQ(s->IsLost(), DD_OK);
  ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  s->Unlock(nullptr);
}

TEST_F(Surfaces, MinimisingLosesVideoSurfacesUntilTheDisplayIsBack) {
  Start(32);
  LPDIRECTDRAWSURFACE7 video = Make(8, 8, DDSCAPS_VIDEOMEMORY);
  // The control: it stays usable while the video surface and the primary are lost.
  LPDIRECTDRAWSURFACE7 system = Make(8, 8, DDSCAPS_SYSTEMMEMORY);
  LPDIRECTDRAWSURFACE7 primary = MakePrimary();
  dt::PostMinimise();
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_ACTIVATE);
  // The high word of wParam in WM_ACTIVATE is nonzero while the window is minimised, and zero
  // again once it is shown.
  EXPECT_NE(HIWORD(msg.wParam), 0);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  EXPECT_NE(video->Restore(), DD_OK);  // the display is held elsewhere

  dt::PostRestore();
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_ACTIVATE);
  EXPECT_EQ(HIWORD(msg.wParam), 0);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);  // until restored
  EXPECT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(primary->Restore(), DD_OK);
  EXPECT_EQ(video->IsLost(), DD_OK);
}

TEST_F(Surfaces, VideoMemoryIsABudget) {
  Start(32);
  // Leaves room for exactly one surface of 8 by 8 pixels at 4 bytes, 256 bytes, on top of what is
  // already in use.
  dt::SetVideoMemoryBudget(dt::VideoMemoryInUse() + 8 * 8 * 4);
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  desc.dwWidth = 8;
  desc.dwHeight = 8;
  LPDIRECTDRAWSURFACE7 first = nullptr, second = nullptr;
  // Created directly and not through Make, because Make would record the refusal expected for the
  // second surface as a failure.
  ASSERT_EQ(dd_->CreateSurface(&desc, &first, nullptr), DD_OK);
  made_.push_back(first);
  EXPECT_EQ(dd_->CreateSurface(&desc, &second, nullptr), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(second, nullptr);
  // Released memory is free again.
  first->Release();
  // The surface was released by hand just above, so it must leave the list before Stop runs.
  made_.clear();
  ASSERT_EQ(dd_->CreateSurface(&desc, &second, nullptr), DD_OK);
  made_.push_back(second);
}

// ---- Copies ---------------------------------------------------------------------

constexpr std::uint32_t kKey = 0xFF00FF;
// The destination's background. It differs from the key and from the source colours, so an
// untouched pixel can be told from a copied one.
constexpr std::uint32_t kDest = 0x0D0D0D;

TEST_F(Surfaces, BltFastCopiesWithAndWithoutTheSourceKey) {
  Start(32);
  LPDIRECTDRAWSURFACE7 source = Make(4, 2);
  LPDIRECTDRAWSURFACE7 dest = Make(6, 3);
  Write(source, {kKey, 0xA, kKey, 0xB,  //
                 0xC, kKey, 0xD, kKey});
  // The low and high ends are equal, so the key is one colour and not a range.
  DDCOLORKEY key{kKey, kKey};
  // The key belongs to the source surface and stays set for both rounds; the flag of each copy
  // decides whether it is used. Without it the key-coloured pixels are copied like others.
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

  struct Case {
    DWORD flags;
    std::vector<std::uint32_t> expected;
  };
  const std::uint32_t D = kDest;
  for (const Case& c : {Case{DDBLTFAST_WAIT | DDBLTFAST_NOCOLORKEY,
                             {D, D, D, D, D, D,  //
                              D, kKey, 0xA, kKey, 0xB, D,  //
                              D, 0xC, kKey, 0xD, kKey, D}},
                        Case{DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY,
                             {D, D, D, D, D, D,  //
                              D, D, 0xA, D, 0xB, D,  //
                              D, 0xC, D, 0xD, D, D}}}) {
    SCOPED_TRACE(c.flags);
    // Painted again on each round, or the second case would find the first one's pixels under its
    // gaps.
    ASSERT_EQ(Fill(dest, nullptr, kDest), DD_OK);
    // At (1, 1) the 4 by 2 source covers columns 1 to 4 of rows 1 and 2, which leaves a border on
    // three sides and the top row to show any stray write.
    EXPECT_EQ(dest->BltFast(1, 1, source, nullptr, c.flags), DD_OK);
    EXPECT_EQ(Read(dest), c.expected);
  }
}

TEST_F(Surfaces, BltFastTakesPartOfTheSourceAndRefusesWhatDoesNotFit) {
  Start(32);
  LPDIRECTDRAWSURFACE7 source = Make(4, 2);
  LPDIRECTDRAWSURFACE7 dest = Make(3, 2);
  Write(source, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(Fill(dest, nullptr, 0), DD_OK);
  // The middle two columns of both rows: 2, 3 and 6, 7. Placed at x = 1 they end exactly at the
  // right edge of the 3-wide destination, so this is the largest shift that fits.
  RECT part{1, 0, 3, 2};
  EXPECT_EQ(dest->BltFast(1, 0, source, &part, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(Read(dest), (std::vector<std::uint32_t>{0, 2, 3, 0, 6, 7}));

  const std::vector<std::uint32_t> before = Read(dest);
  EXPECT_EQ(dest->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);  // 4 wide onto 3
  EXPECT_EQ(dest->BltFast(2, 0, source, &part, DDBLTFAST_WAIT), DDERR_INVALIDRECT);  // reaches x = 4
  RECT outside{3, 0, 5, 2};
  EXPECT_EQ(dest->BltFast(0, 0, source, &outside, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  RECT empty{1, 1, 1, 2};
  EXPECT_EQ(dest->BltFast(0, 0, source, &empty, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  // Compared once after all four refusals: none of them may have drawn the part that would have
  // fitted.
  EXPECT_EQ(Read(dest), before);
}

TEST_F(Surfaces, ScaledBltStretchesAndShrinksNearestPixel) {
  Start(32);
  LPDIRECTDRAWSURFACE7 small = Make(2, 2);
  LPDIRECTDRAWSURFACE7 big = Make(4, 4);
  Write(small, {1, 2, 3, 4});
  // Both rectangles are null, so the whole source goes onto the whole destination and the scale
  // comes from the two sizes, here 2 each way.
  EXPECT_EQ(big->Blt(nullptr, small, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Read(big), (std::vector<std::uint32_t>{1, 1, 2, 2,  //
                                                   1, 1, 2, 2,  //
                                                   3, 3, 4, 4,  //
                                                   3, 3, 4, 4}));
  Write(big, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  EXPECT_EQ(small->Blt(nullptr, big, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const std::vector<std::uint32_t> shrunk = Read(small);
  // Each destination pixel is one of the four source pixels it covers.
  const std::vector<std::vector<std::uint32_t>> covered = {{1, 2, 5, 6}, {3, 4, 7, 8}, {9, 10, 13, 14}, {11, 12, 15, 16}};
  // The test accepts any of the four, as it does not fix which one is nearest. It does rule out
  // blending: the mean of 1, 2, 5 and 6 is 3.5, which rounds to none of them.
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(std::find(covered[i].begin(), covered[i].end(), shrunk[i]), covered[i].end()) << i;

  // Into a part of the destination, keyed; outside either surface is refused.
  DDCOLORKEY key{4, 4};
  ASSERT_EQ(small->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  Write(small, {1, 2, 3, 4});
  ASSERT_EQ(Fill(big, nullptr, 9), DD_OK);
  // Four columns by two rows, so the source is doubled across and kept as it is down. Its last
  // pixel, 4, is the key, which leaves the two 9s at the end of row 2.
  RECT wide{0, 1, 4, 3};
  EXPECT_EQ(big->Blt(&wide, small, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
  EXPECT_EQ(Read(big), (std::vector<std::uint32_t>{9, 9, 9, 9,  //
                                                   1, 1, 2, 2,  //
                                                   3, 3, 9, 9,  //
                                                   9, 9, 9, 9}));
  RECT beyond{0, 2, 4, 5};
  EXPECT_EQ(big->Blt(&beyond, small, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  RECT sourceBeyond{0, 0, 3, 2};
  EXPECT_EQ(big->Blt(nullptr, small, &sourceBeyond, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
}

// A clip list: a header and its rectangles.
struct ClipList {
  // The rectangles follow the header directly, as in RGNDATA, so the address of the whole
  // structure can be passed as one. Header and rectangles take 32 bytes each, 64 in all.
  RGNDATAHEADER rdh;
  RECT rects[2];
};

// Builds a list whose header says two rectangles in 32 bytes. The bounding rectangle is left at
// zero, which lets a test see that the clipper works it out itself.
ClipList TwoRects(RECT a, RECT b) { return ClipList{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 32, {}}, {a, b}}; }

TEST_F(Surfaces, ClipListsAreKeptAndMalformedOnesRefused) {
  Start(32);
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  DWORD size = 0;
  EXPECT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DDERR_NOCLIPLIST);
  ClipList bad = TwoRects({0, 0, 4, 4}, {5, 0, 4, 4});  // the second one inverted
  EXPECT_EQ(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&bad), 0), DDERR_INVALIDCLIPLIST);
  // Both rectangles are good now, so in the next two calls the header is the one thing wrong:
  // first its type, then, with the type put back, its size.
  bad = TwoRects({0, 0, 4, 4}, {4, 0, 8, 4});
  bad.rdh.iType = 2;
  EXPECT_EQ(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&bad), 0), DDERR_INVALIDCLIPLIST);
  bad.rdh.iType = RDH_RECTANGLES;
  bad.rdh.dwSize = 0;
  EXPECT_EQ(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&bad), 0), DDERR_INVALIDCLIPLIST);
  // None of the refused lists was kept, not even in part.
  EXPECT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DDERR_NOCLIPLIST);

  ClipList list = TwoRects({0, 0, 4, 8}, {10, 1, 16, 8});
  ASSERT_EQ(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&list), 0), DD_OK);
  // With no buffer the call answers just the number of bytes needed, which the later call passes
  // in with its buffer.
  ASSERT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DD_OK);
  EXPECT_EQ(size, sizeof(ClipList));
  ClipList back{};
  // Less than the 64 bytes needed, so the call must refuse and not copy a shortened list.
  DWORD small = 40;
  EXPECT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<LPRGNDATA>(&back), &small), DDERR_INVALIDPARAMS);
  ASSERT_EQ(clipper->GetClipList(nullptr, reinterpret_cast<LPRGNDATA>(&back), &size), DD_OK);
  EXPECT_EQ(back.rdh.nCount, 2u);
  EXPECT_EQ(back.rects[1].left, 10);
  // The bounds span both rectangles, 0 to 16 across and from 0 down, although the list was handed
  // in with empty bounds.
  EXPECT_EQ(back.rdh.rcBound.right, 16);
  EXPECT_EQ(back.rdh.rcBound.top, 0);
  ASSERT_EQ(clipper->SetClipList(nullptr, 0), DD_OK);
  EXPECT_EQ(clipper->GetClipList(nullptr, nullptr, &size), DDERR_NOCLIPLIST);
  // No surface holds this clipper, so the test's own reference is the last one.
  EXPECT_EQ(clipper->Release(), 0u);
}

// Blt's copies onto a surface with a clipper are cut to its list at the
// uncut scale; fills and BltFast keep their refusals; detached, the old
// refusal is back.
TEST_F(Surfaces, AClipperCutsBltCopiesToItsListAtTheUncutScale) {
  Start(32);
  LPDIRECTDRAWSURFACE7 source = Make(5, 3);
  LPDIRECTDRAWSURFACE7 uncut = Make(16, 9);
  LPDIRECTDRAWSURFACE7 dest = Make(16, 8);
  std::vector<std::uint32_t> pattern(15);
  // The values 100 to 114 differ from each other and from the background 7 used below, so a wrong
  // or missing source pixel shows.
  for (std::uint32_t i = 0; i < 15; ++i) pattern[i] = 100 + i;
  Write(source, pattern);
  // 5 x 3 onto 16 x 9: an uneven stretch both ways.
  ASSERT_EQ(uncut->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // The uncut stretch serves as the reference for the clipped one, so the test does not need to
  // know how the scaling rounds.
  const std::vector<std::uint32_t> reference = Read(uncut);

  LPDIRECTDRAWCLIPPER clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  // The second rectangle runs to x = 20 on a surface 16 wide. A list may reach past the surface,
  // and the copy must then stop at the surface's edge too.
  ClipList list = TwoRects({0, 0, 4, 8}, {10, 1, 20, 8});
  ASSERT_EQ(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(&list), 0), DD_OK);
  ASSERT_EQ(dest->SetClipper(clipper), DD_OK);
  // The count left is the surface's own reference. The test keeps using the pointer without owning
  // it, which holds until the clipper is detached.
  EXPECT_EQ(clipper->Release(), 1u);  // the surface holds it
  LPDIRECTDRAWCLIPPER attached = nullptr;
  ASSERT_EQ(dest->GetClipper(&attached), DD_OK);
  EXPECT_EQ(attached, clipper);
  // GetClipper adds a reference for the caller, and it is given back here.
  attached->Release();

  ASSERT_EQ(Fill(dest, nullptr, 7), DD_OK);
  // Still 16 by 9, the size of the uncut copy, so the scale is the same, but moved 3 left and 2
  // up. Destination pixel (0, 0) must show reference pixel (3, 2), at index 2 * 16 + 3 = 35.
  // Scaling the source to the visible part instead would give other pixels.
  RECT shifted{-3, -2, 13, 7};
  ASSERT_EQ(dest->Blt(&shifted, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  const std::vector<std::uint32_t> got = Read(dest);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // The first rectangle covers all 8 rows of columns 0 to 3, the second starts at column 10
      // and row 1. The columns between stay at 7, as does the top row from column 4 on.
      const bool listed = (x < 4) || (x >= 10 && y >= 1);
      const bool inside = x < 13 && y < 7;
      const std::uint32_t expected = listed && inside ? reference[(y + 2) * 16 + (x + 3)] : 7u;
      EXPECT_EQ(got[y * 16 + x], expected) << x << "," << y;
    }

  // Wholly clipped away: nothing drawn, and no refusal.
  RECT away{4, 0, 10, 1};
  // Columns 4 to 9 of row 0 fall in the gap between the two rectangles.
  EXPECT_EQ(dest->Blt(&away, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Read(dest), got);
  // An empty or inverted destination, and a source outside its surface, are still refused.
  RECT inverted{5, 5, 2, 6};
  EXPECT_EQ(dest->Blt(&inverted, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  RECT sourceBeyond{0, 0, 6, 3};
  // The clipper cuts the destination side alone. A source reaching x = 6 on a width of 5 is
  // refused even though its destination would be clipped.
  EXPECT_EQ(dest->Blt(&shifted, source, &sourceBeyond, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  // Fills and BltFast do not clip.
  RECT fillBeyond{-1, 0, 2, 2};
  EXPECT_EQ(Fill(dest, &fillBeyond, 1), DDERR_INVALIDRECT);
  // Five columns from x = 14 end at 19, past the width of 16.
  EXPECT_EQ(dest->BltFast(14, 0, source, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  EXPECT_EQ(Read(dest), got);

  // The surface gives up its reference here, the last one to the clipper, so the pointer is not
  // used after this.
  ASSERT_EQ(dest->SetClipper(nullptr), DD_OK);
  EXPECT_EQ(dest->GetClipper(&attached), DDERR_NOCLIPPERATTACHED);
  EXPECT_EQ(dest->Blt(&shifted, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
}

TEST_F(Surfaces, CopyOntoThePrimaryPresentsAFrame) {
  Start(16);
  LPDIRECTDRAWSURFACE7 primary = MakePrimary();
  LPDIRECTDRAWSURFACE7 canvas = Make(64, 48);
  ASSERT_EQ(Fill(canvas, nullptr, 0xF81F), DD_OK);
  const int before = dt::FramesPresented();
  // The canvas has the size and depth of the display, so the copy needs no scaling and covers the
  // whole screen.
  ASSERT_EQ(primary->BltFast(0, 0, canvas, nullptr, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(dt::FramesPresented(), before + 1);
  const dt::FrameRecord frame = dt::LastFrame();
  EXPECT_EQ(frame.width, 64);
  EXPECT_EQ(frame.height, 48);
  EXPECT_EQ(frame.bitsPerPixel, 16);
  ASSERT_GE(frame.pixels.size(), 2u);
  // The frame's pixels are bytes with the low one first: 0x1F, then 0xF8, which join to 0xF81F.
  EXPECT_EQ(frame.pixels[0] | frame.pixels[1] << 8, 0xF81F);
  // A copy onto another surface is no frame.
  LPDIRECTDRAWSURFACE7 other = Make(64, 48);
  ASSERT_EQ(other->BltFast(0, 0, canvas, nullptr, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(dt::FramesPresented(), before + 1);
}

TEST_F(Surfaces, ReleasingThePrimaryTakesItsBackBuffer) {
  Start(32);
  const std::size_t before = dt::VideoMemoryInUse();
  LPDIRECTDRAWSURFACE7 primary = MakePrimary();
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  LPDIRECTDRAWSURFACE7 back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  ASSERT_NE(back, nullptr);
  // The primary and its back buffer are each 64 * 48 * 4 = 12288 bytes, so the use grows by 24576.
  EXPECT_EQ(dt::VideoMemoryInUse(), before + 2u * 64 * 48 * 4);
  // The list is emptied first because the test releases the primary itself, to read the memory in
  // use before Stop runs.
  made_.clear();
  primary->Release();
  EXPECT_EQ(dt::VideoMemoryInUse(), before);
}

}  // namespace

// ---- Keyed copies against a pixel-by-pixel model -----------------------------

class KeyedCopy : public Surfaces, public ::testing::WithParamInterface<int> {};

// Compares keyed copies with a simple loop that works on the values in memory, for every width
// from 1 to 70 and every layout. Trying each width gives every length of remainder after whole
// chunks, which is where a copy working on many pixels at once handles the row's end differently.
TEST_P(KeyedCopy, EveryWidthEveryKeyLayoutAndACopyOntoItself) {
  const int depth = GetParam();
  Start(depth);
  const std::uint32_t mask = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  // At 8 bits the key becomes 0x1F. It is odd at every depth, which the colours below rely on.
  const std::uint32_t key = 0xF81Fu & mask;
  // Key layouts: none, all, runs of 40 (whole vector chunks of key and of
  // colour), every third pixel (mixed chunks).
  const auto layouts = {+[](int) { return false; }, +[](int) { return true; }, +[](int i) { return (i / 40) % 2 == 1; },
                        +[](int i) { return i % 3 == 0; }};
  // Wider than 64, so rows have full chunks as well as a remainder.
  const int kWidth = 70;
  const int kHeight = 3;
  LPDIRECTDRAWSURFACE7 source = Make(kWidth, kHeight);
  LPDIRECTDRAWSURFACE7 dest = Make(kWidth, kHeight);
  DDCOLORKEY k{key, key};
  ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &k), DD_OK);
  // The destination needs the key too, because the last copy of each round uses it as its own
  // source.
  ASSERT_EQ(dest->SetColorKey(DDCKEY_SRCBLT, &k), DD_OK);
  int layoutIndex = 0;
  for (auto keyed : layouts) {
    std::vector<std::uint32_t> in(kWidth * kHeight), under(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      // The layout is asked for column plus row, so its pattern moves by one pixel from row to
      // row. Clearing the lowest bit keeps the other pixels even, so none of them can equal the
      // odd key by chance.
      in[i] = keyed(i % kWidth + i / kWidth) ? key : ((0x1234u + 77u * i) & mask & ~1u);
      under[i] = (0x0101u * (i + 5)) & mask;
    }
    Write(source, in);
    for (int width = 1; width <= kWidth; ++width) {
      SCOPED_TRACE("layout " + std::to_string(layoutIndex) + " width " + std::to_string(width));
      // Written afresh for each width, or pixels from the narrower copy before would hide ones
      // that this copy missed.
      Write(dest, under);
      RECT part{0, 0, width, kHeight};
      ASSERT_EQ(dest->BltFast(0, 0, source, &part, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
      // Starts as the old destination, so the columns from width onward are checked as well: a
      // copy that wrote past its width would fail.
      std::vector<std::uint32_t> want = under;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x)
          if (in[y * kWidth + x] != key) want[y * kWidth + x] = in[y * kWidth + x];
      ASSERT_EQ(Read(dest), want);
    }
    // Onto itself, three pixels to the right: what is read is the surface
    // as it was before the copy.
    Write(dest, in);
    // Columns 0 to 66 land on 3 to 69, so source and destination overlap in nearly the whole row.
    // A plain left-to-right copy would read pixels it had already replaced.
    RECT left{0, 0, kWidth - 3, kHeight};
    ASSERT_EQ(dest->BltFast(3, 0, dest, &left, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    std::vector<std::uint32_t> want = in;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x + 3 < kWidth; ++x)
        if (in[y * kWidth + x] != key) want[y * kWidth + x + 3] = in[y * kWidth + x];
    EXPECT_EQ(Read(dest), want) << "layout " << layoutIndex;
    ++layoutIndex;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, KeyedCopy, ::testing::Values(8, 16, 32),
                         [](const auto& p) { return std::to_string(p.param) + "Bits"; });

// ---- Copies within one surface ---------------------------------------------------

// An overlapping copy reads the surface as it was before the copy: opaque at
// every shift of up to a few pixels (BltFast, and Blt of the same size; rows
// of the whole width are one run), and stretched onto itself, doubled across
// or down, opaque and keyed.
class SelfCopy : public Surfaces, public ::testing::WithParamInterface<int> {};

// Compares copies within one surface with a model that reads from a separate, unchanged vector.
// That vector stands for the surface before the copy, so a copy that read its own output would
// differ from it.
TEST_P(SelfCopy, ReadsTheSurfaceAsItWasBeforeTheCopy) {
  const int depth = GetParam();
  Start(depth);
  // 12 wide: whole rows are a multiple of 4 bytes at every depth, so the
  // pitch holds no padding and a copy of whole rows is one run.
  constexpr int W = 12, H = 8;
  LPDIRECTDRAWSURFACE7 s = Make(W, H);
  const std::uint32_t mask = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  const std::uint32_t key = 0x5Au & mask;
  std::vector<std::uint32_t> base(W * H);
  for (int i = 0; i < W * H; ++i) {
    base[i] = (0x9E3779B1u * static_cast<std::uint32_t>(i + 1)) & mask;
    // A colour that happens to equal the key is changed, so after the next loop the key stands at
    // every fifth pixel and nowhere else.
    if (base[i] == key) base[i] ^= 1;
  }
  for (int i = 0; i < W * H; i += 5) base[i] = key;
  DDCOLORKEY k{key, key};
  ASSERT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &k), DD_OK);

  // Both signs are needed: a shift down or right calls for reading from the far end, a shift up or
  // left from the near end. The range also includes 0,0, a copy exactly onto itself.
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -4; dx <= 4; ++dx)
      for (const bool fast : {true, false}) {
        SCOPED_TRACE("shift " + std::to_string(dx) + "," + std::to_string(dy) + (fast ? " BltFast" : " Blt"));
        Write(s, base);
        // The source is cut so that the shifted rectangle just fits. For a shift of 2,-1 it is {0,
        // 1, 10, 8} and the destination {2, 0, 12, 7}; for -4,0 it is {4, 0, 12, 8} and {0, 0, 8,
        // 8}.
        RECT from{std::max(0, -dx), std::max(0, -dy), W - std::max(0, dx), H - std::max(0, dy)};
        RECT to{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy};
        ASSERT_EQ(fast ? s->BltFast(static_cast<DWORD>(to.left), static_cast<DWORD>(to.top), s, &from, DDBLTFAST_WAIT)
                       : s->Blt(&to, s, &from, DDBLT_WAIT, nullptr),
                  DD_OK);
        // Neither call asks for the key, so key-coloured pixels are copied like the rest although
        // the surface has a key set.
        std::vector<std::uint32_t> want = base;
        for (int y = from.top; y < from.bottom; ++y)
          for (int x = from.left; x < from.right; ++x) want[(y + dy) * W + x + dx] = base[y * W + x];
        ASSERT_EQ(Read(s), want);
      }

  struct Doubling {
    const char* name;
    RECT from;
    // Used as divisors to find the source pixel: across, column 5 shows source column 5 / 2 = 2,
    // and down, row 5 shows source row 2.
    int columnsPer, rowsPer;  // each source pixel covers this many
  };
  for (const Doubling& d : {Doubling{"across", {0, 0, W / 2, H}, 2, 1}, Doubling{"down", {0, 0, W, H / 2}, 1, 2}})
    for (const bool keyed : {false, true}) {
      SCOPED_TRACE(std::string("doubled ") + d.name + (keyed ? " keyed" : ""));
      // Restored before each stretch, because the one before has overwritten the part that serves
      // as the source.
      Write(s, base);
      RECT whole{0, 0, W, H};
      RECT from = d.from;
      ASSERT_EQ(s->Blt(&whole, s, &from, DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0), nullptr), DD_OK);
      std::vector<std::uint32_t> want = base;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const std::uint32_t v = base[(y / d.rowsPer) * W + x / d.columnsPer];
          // With the key on, a key-coloured source pixel leaves the old pixel at its destination,
          // which is what want already holds from base.
          if (!keyed || v != key) want[y * W + x] = v;
        }
      ASSERT_EQ(Read(s), want);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, SelfCopy, ::testing::Values(8, 16, 32),
                         [](const auto& p) { return std::to_string(p.param) + "Bits"; });
