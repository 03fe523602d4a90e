# On a machine with no fonts at all the demonstration still shows its text,
# in the built-in bitmap face, and says once on stderr which face it asked
# for and which Debian package provides it.
#
# Layer: tests (end to end), under a private Xvfb, with a fontconfig
# configuration of the test's own that holds no font.
source "$(dirname "$0")/lib.sh" "$@"

mkdir -p "$E2E_TMP/fonts"
cat >"$E2E_TMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<fontconfig><dir>$E2E_TMP/fonts</dir><cachedir>$E2E_TMP/fontcache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE="$E2E_TMP/fonts.conf"

start_xvfb 800x600x24
start_game
wait_window >/dev/null
wait_count -gt 30 30 15 800 28 255 255 40 10 || fail "no yellow status line"
screenshot shown >/dev/null
expect_count "white menu lines" -gt 60 shown 30 30 800 58 255 255 255
expect_count "yellow outside the status line" -eq 0 shown 0 28 800 600 255 255 40
press Escape
wait_game 10
[ "$E2E_STATUS" = 0 ] || fail "exit status after Esc: $E2E_STATUS"
said=$(grep -c '^drelk: font "Arial Cyr" bold: no installed face has Cyrillic letters (Debian package fonts-liberation2 provides Liberation Sans); using the built-in bitmap face$' "$E2E_TMP/game.err")
[ "$said" = 1 ] || fail "the missing face was said $said times, expected once"
[ "$(grep -c '^drelk: font ' "$E2E_TMP/game.err")" = 1 ] || fail "more than one line about fonts"
finish
