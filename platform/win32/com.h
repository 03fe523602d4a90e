// The COM basics that the DirectX interfaces share: GUIDs, interface ids,
// the aggregation pointer and the success tests of result codes.
//
// Layer: platform. Our own declarations; the objects behind the interfaces
// are plain C++ classes with AddRef and Release, not COM objects.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/win32/win32.h"

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using REFIID = const GUID&;
using REFGUID = const GUID&;
using LPGUID = GUID*;

// Outer objects of aggregation; no interface here accepts one.
struct IUnknown;

inline bool IsEqualGUID(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

constexpr bool FAILED(HRESULT r) { return r < 0; }
constexpr bool SUCCEEDED(HRESULT r) { return r >= 0; }
