# The game in a real window: an 800 x 600 full-screen picture on a display
# that has that mode, and Esc ends the program with status 0.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600x24
start_game
window=$(wait_window)

# The window covers the screen exactly: exclusive full screen at 800 x 600.
expect_full_screen "$window" 800 600

# The demonstration's background, (15,15,15), at a corner the text never
# reaches: the frame is on screen.
wait_colour 790 590 15 15 15 10 || fail "the background colour (15,15,15) never appeared"
size=$(screenshot shown)
[ "$size" = "800 600" ] || fail "screenshot is $size, not 800 600"
# Mostly background: the text covers only a few bands at the top left.
expect_count "background" -gt 400000 shown 0 0 800 600 15 15 15

press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
finish
