// DirectDraw clippers: CreateClipper, the clip list, and attaching one to a
// surface (SetClipper, GetClipper). The clipped copy itself is Blt's
// (surface.cpp).
//
// Layer: platform, portable core. A clipper is a list of rectangles and a
// reference count; a surface holds a reference on the clipper attached to
// it and gives it back when it is released or another is attached.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ddraw/ddraw_state.h"
#include "platform/diagnostics.h"

using namespace drelk::platform;

ULONG IDirectDrawClipper::AddRef() { return ++state_->refs; }

ULONG IDirectDrawClipper::Release() {
  // The state starts with one reference, so as many Release calls as AddRef calls leave the
  // creator's reference standing, and one more frees the state and then the object.
  if (--state_->refs > 0) return state_->refs;
  delete state_;
  delete this;
  return 0;
}

HRESULT IDirectDrawClipper::SetClipList(LPRGNDATA clipList, DWORD flags) {
  if (flags) return DDERR_INVALIDPARAMS;
  if (!clipList) {
    state_->hasList = false;
    state_->list.clear();
    return DD_OK;
  }
  const RGNDATAHEADER& h = clipList->rdh;
  // The count is bounded before it sizes the vector. A count of 0 passes and gives an empty list
  // that still counts as a list, unlike the null case above.
  if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES || h.nCount > 4096)
    return DDERR_INVALIDCLIPLIST;
  // The rectangles are copied and checked in a local vector first, so a refused list leaves the
  // earlier one in force. A rectangle with equal edges is accepted.
  std::vector<RECT> list(h.nCount);
  if (h.nCount) std::memcpy(list.data(), clipList->Buffer, sizeof(RECT) * h.nCount);
  for (const RECT& r : list)
    if (r.left > r.right || r.top > r.bottom) return DDERR_INVALIDCLIPLIST;
  state_->list = std::move(list);
  state_->hasList = true;
  return DD_OK;
}

HRESULT IDirectDrawClipper::GetClipList(LPRECT, LPRGNDATA clipList, LPDWORD size) {
  if (!size) return DDERR_INVALIDPARAMS;
  if (!state_->hasList) return DDERR_NOCLIPLIST;
  // Three rectangles need 32 + 3 * 16 = 80 bytes; an empty list needs just the 32 of the header.
  const auto bytes = static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * state_->list.size());
  if (!clipList) {
    *size = bytes;
    return DD_OK;
  }
  if (*size < bytes) {
    *size = bytes;
    return DDERR_INVALIDPARAMS;
  }
  RGNDATAHEADER& h = clipList->rdh;
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = static_cast<DWORD>(state_->list.size());
  h.nRgnSize = static_cast<DWORD>(sizeof(RECT) * state_->list.size());
  h.rcBound = RECT{0, 0, 0, 0};
  for (std::size_t i = 0; i < state_->list.size(); ++i) {
    const RECT& r = state_->list[i];
    // The bounds start from the first rectangle, not from zeros: with a single rectangle at left
    // 10, the minimum against 0 would give 0. An empty list keeps the zero bounds.
    if (i == 0) h.rcBound = r;
    h.rcBound.left = std::min(h.rcBound.left, r.left);
    h.rcBound.top = std::min(h.rcBound.top, r.top);
    h.rcBound.right = std::max(h.rcBound.right, r.right);
    h.rcBound.bottom = std::max(h.rcBound.bottom, r.bottom);
  }
  if (!state_->list.empty()) std::memcpy(clipList->Buffer, state_->list.data(), h.nRgnSize);
  *size = bytes;
  return DD_OK;
}

HRESULT IDirectDraw7::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  if (flags || outer) return DDERR_INVALIDPARAMS;
  if (ShouldFail("CreateClipper")) return DDERR_OUTOFMEMORY;
  auto* object = new (std::nothrow) IDirectDrawClipper;
  auto* state = new (std::nothrow) ClipperState;
  // Either allocation may have failed alone; deleting a null pointer does nothing, so both can be
  // deleted here.
  if (!object || !state) {
    delete object;
    delete state;
    return DDERR_OUTOFMEMORY;
  }
  object->state_ = state;
  *clipper = object;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
  // The new reference is taken before the old one is given back: attaching the clipper already
  // attached, when the surface holds its last reference, would otherwise free it midway.
  if (clipper) clipper->AddRef();
  if (state_->clipper) state_->clipper->Release();
  state_->clipper = clipper;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = state_->clipper;
  if (!*clipper) return DDERR_NOCLIPPERATTACHED;
  (*clipper)->AddRef();
  return DD_OK;
}
