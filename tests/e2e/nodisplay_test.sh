# With no display at all the game does not run unseen: it exits with status
# 1 and prints the fatal report on stderr, in UTF-8.
#
# Layer: tests (end to end), the SDL2 backend with nothing to show on.
source "$(dirname "$0")/lib.sh" "$@"

# No X, no Wayland, no driver named on purpose; a runtime folder with no
# compositor's socket in it.
(cd "$E2E_TMP" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  XDG_RUNTIME_DIR="$E2E_TMP" timeout -k 5 30 "$E2E_GAME" >game.out 2>game.err) &
E2E_GAME_PID=$!
wait_game 35
[ "$E2E_STATUS" = 1 ] || fail "exit status $E2E_STATUS, expected 1"
for text in "Программа прервана" "Ошибка в DirectDrawCreate"; do
  grep -qF "$text" "$E2E_TMP/game.err" || fail "stderr lacks \"$text\""
done
finish
