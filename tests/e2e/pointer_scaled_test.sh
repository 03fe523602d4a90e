# The mouse and typed text on a 1280 x 1024 screen, which shows the canvas
# letterboxed at 1280 x 960 (scale 1.6, bars of 32 rows): the positions come
# back in canvas pixels, and a click on a bar lands on the picture's edge.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/pointer_checks.sh"

E2E_SCALE_NUM=8
E2E_SCALE_DEN=5
E2E_BAR=32
# The bars: a click on the top bar is on row 0, on the bottom bar on row 599.
bar_checks() {
  xdotool mousemove 640 10
  sleep 0.2
  xdotool click 1
  wait_line '^left press 400 0$' 10 || fail "a click on the top bar is not on row 0"
  xdotool mousemove 320 1015
  sleep 0.2
  xdotool click 1
  wait_line '^left press 200 599$' 10 || fail "a click on the bottom bar is not on row 599"
}

pointer_checks 1280 1024 bar_checks
finish
