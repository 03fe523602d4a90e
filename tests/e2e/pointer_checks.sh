# The mouse and typed text in a real window: the pointer example under Xvfb,
# clicked and typed at with xdotool. Sourced by pointer_test.sh (800 x 600)
# and pointer_scaled_test.sh (1280 x 1024, letterboxed); needs lib.sh first.
#
# The example prints what it receives ("left press X Y", "char 0xCC
# 0xKKKKKKKK", ...), and the screen shows its marker and buttons, so the
# canvas coordinates and the Windows-1251 codes are checked both ways.

E2E_POINTER=$(dirname "$E2E_GAME")/example_pointer

# The screen pixel that shows canvas pixel (x, y): set by pointer_checks.
SX=0
SY=0
to_screen() {
  SX=$(($1 * E2E_SCALE_NUM / E2E_SCALE_DEN))
  SY=$(($2 * E2E_SCALE_NUM / E2E_SCALE_DEN + E2E_BAR))
}

# wait_line PATTERN SECONDS: until the example has printed a line matching
# the extended regular expression.
wait_line() {
  local deadline=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -Eq "$1" "$E2E_TMP/game.out" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# click_canvas X Y BUTTON: moves to canvas (X, Y) and clicks there.
click_canvas() {
  to_screen "$1" "$2"
  xdotool mousemove "$SX" "$SY"
  sleep 0.2
  xdotool mousedown "$3"
  sleep 0.1
  xdotool mouseup "$3"
}

# pointer_checks W H [MORE]: the whole round on a W x H screen; MORE, a
# function, adds its checks before Esc ends the example.
pointer_checks() {
  start_xvfb "${1}x${2}x24"
  start_game "$E2E_POINTER"
  local window
  window=$(wait_window pointer)
  expect_full_screen "$window" "$1" "$2"
  wait_colour 790 590 15 15 15 10 || wait_colour 1270 980 15 15 15 5 || fail "the example's frame never appeared"

  # The marker follows the mouse, at the canvas position under it.
  to_screen 400 250
  xdotool mousemove "$SX" "$SY"
  wait_colour "$SX" "$SY" 200 0 0 10 || fail "no marker under the mouse at canvas 400,250 (screen $SX,$SY)"
  to_screen 380 250
  wait_colour "$SX" "$SY" 15 15 15 5 || fail "the marker reaches 20 canvas pixels left of the mouse"

  # A left click on the first button switches it on, recorded at its place.
  click_canvas 175 140 1
  wait_line '^left press 175 140$' 10 || fail "no left press at 175,140"
  to_screen 110 170
  wait_colour "$SX" "$SY" 0 255 0 10 || fail "the first button did not switch on"

  # A right click marks the second one; hovering lights the third.
  click_canvas 400 140 3
  wait_line '^right press 400 140$' 10 || fail "no right press at 400,140"
  to_screen 335 170
  wait_colour "$SX" "$SY" 0 0 255 10 || fail "the second button was not marked"
  to_screen 625 140
  xdotool mousemove "$SX" "$SY"
  to_screen 560 170
  wait_colour "$SX" "$SY" 251 103 4 10 || fail "the third button did not light up under the mouse"

  # Two quick clicks are a double click.
  to_screen 700 400
  xdotool mousemove "$SX" "$SY"
  sleep 0.2
  xdotool click --repeat 2 --delay 60 1
  wait_line '^double click$' 10 || fail "no double click"

  # Typed text arrives as Windows-1251 codes; Latin letters with their
  # key's data (scan codes 0x1E and 0x30).
  xdotool type --delay 150 'ab'
  wait_line '^char 0x61 0x001E0001$' 10 || fail "no 'a' with its key data"
  wait_line '^char 0x62 0x00300001$' 10 || fail "no 'b' with its key data"
  xdotool type --delay 150 'жЯ'
  wait_line '^char 0xE6 ' 10 || fail "no Cyrillic zhe as 0xE6"
  wait_line '^char 0xDF ' 10 || fail "no Cyrillic capital ya as 0xDF"

  [ $# -ge 3 ] && "$3"

  press Escape
  wait_game 10
  [ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
}
