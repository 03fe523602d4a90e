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

// The public headers are C++20. A game states the standard it builds with
// (-std=c++20 or later; CMake's drelk::drelk asks for at least C++20 and
// keeps a later one), and an older one stops here with the reason.
#if __cplusplus < 202002L
#error "Drelk needs C++20 or later: build the game with -std=c++20 (or a later standard)"
#endif

#if defined(DRELK_STATIC)
#define DRELK_API
#else
#define DRELK_API __attribute__((visibility("default")))
#endif
