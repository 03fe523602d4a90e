# The X server going away under a running game: the game ends at once with
# status 1 and one line on stderr, and does not spin on the dead
# connection. A recording being made is in place at its path, cut off where
# the server went: it replays in step to there (status 2), and nothing is
# left beside it.
#
# Layer: tests (end to end), under a private Xvfb that the test kills.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600x24
DRELK_RECORD="$E2E_TMP/gone.drr" start_game
wait_window >/dev/null
wait_colour 790 590 15 15 15 10 || fail "the background never appeared"

kill -KILL "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null
E2E_XVFB_PID=
wait_game 10
[ "$E2E_STATUS" = 1 ] || fail "exit status $E2E_STATUS, expected 1 (124: still running)"
expected="drelk: the X server of display $E2E_DISPLAY went away; ending"
# One line about it, the last one (the sound device may have spoken at
# start), and nothing from Xlib.
[ "$(tail -n 1 "$E2E_TMP/game.err")" = "$expected" ] || fail "stderr does not end with \"$expected\""
[ "$(grep -ciE 'X server|X connection|XIO' "$E2E_TMP/game.err")" = 1 ] || fail "more than one line about the X server"

[ -s "$E2E_TMP/gone.drr" ] || fail "the recording is not at its path"
ls "$E2E_TMP"/gone.drr.*.part >/dev/null 2>&1 && fail "a part file was left beside the recording"
start_xvfb 800x600x24
DRELK_REPLAY="$E2E_TMP/gone.drr" start_game
wait_game 30
[ "$E2E_STATUS" = 2 ] || fail "replay of the cut-off recording: exit status $E2E_STATUS, expected 2: $(cat "$E2E_TMP/game.err")"
grep -qE "the recording stops at frame [1-9][0-9]*, where the recorded run was cut off" "$E2E_TMP/game.err" ||
  fail "replay of the cut-off recording: $(cat "$E2E_TMP/game.err")"
finish
