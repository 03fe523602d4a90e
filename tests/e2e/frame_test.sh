# The demonstration frame on a real screen: background (15,15,15), the
# yellow status line, the two white menu lines and no text shown; F3 loads
# text.txt (Windows-1251) and shows it in khaki under the menu; F2 forgets it.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"

readonly BG="15 15 15" YELLOW="255 255 40" WHITE="255 255 255" KHAKI="156 168 100"

# "Привет, мир" ("hello, world") in Windows-1251.
printf '\317\360\350\342\345\362, \354\350\360' >"$E2E_TMP/text.txt"

start_xvfb 800x600x24
start_game
window=$(wait_window)
wait_colour 790 590 $BG 10 || fail "the background never appeared"

# expect_only_in NAME WHAT R G B BAND...: each band ("X0 Y0 X1 Y1") holds
# some pixels of the colour, and the screen holds none outside the bands.
expect_only_in() {
  local name=$1 what=$2 r=$3 g=$4 b=$5
  shift 5
  local band inside sum=0 all
  for band in "$@"; do
    inside=$(count "$name" $band "$r" "$g" "$b")
    [ "$inside" -gt 20 ] || fail "$name: $what: only $inside pixels in band $band"
    sum=$((sum + inside))
  done
  all=$(count "$name" 0 0 800 600 "$r" "$g" "$b")
  [ "$all" -eq "$sum" ] || fail "$name: $what: $((all - sum)) pixels outside the bands $*"
}

screenshot start >/dev/null
expect_only_in start "status line, yellow" $YELLOW "30 15 800 28"
expect_only_in start "menu lines, white" $WHITE "30 30 800 43" "30 45 800 58"
expect_count "start: khaki before F3" -eq 0 start 0 0 800 600 $KHAKI
expect_count "start: background left of the text" -eq $((30 * 600)) start 0 0 30 600 $BG
expect_count "start: background under the menu" -eq $((800 * 540)) start 0 60 800 600 $BG

press F3
wait_count -gt 0 30 60 800 81 $KHAKI 10 || fail "no khaki text appeared after F3"
screenshot loaded >/dev/null
expect_only_in loaded "text, khaki" $KHAKI "30 60 800 81"
expect_count "loaded: background left of the text" -eq $((30 * 600)) loaded 0 0 30 600 $BG
expect_count "loaded: background under the text" -eq $((800 * 510)) loaded 0 90 800 600 $BG

press F2
wait_count -eq 0 0 0 800 600 $KHAKI 10 || fail "the khaki text stayed after F2"
screenshot forgotten >/dev/null
expect_count "forgotten: khaki after F2" -eq 0 forgotten 0 0 800 600 $KHAKI
expect_count "forgotten: background under the menu" -eq $((800 * 540)) forgotten 0 60 800 600 $BG

press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
finish
