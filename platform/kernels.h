// Where the processor kernels are chosen: the x86-64 forms (string stores,
// SSE2, AVX2 and AVX-512 code, the wider ones behind a run-time check) where
// the compiler targets x86-64, the portable loops beside them everywhere else,
// the WebAssembly build among them. Defining DRELK_PORTABLE_KERNELS takes the
// portable loops on x86-64 as well.
//
// Layer: platform, portable core (internal). Every kernel written for a
// processor keeps its portable twin, which the tests compare it with.
#pragma once

#if defined(__x86_64__) && !defined(DRELK_PORTABLE_KERNELS)
#define DRELK_X86_KERNELS 1
#else
#define DRELK_X86_KERNELS 0
#endif
