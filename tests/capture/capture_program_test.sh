# The program's capture, as a user runs it: DRELK_REPLAY and DRELK_CAPTURE
# on the bounce example with no display; its refusals (bad options, a name
# it cannot write, a damaged recording), a disk that fills up, and SIGINT.
# Each failure is one clear line, status 1, and no file under the name asked
# for (nor its working file); an interrupted capture leaves a file that
# plays, or none.
#
# Usage: capture_program_test.sh EXAMPLE_BOUNCE SOURCE_DIR
set -u
game=$(realpath "$1")
source_dir=$2
session="$source_dir/examples/bounce/session.drr"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$(dirname "$game")/bounce" "$tmp/" || { echo "FAIL: no bounce/ files beside $game"; exit 1; }
cd "$tmp" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# capture NAME [VAR=VALUE...]: runs the game with the settings, no display;
# status in $status, stderr in $err.
capture() {
  local name=$1
  shift
  err=$(env -u DISPLAY -u DRELK_RECORD DRELK_REPLAY="$session" DRELK_CAPTURE="$name" "$@" "$game" 2>&1 >/dev/null)
  status=$?
}

# refused NAME SAYS [VAR=VALUE...]
refused() {
  local name=$1 says=$2
  shift 2
  capture "$name" "$@"
  [ "$status" = 1 ] || fail "$name $*: status $status, not 1 ($err)"
  grep -qF -- "$says" <<<"$err" || fail "$name $*: says \"$err\", not \"$says\""
  [ "$(grep -c . <<<"$err")" = 1 ] || fail "$name $*: more than one line: $err"
  [ ! -e "$name" ] && [ ! -e "$name.part" ] || fail "$name $*: a file was left"
}

refused out.mp4 'DRELK_CAPTURE_FPS is "abc"' DRELK_CAPTURE_FPS=abc
refused out.mp4 'DRELK_CAPTURE_FPS is "0"' DRELK_CAPTURE_FPS=0
refused out.mp4 'DRELK_CAPTURE_FPS is "-5"' DRELK_CAPTURE_FPS=-5
refused out.mp4 'DRELK_CAPTURE_SCALE is "9"' DRELK_CAPTURE_SCALE=9
refused out.mp4 'DRELK_CAPTURE_QUALITY is ""' DRELK_CAPTURE_QUALITY=
refused out.gif 'hundredths of a second' DRELK_CAPTURE_FPS=60
refused out.apng 'no meaning for .apng' DRELK_CAPTURE_QUALITY=90
refused out.mov 'must end in .mp4, .webm, .mkv, .gif or .apng'
refused out.mp4 'DRELK_RECORD are both set' DRELK_RECORD=new.drr
refused no/such/folder/out.mp4 'cannot write no/such/folder/out.mp4.part'
touch plain
refused plain/out.mkv 'cannot write plain/out.mkv.part'

# The FFmpeg encoder is a module libdrelk opens on the first capture: the
# game itself needs none of FFmpeg's libraries, and loads none when it does
# not capture. Without the module, the capture is refused.
ffmpeg='lib(avcodec|avformat|avutil|swscale|swresample)\.so'
if ldd "$game" | grep -qE "$ffmpeg"; then fail "the game links FFmpeg: $(ldd "$game" | grep -E "$ffmpeg")"; fi
loaded=$(env -u DISPLAY -u DRELK_REPLAY LD_DEBUG=files DRELK_CAPTURE=out.mp4 "$game" 2>&1 >/dev/null)
if grep -qE "$ffmpeg" <<<"$loaded"; then fail "a run without a capture loaded FFmpeg"; fi
grep -qF 'libdrelk' <<<"$loaded" || fail "LD_DEBUG showed no libraries: $loaded"
refused out.mp4 'capture module libdrelk-capture.so was not found' DRELK_CAPTURE_MODULE="$tmp/none/libdrelk-capture.so"
library=$(ldd "$game" | awk '/libdrelk\.so/ {print $3}')
refused out.mp4 'is not a capture module of this Drelk' DRELK_CAPTURE_MODULE="$library"
# libdrelk alone in a folder (found first through LD_LIBRARY_PATH): it
# looks for the module beside itself, and finds none there.
mkdir lone
cp -aL "$library" "lone/$(basename "$library")"
refused out.mp4 'capture module libdrelk-capture.so was not found' LD_LIBRARY_PATH="$tmp/lone"

