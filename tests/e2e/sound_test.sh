# Sound on a real audio device: the tone example plays a 440 Hz wave file
# (made here by sox, at half of full scale) looping at -6 dB through SDL's
# "disk" audio driver, which writes what the device would play to a file.
# The written tone must be 440 Hz, at the level the volume sets, on both
# channels. Then the demonstration runs with no audio device at all: the
# silent driver serves, saying so in one line, and Esc still ends it. And a
# device that goes away while the tone plays (the disk driver writing to
# /dev/full, whose writes fail): the window's own event pump notices, the
# silent driver takes over with one line, and Esc still ends it.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

tone_example="$(dirname "$E2E_GAME")/example_tone"
[ -x "$tone_example" ] || { fail "no example_tone beside the game"; finish; }

sox -n -r 44100 -b 16 -c 1 "$E2E_TMP/tone.wav" synth 1 sine 440 vol 0.5 || { fail "sox made no tone"; finish; }

start_xvfb 800x600x24

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/out.raw"
start_game "$tone_example"
wait_window tone >/dev/null
sleep 2
press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "tone: exit status $E2E_STATUS"
grep -q silent "$E2E_TMP/game.err" && fail "tone: played on the silent driver, not the disk device"

# Signed 16-bit stereo at 44100 Hz. Past the first moments of silence (the
# device runs before the sound plays), one second of the tone: its rate from
# the zero crossings, its level from the peaks. The expected peak is half of
# full scale at -6 dB: 32767 x 0.5 x 10^(-600/2000) = 8211.
"$E2E_PYTHON" - "$E2E_TMP/out.raw" <<'PY' || fail "the written tone is not what was played"
import struct, sys
raw = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(raw) // 2), raw[: len(raw) // 2 * 2])
left, right = samples[0::2], samples[1::2]
start = next((i for i, v in enumerate(left) if abs(v) > 1000), None)
if start is None or len(left) - start < 44100 + 4410:
    sys.exit("no second of sound in %d frames (starts at %s)" % (len(left), start))
part = range(start + 4410, start + 4410 + 44100)  # skip the first 100 ms
ok = True
for name, ch in (("left", left), ("right", right)):
    rising = [i for i in part if ch[i - 1] < 0 <= ch[i]]
    # Interpolated crossings: the rate over whole periods.
    def at(i):
        return i - 1 + (-ch[i - 1]) / (ch[i] - ch[i - 1])
    hz = 44100.0 * (len(rising) - 1) / (at(rising[-1]) - at(rising[0]))
    peak = max(abs(ch[i]) for i in part)
    print("%s: %.2f Hz, peak %d" % (name, hz, peak))
    if abs(hz - 440.0) > 0.5:
        print("%s: frequency %.2f Hz, expected 440" % (name, hz)); ok = False
    if abs(peak - 8211) > 8211 * 0.02:
        print("%s: peak %d, expected 8211 within 2%%" % (name, peak)); ok = False
if ok and any(left[i] != right[i] for i in part):
    print("the centred tone differs between channels"); ok = False
sys.exit(0 if ok else 1)
PY

# run_and_quit LABEL SECONDS [PROGRAM WINDOW]: runs the program (the game by
# default) for a while, ends it with Esc, and wants exit status 0. A program
# other than the game names its window.
run_and_quit() {
  start_game ${3:+"$3"}
  wait_window ${4:+"$4"} >/dev/null
  sleep "$2"
  press Escape
  wait_game 10
  [ "$E2E_STATUS" = 0 ] || fail "$1: exit status $E2E_STATUS"
}

# ALSA itself, which on a machine without a sound card fails to open and
# would print its own account of it: nothing on stderr but our lines (where
# the machine has a card, the sound plays and there is nothing at all).
export SDL_AUDIODRIVER=alsa
run_and_quit ALSA 0.5
others=$(grep -vc '^drelk: ' "$E2E_TMP/game.err")
[ "$others" = 0 ] || fail "ALSA: $others lines on stderr besides ours: $(grep -v '^drelk: ' "$E2E_TMP/game.err" | head -3)"

# No audio device at all: SDL is given a driver that does not exist.
export SDL_AUDIODRIVER=none-such
unset SDL_DISKAUDIOFILE
run_and_quit "no device" 0.5
lines=$(grep -c 'silent driver' "$E2E_TMP/game.err")
[ "$lines" = 1 ] || fail "no device: $lines lines about the silent driver, expected 1"

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full
run_and_quit "device gone" 1 "$tone_example" tone
lines=$(grep -c '^drelk: the sound device went away; playing on the silent driver$' "$E2E_TMP/game.err")
[ "$lines" = 1 ] || fail "device gone: $lines lines about it, expected 1: $(grep '^drelk' "$E2E_TMP/game.err")"
finish
