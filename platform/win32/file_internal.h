// What the file calls share with the mapping calls.
//
// Layer: platform, portable core (internal).
#pragma once

#include "platform/win32/win32.h"

namespace drelk::platform {

// The descriptor of an open file handle; -1 for anything else.
int FileDescriptorOf(HANDLE handle);
// Closes a mapping handle; false when the handle is not a mapping.
bool CloseMappingHandle(HANDLE handle);

}  // namespace drelk::platform