# DRELK_CAPTURE alone.
err=$(env -u DISPLAY -u DRELK_REPLAY DRELK_CAPTURE=out.mp4 "$game" 2>&1 >/dev/null)
status=$?
[ "$status" = 1 ] && grep -qF 'DRELK_CAPTURE needs DRELK_REPLAY' <<<"$err" || fail "capture alone: $status, $err"

# A damaged recording: one byte of its first chunk changed.
cp "$session" damaged.drr
printf '\xff' | dd of=damaged.drr bs=1 seek=40 conv=notrunc status=none
err=$(env -u DISPLAY DRELK_REPLAY=damaged.drr DRELK_CAPTURE=out.mkv "$game" 2>&1 >/dev/null)
status=$?
[ "$status" = 1 ] && grep -q 'damaged' <<<"$err" || fail "damaged recording: $status, $err"
[ ! -e out.mkv ] && [ ! -e out.mkv.part ] || fail "damaged recording: a file was left"

# A whole capture: the last line names the file, its length and size; the
# file holds the session's length.
capture whole.mp4
[ "$status" = 0 ] || fail "whole.mp4: status $status: $err"
tail -n 1 <<<"$err" | grep -qE '^capture: wrote whole\.mp4: 2\.7[0-9] s, 166 frames of 800x600 at 60 fps, [0-9.]+ MB' ||
  fail "whole.mp4: last line: $(tail -n 1 <<<"$err")"
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 whole.mp4)
awk -v l="$length" 'BEGIN { exit !(l > 2.74 && l < 2.79) }' || fail "whole.mp4: $length s long"
[ ! -e whole.mp4.part ] || fail "whole.mp4: its working file stayed"

# A full disk: a 256 KiB file system for a file of several MiB. The working
# file goes, nothing takes the name, and the message says why. In a mount
# namespace of its own, so nothing stays mounted whatever happens.
mkdir small
out=$(unshare -rm sh -c '
  mount -t tmpfs -o size=256k tmpfs small || exit 99
  env -u DISPLAY DRELK_REPLAY="$1" DRELK_CAPTURE=small/full.mkv "$2" 2>&1 >/dev/null
  echo "status=$?"
  ls -A small' sh "$session" "$game")
grep -q 'status=99' <<<"$out" && fail "full disk: no tmpfs could be mounted"
grep -q 'status=1$' <<<"$out" || fail "full disk: $out"
grep -q 'No space left on device' <<<"$out" || fail "full disk: the message does not say so: $out"
# Besides progress lines (a slow machine shows some first): the message and
# the status, and no file.
[ "$(grep -vc '^capture: frame' <<<"$out")" = 2 ] || fail "full disk: a file was left, or more than one line: $out"

# SIGINT part-way: the frames done become the file, which plays; the process
# ends by the signal. Four times the size, so that the capture is still
# running at its first progress line, however fast the machine.
env -u DISPLAY DRELK_REPLAY="$session" DRELK_CAPTURE=cut.mkv DRELK_CAPTURE_SCALE=4 "$game" 2>cut.err >/dev/null &
pid=$!
for _ in $(seq 600); do grep -q 'capture: frame' cut.err 2>/dev/null && break; sleep 0.05; done
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" = 130 ] || fail "SIGINT: status $status, not 130: $(cat cut.err)"
grep -q 'capture: interrupted at frame' cut.err || fail "SIGINT: not said: $(cat cut.err)"
[ ! -e cut.mkv.part ] || fail "SIGINT: the working file stayed"
if [ -e cut.mkv ]; then
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 cut.mkv)
  awk -v l="$length" 'BEGIN { exit !(l > 0 && l < 2.7) }' || fail "SIGINT: the file is $length s long"
  ffmpeg -v error -i cut.mkv -f null - || fail "SIGINT: the file does not decode"
  grep -q 'capture: wrote cut.mkv' cut.err || fail "SIGINT: the file is not named"
fi

[ "$failures" = 0 ] && echo "capture program: all passed"
exit $((failures > 0))
