# A session recorded in the real window (DRELK_RECORD) and replayed in it
# (DRELK_REPLAY): the replay ends by itself where the recording did and F12's
# screenshot, taken in the recorded session, comes out of the replay byte for
# byte. Files that are no recording are refused before a window opens, with
# status 1 and the reason on stderr; so are pipes, which would otherwise hold
# the start for ever. A recording cut short replays to where it stops and
# ends with status 2. SIGTERM, SIGINT and SIGHUP end a recorded run as its
# window's close does, the recording whole; after SIGQUIT (no clean-up) the
# chunks written so far wait beside the target and replay as a cut-off run.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

readonly BG="15 15 15" KHAKI="156 168 100"

# run_refused NAME FILE MESSAGE [VAR=VALUE...]: the game, given FILE to
# replay, exits 1 at once with MESSAGE on stderr and shows no window.
run_refused() {
  local name=$1 file=$2 message=$3 status=0
  shift 3
  (cd "$E2E_TMP" && env DRELK_REPLAY="$file" "$@" timeout -k 5 20 "$E2E_GAME" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err") ||
    status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, expected 1"
  grep -qF -- "$message" "$E2E_TMP/$name.err" || fail "$name: no \"$message\" on stderr: $(cat "$E2E_TMP/$name.err")"
  [ ! -e "$E2E_TMP/screen.bmp" ] || fail "$name: the game ran"
}

# "Привет, мир" ("hello, world") in Windows-1251.
printf '\317\360\350\342\345\362, \354\350\360' >"$E2E_TMP/text.txt"

start_xvfb 800x600x24

run_refused missing "$E2E_TMP/none.drr" "replay file $E2E_TMP/none.drr: cannot be opened"
printf 'DRELKREC\003\000\000\000' >"$E2E_TMP/v3.drr"
run_refused version "$E2E_TMP/v3.drr" "recording format version 3, this program reads versions 1 to 2"
printf 'hello' >"$E2E_TMP/other.drr"
run_refused other "$E2E_TMP/other.drr" "not a Drelk recording"
run_refused both "$E2E_TMP/v3.drr" "DRELK_RECORD and DRELK_REPLAY are both set" DRELK_RECORD="$E2E_TMP/x.drr"
mkfifo "$E2E_TMP/fifo"
run_refused fifo "$E2E_TMP/fifo" "replay file $E2E_TMP/fifo: not a regular file"
run_refused fifo-record "" "recording file $E2E_TMP/fifo: not a regular file" DRELK_RECORD="$E2E_TMP/fifo"

# The recorded session: F3 shows the text, the mouse moves and clicks, F12
# takes the screenshot, Esc ends it.
DRELK_RECORD="$E2E_TMP/session.drr" start_game
window=$(wait_window)
wait_colour 790 590 $BG 10 || fail "the background never appeared"
press F3
wait_count -gt 0 30 60 800 81 $KHAKI 10 || fail "no khaki text appeared after F3"
xdotool mousemove --window "$window" 400 300 click 1
press F12
for i in $(seq 100); do
  [ -s "$E2E_TMP/screen.bmp" ] && break
  sleep 0.05
done
[ -s "$E2E_TMP/screen.bmp" ] || fail "F12 wrote no screen.bmp in the recorded session"
press F2
press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "recorded session: exit status $E2E_STATUS"
mv "$E2E_TMP/screen.bmp" "$E2E_TMP/recorded.bmp" 2>/dev/null
[ -s "$E2E_TMP/session.drr" ] || fail "no recording written"

# The replay, in the window: no key is pressed now.
DRELK_REPLAY="$E2E_TMP/session.drr" start_game
wait_game 30
[ "$E2E_STATUS" = 0 ] || fail "replay: exit status $E2E_STATUS"
grep -q "ended where the recording did; last frame checksum 0x" "$E2E_TMP/game.err" ||
  fail "replay: no summary on stderr"
cmp -s "$E2E_TMP/recorded.bmp" "$E2E_TMP/screen.bmp" || fail "the replay's screenshot differs from the recorded one"

# Signals under a recorded run.
for signal in TERM INT HUP; do
  DRELK_RECORD="$E2E_TMP/$signal.drr" start_game
  wait_window >/dev/null
  wait_colour 790 590 $BG 10 || fail "SIG$signal: the background never appeared"
  kill -"$signal" "$E2E_GAME_PID"
  wait_game 10
  [ "$E2E_STATUS" = 0 ] || fail "SIG$signal: exit status $E2E_STATUS of the recorded run"
  DRELK_REPLAY="$E2E_TMP/$signal.drr" start_game
  wait_game 30
  [ "$E2E_STATUS" = 0 ] || fail "SIG$signal: the replay's exit status $E2E_STATUS: $(cat "$E2E_TMP/game.err")"
done
rm -f "$E2E_TMP/screen.bmp"
DRELK_RECORD="$E2E_TMP/quit.drr" start_game
wait_window >/dev/null
wait_colour 790 590 $BG 10 || fail "SIGQUIT: the background never appeared"
sleep 0.5
kill -QUIT "$E2E_GAME_PID"
wait_game 10
[ ! -e "$E2E_TMP/quit.drr" ] || fail "SIGQUIT: a recording at the target"
part=$(ls "$E2E_TMP"/quit.drr.*.part 2>/dev/null | head -n 1)
if [ -z "$part" ]; then
  fail "SIGQUIT: nothing beside the target"
else
  DRELK_REPLAY="$part" start_game
  wait_game 30
  [ "$E2E_STATUS" = 2 ] || fail "SIGQUIT: the replay's exit status $E2E_STATUS: $(cat "$E2E_TMP/game.err")"
fi

# The same recording cut short (a run killed while it wrote) replays to the
# last whole chunk: status 2 and a line that says where it stops.
rm -f "$E2E_TMP/screen.bmp"
head -c -3 "$E2E_TMP/session.drr" >"$E2E_TMP/cut.drr"
DRELK_REPLAY="$E2E_TMP/cut.drr" start_game
wait_game 30
[ "$E2E_STATUS" = 2 ] || fail "cut recording: exit status $E2E_STATUS, expected 2"
grep -qE "^game: replay of $E2E_TMP/cut.drr: the recording stops at frame [1-9][0-9]*, where the recorded run was cut off; replayed in step to there\$" \
  "$E2E_TMP/game.err" || fail "cut recording: no line on where it stops: $(cat "$E2E_TMP/game.err")"
finish
