# The X server going away under a running game: the game ends at once with
# status 1 and one line on stderr, and does not spin on the dead
# connection.
#
# Layer: tests (end to end), under a private Xvfb that the test kills.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600x24
start_game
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
finish
