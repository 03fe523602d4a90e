# The desktop ends the game through its normal close path, with status 0:
# the window manager's close request (WM_DELETE_WINDOW) and SIGTERM (which
# SDL turns into a quit event).
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

start_xvfb 800x600x24

# Each case: its name and the command that asks the game to close, given the
# window id and the game's process.
close_by_wm() { "$E2E_PYTHON" "$E2E_DIR/wm_close.py" "$1"; }
# timeout runs the game as its child: signal the game itself, not timeout.
close_by_sigterm() { pkill -TERM -P "$2" -x game || kill -TERM "$2"; }

for how in close_by_wm close_by_sigterm; do
  start_game
  window=$(wait_window)
  sleep 0.5  # a few frames into the main loop
  "$how" "$window" "$E2E_GAME_PID" || fail "$how: could not send the request"
  wait_game 10
  [ "$E2E_STATUS" = 0 ] || fail "$how: exit status $E2E_STATUS"
done
finish
