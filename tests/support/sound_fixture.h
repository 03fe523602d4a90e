// A sound device on the headless audio driver for the platform's sound
// tests: a window to cooperate with, DirectSound at the device rate asked
// for, buffers filled from given samples, and the mix pulled in exact blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/test_support.h"

namespace drelk_test {

inline WAVEFORMATEX PcmFormat(int channels, int bits, int rate) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(channels);
  f.nSamplesPerSec = static_cast<DWORD>(rate);
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  f.wBitsPerSample = static_cast<WORD>(bits);
  return f;
}

constexpr DWORD kAllControls = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// The description of a buffer of `bytes` in the format (which must outlive it).
inline DSBUFFERDESC BufferDesc(WAVEFORMATEX* format, DWORD bytes, DWORD flags = kAllControls) {
  DSBUFFERDESC desc{};
  desc.dwSize = kDsBufferDescSize;
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = format;
  return desc;
}

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { drelk::testing::UseHeadlessBackend(); }

  // Opens the device at `rate`; false (with a test failure) when it did not.
  bool StartDevice(int rate = 44100) {
    MakeWindow();
    drelk::testing::SetAudioDeviceRate(rate);
    if (DirectSoundCreate(nullptr, &ds_, nullptr) != DS_OK || !ds_) {
      ADD_FAILURE() << "DirectSoundCreate failed";
      return false;
    }
    if (ds_->SetCooperativeLevel(window_, DSSCL_PRIORITY) != DS_OK) {
      ADD_FAILURE() << "SetCooperativeLevel failed";
      return false;
    }
    return true;
  }

  // The window the device cooperates with.
  void MakeWindow() {
    if (window_) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "sound";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "sound", "sound", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    for (LPDIRECTSOUNDBUFFER b : buffers_) b->Release();
    buffers_.clear();
    if (ds_) ds_->Release();
    ds_ = nullptr;
    EXPECT_FALSE(drelk::testing::AudioDeviceOpen()) << "the device outlived its objects";
    if (window_) DestroyWindow(window_);
    drelk::testing::UseHeadlessBackend();
  }

  // A buffer holding `bytes` in the format, released by TearDown; null with
  // a test failure when it could not be made.
  LPDIRECTSOUNDBUFFER MakeBuffer(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& bytes,
                                 DWORD flags = kAllControls) {
    WAVEFORMATEX f = format;
    const DSBUFFERDESC desc = BufferDesc(&f, static_cast<DWORD>(bytes.size()), flags);
    LPDIRECTSOUNDBUFFER b = nullptr;
    if (ds_->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK || !b) {
      ADD_FAILURE() << "CreateSoundBuffer failed";
      return nullptr;
    }
    buffers_.push_back(b);
    Fill(b, bytes);
    return b;
  }

  static void Fill(LPDIRECTSOUNDBUFFER b, const std::vector<std::uint8_t>& bytes) {
    LPVOID p1 = nullptr;
    LPVOID p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    ASSERT_EQ(b->Lock(0, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, bytes.size());
    std::memcpy(p1, bytes.data(), bytes.size());
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  }

  // Releases a buffer made by MakeBuffer before TearDown.
  void Drop(LPDIRECTSOUNDBUFFER b) {
    std::erase(buffers_, b);
    b->Release();
  }

  static DWORD Status(LPDIRECTSOUNDBUFFER b) {
    DWORD s = 0xFFFF;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  HWND window_ = nullptr;
  LPDIRECTSOUND ds_ = nullptr;
  std::vector<LPDIRECTSOUNDBUFFER> buffers_;
};

}  // namespace drelk_test
