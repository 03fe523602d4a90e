// DRELK_API: marks the routines, globals and classes a game may call or use,
// the names the public headers (<drelk/drelk.h>, <drelk/test_support.h>)
// declare. The library is built with hidden visibility, so everything else,
// the platform's internals and the calls between the library's own files,
// stays inside it: those calls go straight to their targets, and no program
// can put its own definitions in their place.
//
// Layer: platform. The shared library exports the marked names; a static one
// (built with DRELK_STATIC, which its CMake target and its .pc file hand on to
// a game) marks nothing, so a game that links it into a shared object of its
// own exports none of Drelk's names.
#pragma once

#if defined(DRELK_STATIC)
#define DRELK_API
#else
#define DRELK_API __attribute__((visibility("default")))
#endif
