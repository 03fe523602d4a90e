# The fatal report's box (the game on an 8-bit desktop, where it cannot
# draw): SIGTERM, SIGINT or SIGHUP while it shows end the game at once with
# status 1, and the box goes with it; so does the box when the game is
# killed outright (kill -9), instead of staying on the desktop. A recording
# being made is in place at its path when a signal ends the game so.
#
# Layer: tests (end to end), under a private Xvfb.
source "$(dirname "$0")/lib.sh" "$@"

# wait_box: until the box's window is up, or fails.
wait_box() {
  local _
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Drelk"' && return 0
    sleep 0.1
  done
  fail "$1: no fatal report box appeared"
  return 1
}

# box_gone WHAT: the box's window goes within 5 s.
box_gone() {
  local _
  for _ in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Drelk"' || return 0
    sleep 0.1
  done
  fail "$1: the box is still on the desktop"
}

start_xvfb 800x600x8
for signal in TERM INT HUP; do
  start_game
  wait_box "SIG$signal" || continue
  # The game itself, under timeout(1), which would pass the signal on.
  game=$(pgrep -P "$E2E_GAME_PID" | head -n 1)
  kill -"$signal" "$game"
  wait_game 5
  [ "$E2E_STATUS" = 1 ] || fail "SIG$signal while the box shows: exit status $E2E_STATUS, expected 1 (124: still running)"
  grep -q "^drelk: SIG$signal while the error box showed; ending\$" "$E2E_TMP/game.err" ||
    fail "SIG$signal: no line on stderr: $(cat "$E2E_TMP/game.err")"
  box_gone "SIG$signal"
done

DRELK_RECORD="$E2E_TMP/box.drr" start_game
if wait_box "recording"; then
  kill -TERM "$(pgrep -P "$E2E_GAME_PID" | head -n 1)"
  wait_game 5
  [ "$E2E_STATUS" = 1 ] || fail "recording: exit status $E2E_STATUS, expected 1"
  [ "$(head -c 8 "$E2E_TMP/box.drr" 2>/dev/null)" = DRELKREC ] || fail "recording: no recording at its path"
  ls "$E2E_TMP"/box.drr.*.part >/dev/null 2>&1 && fail "recording: a part file was left beside it"
  box_gone "recording"
fi

start_game
if wait_box "kill -9"; then
  game=$(pgrep -P "$E2E_GAME_PID" | head -n 1)
  kill -KILL "$game"
  wait_game 5
  box_gone "kill -9"
fi
finish
