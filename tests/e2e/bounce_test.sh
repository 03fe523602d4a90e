# The bat-and-ball example in a real window: its pictures on the screen,
# the bat on the arrow keys and on the mouse, a serve with Space, F12's
# screenshot, and Esc.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend. The
# game runs in the scratch folder with a copy of the files the build wrote
# beside it (bounce/), as a user runs it from the build's folder.
source "$(dirname "$0")/lib.sh" "$@"

bounce="$(dirname "$E2E_GAME")/example_bounce"
[ -x "$bounce" ] || { fail "no example_bounce beside the game"; finish; }
cp -r "$(dirname "$E2E_GAME")/bounce" "$E2E_TMP/" || { fail "no bounce/ files beside the game"; finish; }

# colour_of FILE X Y: "R G B" of a pixel of a 24-bit bottom-up bitmap file.
colour_of() {
  "$E2E_PYTHON" - "$@" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
x, y = int(sys.argv[2]), int(sys.argv[3])
at = offset + (height - 1 - y) * ((width * 3 + 3) & ~3) + 3 * x
print(data[at + 2], data[at + 1], data[at])
PY
}
bat=$(colour_of "$E2E_TMP/bounce/bat.bmp" 10 8)
ball=$(colour_of "$E2E_TMP/bounce/ball.bmp" 8 8)
brick=$(colour_of "$E2E_TMP/bounce/bricks.bmp" 10 10)

# bat_pixels X0 X1: pixels of the bat's middle row between columns X0 and X1.
bat_pixels() { count now "$1" 568 "$2" 569 $bat; }

start_xvfb 800x600x24
start_game "$bounce"
window=$(wait_window bounce)
expect_full_screen "$window" 800 600
# The bat starts in the middle of the court (352 to 447), the ball on it.
wait_count -ge 90 352 568 448 569 $bat 10 || fail "no bat in the middle of the court"
screenshot now >/dev/null
expect_count "the first brick" -eq 1 now 50 90 51 91 $brick
expect_count "the ball on the bat" -eq 1 now 400 552 401 553 $ball

# Right arrow held: the bat runs to the court's right edge (684 to 779).
xdotool keydown Right
sleep 0.8
xdotool keyup Right
wait_count -ge 90 684 568 780 569 $bat 10 || fail "the bat did not run right on the arrow key"
screenshot now >/dev/null
[ "$(bat_pixels 20 600)" -eq 0 ] || fail "a bat left behind after the arrow key"

# The mouse: the bat's middle under it.
xdotool mousemove 200 300
wait_count -ge 90 152 568 248 569 $bat 10 || fail "the bat did not follow the mouse to 200"

# Space serves: the ball leaves the bat and flies up the court.
press space
wait_count -eq 0 192 544 208 560 $ball 10 || fail "the ball stayed on the bat after Space"

# F12 writes the screen into the working folder.
press F12
for i in $(seq 50); do [ -s "$E2E_TMP/screen.bmp" ] && break; sleep 0.1; done
[ "$(stat -c %s "$E2E_TMP/screen.bmp" 2>/dev/null)" = 1920054 ] || fail "no 800 x 600 screen.bmp after F12"

press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
finish
