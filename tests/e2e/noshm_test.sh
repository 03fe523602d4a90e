# The frame on an X server without shared memory (MIT-SHM), as on a remote
# display: the present that hands the server shared-memory images cannot be
# set up, and every frame goes the plain way instead. The first frame, a
# later one (F3's text) and Esc all work as on a local display.
#
# Layer: tests (end to end), under a private Xvfb with MIT-SHM turned off.
source "$(dirname "$0")/lib.sh" "$@"

readonly BG="15 15 15" YELLOW="255 255 40" WHITE="255 255 255" KHAKI="156 168 100"

printf 'shared memory is off' >"$E2E_TMP/text.txt"

start_xvfb 800x600x24 -extension MIT-SHM
xdpyinfo 2>/dev/null | grep -q 'MIT-SHM' && fail "the X server still offers MIT-SHM"
start_game
wait_window >/dev/null
wait_count -eq $((200 * 200)) 600 400 800 600 $BG 10 || fail "the background never filled the screen's corner"
screenshot start >/dev/null
expect_count "background under the menu" -eq $((800 * 540)) start 0 60 800 600 $BG
expect_count "yellow status line" -gt 30 start 30 15 800 28 $YELLOW
expect_count "white menu lines" -gt 60 start 30 30 800 58 $WHITE

press F3
wait_count -gt 20 30 60 800 81 $KHAKI 10 || fail "no khaki text appeared after F3"

press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
# Nothing on stderr but the machine's missing sound device.
others=$(grep -v '^drelk: no sound device' "$E2E_TMP/game.err")
[ -z "$others" ] || fail "stderr: $others"
finish
