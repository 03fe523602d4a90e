// Drelk's test support: run a game headless in its own tests.
//
// Include it beside <drelk/drelk.h> and call drelk::testing::UseHeadlessBackend()
// before WinMain: the window, the display, the keyboard and the clock then
// live in memory, and the test sets keys, posts desktop events and reads
// the frames presented (see the routines' own notes). Recordings of a run
// and their replays: app/replay_run.h.
#pragma once

#include "app/replay_run.h"
#include "platform/test_replay.h"
#include "platform/test_support.h"
