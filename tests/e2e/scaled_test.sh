# On a desktop that cannot switch to 800 x 600 (Xvfb at 1280 x 1024 has one
# mode) the game takes the whole desktop and shows its frame scaled with the
# aspect kept: 1280 x 960, centred, black bars of 32 rows above and below.
# Esc still ends it with status 0.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 1280x1024x24
start_game
window=$(wait_window)

expect_full_screen "$window" 1280 1024

wait_colour 1270 980 15 15 15 10 || fail "the scaled background never appeared"
size=$(screenshot shown)
[ "$size" = "1280 1024" ] || fail "screenshot is $size"
# The picture: background from row 32 to row 991, edge to edge; the
# demonstration's text is near the top left only.
expect_count "background, bottom of the picture" -eq $((1280 * 460)) shown 0 532 1280 992 15 15 15
expect_count "background, right of the picture" -eq $((200 * 960)) shown 1080 32 1280 992 15 15 15
# The status line, scaled by 1.6: yellow from x 48 (30 * 1.6) in rows 56..76.
expect_count "status line, scaled" -gt 30 shown 48 56 1280 77 255 255 40
expect_count "status line, left of it" -eq 0 shown 0 0 48 1024 255 255 40
expect_count "top bar" -eq $((1280 * 32)) shown 0 0 1280 32 0 0 0
expect_count "bottom bar" -eq $((1280 * 32)) shown 0 992 1280 1024 0 0 0

press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
finish
