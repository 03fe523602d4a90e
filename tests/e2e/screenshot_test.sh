# F12 on a real screen: the game writes "screen.bmp" into its working folder,
# an 800 x 600 32-bit bitmap whose pixels are those of the screen (apart
# from the status line, whose frame rate moves from frame to frame).
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600x24
start_game
window=$(wait_window)
wait_colour 790 590 15 15 15 10 || fail "the background never appeared"
[ -e "$E2E_TMP/screen.bmp" ] && fail "screen.bmp before F12"

press F12
deadline=$((SECONDS + 10))
while [ ! -s "$E2E_TMP/screen.bmp" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
[ -s "$E2E_TMP/screen.bmp" ] || fail "no screen.bmp after F12"
# Held for a few frames, the key writes the file again on each: once it is
# up, the last file stays.
sleep 0.3
screenshot shown >/dev/null
size=$(stat -c %s "$E2E_TMP/screen.bmp")
[ "$size" = 1920054 ] || fail "screen.bmp holds $size bytes, not 1920054"
differ=$("$E2E_PYTHON" "$E2E_DIR/bmp_compare.py" "$E2E_TMP/screen.bmp" "$E2E_TMP/shown.png" "$E2E_TMP/shown.rgb" 10 30)
[ "$differ" = 0 ] || fail "screen.bmp and the screen differ in $differ pixels outside the status line"
# Not a blank file: the background and the white menu lines are in it.
expect_count "menu lines on screen" -gt 50 shown 30 30 800 58 255 255 255
ls "$E2E_TMP"/screen.bmp.* >/dev/null 2>&1 && fail "a partial file was left beside screen.bmp"

press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
finish
