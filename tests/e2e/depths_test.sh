# The frame on desktops of every depth Xvfb offers. At 16 and 24 bits the
# window surface takes it (converted where its format differs), at 30 bits a
# renderer does, as SDL has no window surface for that format; the picture
# is the same within the desktop's precision. At 8 bits SDL can draw on
# nothing: the game says so on stderr, shows its fatal report naming
# SetDisplayMode and exits 1, rather than running with a black screen.
#
# Layer: tests (end to end), under a private Xvfb per depth.
source "$(dirname "$0")/lib.sh" "$@"

# A 5:6:5 desktop keeps 5 or 6 bits of each channel: 15 shows as 8 or 12.
readonly TOL=8

stop_xvfb() {
  kill "$E2E_XVFB_PID"
  wait "$E2E_XVFB_PID" 2>/dev/null
  E2E_XVFB_PID=
}

for depth in 16 24 30; do
  start_xvfb "800x600x$depth"
  start_game
  wait_window >/dev/null
  wait_count -eq $((200 * 200)) 600 400 800 600 15 15 15 10 $TOL ||
    fail "$depth bits: the background never filled the screen's corner"
  screenshot "d$depth" >/dev/null
  expect_count "$depth bits: background under the menu" -eq $((800 * 540)) "d$depth" 0 60 800 600 15 15 15 $TOL
  expect_count "$depth bits: yellow status line" -gt 30 "d$depth" 30 15 800 28 255 255 40 $TOL
  expect_count "$depth bits: white menu lines" -gt 60 "d$depth" 30 30 800 58 255 255 255 $TOL
  press Escape
  wait_game 10
  [ "$E2E_STATUS" = 0 ] || fail "$depth bits: exit status after Esc: $E2E_STATUS"
  grep -q 'could not be shown' "$E2E_TMP/game.err" && fail "$depth bits: $(cat "$E2E_TMP/game.err")"
  stop_xvfb
done

start_xvfb 800x600x8
start_game
# The box waits for its button; with no window manager the key goes to the
# window under the pointer.
box=
for _ in $(seq 100); do
  box=$(xwininfo -root -tree 2>/dev/null | grep -m1 '"Drelk"')
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "8 bits: no fatal report box appeared"
geometry=$(echo "$box" | grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' | head -n 1)
IFS='x+' read -r w h x y <<<"$geometry"
xdotool mousemove $((x + w / 2)) $((y + h / 2))
# A box just made may not take keys yet: Return again each second until the
# game has ended, for up to 10 s.
for _ in $(seq 10); do
  xdotool key Return
  for _ in $(seq 10); do
    kill -0 "$E2E_GAME_PID" 2>/dev/null || break 2
    sleep 0.1
  done
done
wait_game 10
[ "$E2E_STATUS" = 1 ] || fail "8 bits: exit status $E2E_STATUS, expected 1"
grep -q '^drelk: the desktop cannot show frames: ' "$E2E_TMP/game.err" ||
  fail "8 bits: stderr does not say why: $(cat "$E2E_TMP/game.err")"
finish
