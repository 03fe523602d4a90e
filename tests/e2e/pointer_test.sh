# The mouse and typed text at 800 x 600, where the canvas is the screen.
#
# Layer: tests (end to end), under a private Xvfb with the SDL2 backend.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/pointer_checks.sh"

E2E_SCALE_NUM=1
E2E_SCALE_DEN=1
E2E_BAR=0
pointer_checks 800 600
finish
