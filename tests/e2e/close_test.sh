# The desktop ends the game through its normal close path, with status 0:
# the window manager's close request (WM_DELETE_WINDOW), SIGTERM (which
# SDL turns into a quit event) and SIGHUP (the terminal closed: taken as
# SIGTERM). A game started with SIGHUP ignored (nohup) keeps running.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600x24

# Each case: its name and the command that asks the game to close, given the
# window id and the game's process.
close_by_wm() { "$E2E_PYTHON" "$E2E_DIR/wm_close.py" "$1"; }
# timeout runs the game as its child: signal the game itself, not timeout.
close_by_sigterm() { pkill -TERM -P "$2" -x "$(basename "$E2E_GAME")" || kill -TERM "$2"; }
close_by_sighup() { pkill -HUP -P "$2" -x "$(basename "$E2E_GAME")"; }

for how in close_by_wm close_by_sigterm close_by_sighup; do
  start_game
  window=$(wait_window)
  sleep 0.5  # a few frames into the main loop
  "$how" "$window" "$E2E_GAME_PID" || fail "$how: could not send the request"
  wait_game 10
  [ "$E2E_STATUS" = 0 ] || fail "$how: exit status $E2E_STATUS"
done

# Started with SIGHUP ignored, as nohup does (straight, not through timeout,
# which would set its own handler): a hang-up changes nothing.
(trap '' HUP && cd "$E2E_TMP" && exec "$E2E_GAME" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
E2E_GAME_PID=$!
wait_window >/dev/null
sleep 0.5
kill -HUP "$E2E_GAME_PID"
sleep 0.5
kill -0 "$E2E_GAME_PID" 2>/dev/null || fail "nohup: a hang-up ended a game that ignores it"
kill -TERM "$E2E_GAME_PID"
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "nohup: exit status $E2E_STATUS after SIGTERM"
finish
