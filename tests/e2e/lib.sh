# Shared helpers for the real-window tests: a private Xvfb, the game in a
# scratch folder, keys through xdotool, screenshots and pixel checks.
#
# Layer: tests (end to end). Needs Xvfb, xdotool, xwd, ImageMagick's
# /usr/bin/convert and python3. Sourced by tests/e2e/*_test.sh, which are
# called as: bash script <path-to-game> <source-dir>. Every helper that waits
# has a deadline; the trap ends the game and Xvfb however the test ends.

set -u

E2E_GAME=$(readlink -f "$1")
E2E_SRC=$(readlink -f "$2")
E2E_DIR=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
E2E_TMP=$(mktemp -d /tmp/drelk-e2e.XXXXXX)
E2E_XVFB_PID=
E2E_GAME_PID=
E2E_DISPLAY=
E2E_STATUS=
E2E_PYTHON=/usr/bin/python3
[ -x "$E2E_PYTHON" ] || E2E_PYTHON=python3

# SDL's D-Bus connection (input methods, screen saver) keeps a buffer that
# libdbus never frees; under the sanitizers that would fail every run. The
# tests' own suppressions (tests/lsan.supp) go with it, in one file: only
# the last suppressions= in LSAN_OPTIONS counts.
cat "$E2E_SRC/tests/lsan.supp" "$E2E_DIR/lsan.supp" >"$E2E_TMP/lsan.supp" 2>/dev/null
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_TMP/lsan.supp:print_suppressions=0"

E2E_FAILURES=0

e2e_cleanup() {
  if [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
    kill -KILL "$E2E_GAME_PID" 2>/dev/null
    wait "$E2E_GAME_PID" 2>/dev/null
  fi
  if [ -n "$E2E_XVFB_PID" ]; then
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  fi
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# The verdict: call last.
finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed; game output:" >&2
    cat "$E2E_TMP"/game.out "$E2E_TMP"/game.err 2>/dev/null >&2
    exit 1
  fi
  echo "PASS"
  exit 0
}

# start_xvfb WxHxD [Xvfb options...]: a private X server on a free display;
# sets DISPLAY. -ardelay 60000: no auto-repeat of held keys (it starts after
# ~660 ms).
start_xvfb() {
  local fdfile="$E2E_TMP/display" screen=$1
  shift
  # A test that starts a second server must not read the first one's number
  # before the new server's redirection has emptied the file.
  rm -f "$fdfile"
  Xvfb -displayfd 3 -screen 0 "$screen" -ardelay 60000 -nolisten tcp "$@" 3>"$fdfile" >/dev/null 2>&1 &
  E2E_XVFB_PID=$!
  local i
  for i in $(seq 100); do
    if [ -s "$fdfile" ]; then
      E2E_DISPLAY=":$(tr -d '\n' <"$fdfile")"
      export DISPLAY="$E2E_DISPLAY"
      unset WAYLAND_DISPLAY SDL_VIDEODRIVER
      return 0
    fi
    sleep 0.05
  done
  echo "Xvfb did not start" >&2
  exit 1
}

# start_game [command...]: runs the game (or the given command) in the
# scratch folder, in the background, ended by timeout if it hangs.
start_game() {
  local cmd=("$E2E_GAME")
  [ $# -gt 0 ] && cmd=("$@")
  (cd "$E2E_TMP" && exec timeout -k 5 60 "${cmd[@]}" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
  E2E_GAME_PID=$!
}

# wait_window [TITLE]: prints the id of the game's window once it is mapped,
# found by its title: "game" (the demonstration's) unless the game named
# itself.
wait_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^${1:-game}\$" 2>/dev/null | head -n 1)
  if [ -z "$id" ]; then
    fail "the game's window did not appear"
    finish
  fi
  echo "$id"
}

# wait_game SECONDS: sets E2E_STATUS to the game's exit status, or 124 when
# it is still running after SECONDS (it is then killed). Not in a $(...):
# only this shell can wait for its child.
wait_game() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$E2E_GAME_PID" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.05
  done
  E2E_STATUS=124
  if kill -0 "$E2E_GAME_PID" 2>/dev/null; then
    kill -KILL "$E2E_GAME_PID" 2>/dev/null
    wait "$E2E_GAME_PID" 2>/dev/null
  else
    E2E_STATUS=0
    wait "$E2E_GAME_PID" || E2E_STATUS=$?
  fi
  E2E_GAME_PID=
}

# expect_full_screen WINDOW W H: the window covers the screen from 0,0 at W x H.
expect_full_screen() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1")
  case "$geometry" in
    *X=0*Y=0*WIDTH=$2*HEIGHT=$3*) ;;
    *) fail "window geometry: $(echo $geometry), expected $2 x $3 at 0,0" ;;
  esac
}

# press KEY: held briefly, as a person presses it (a bare "key" can come and
# go between two frames and never be seen by GetAsyncKeyState).
press() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}

# screenshot NAME: the whole X screen as NAME.png and raw NAME.rgb (8-bit
# RGB) in the scratch folder; prints "width height".
screenshot() {
  local png="$E2E_TMP/$1.png"
  xwd -root -silent -display "$E2E_DISPLAY" | /usr/bin/convert xwd:- "png:$png"
  /usr/bin/convert "$png" -depth 8 "rgb:$E2E_TMP/$1.rgb"
  /usr/bin/convert "$png" -format '%w %h' info:
}

# count NAME X0 Y0 X1 Y1 R G B [TOL]: pixels of colour R,G,B (each channel
# within TOL, default 0) in the rectangle [X0,X1) x [Y0,Y1) of a screenshot.
count() {
  local name=$1
  shift
  "$E2E_PYTHON" "$E2E_DIR/pixels.py" "$E2E_TMP/$name.png" "$E2E_TMP/$name.rgb" "$@"
}

# expect_count WHAT OP N NAME X0 Y0 X1 Y1 R G B: checks count(...) OP N,
# OP being a test(1) comparison such as -eq, -gt, -ge.
expect_count() {
  local what=$1 op=$2 n=$3
  shift 3
  local got
  got=$(count "$@")
  if ! [ "$got" "$op" "$n" ]; then
    fail "$what: $got pixels, expected $op $n (count $*)"
  fi
}

# wait_colour X Y R G B SECONDS: until the screen shows R,G,B at X,Y.
wait_colour() {
  local deadline=$((SECONDS + $6))
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot poll >/dev/null
    if [ "$(count poll "$1" "$2" $(($1 + 1)) $(($2 + 1)) "$3" "$4" "$5")" = 1 ]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# wait_count OP N X0 Y0 X1 Y1 R G B SECONDS [TOL]: polls the screen until
# the count of the colour (each channel within TOL, default 0) in the box
# satisfies OP N (-gt 0, -eq 0, ...), so a busy machine gets time to show a
# key's effect.
wait_count() {
  local op=$1 n=$2 deadline=$((SECONDS + ${10}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot poll >/dev/null
    [ "$(count poll "$3" "$4" "$5" "$6" "$7" "$8" "$9" "${11:-0}")" "$op" "$n" ] && return 0
    sleep 0.1
  done
  return 1
}
