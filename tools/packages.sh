# Debian packages the project needs, and an installer that installs only the
# missing ones (apt-get as root, through sudo otherwise). Sourced by the
# run-demo and run-tests scripts.

DRELK_BUILD_PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libxext-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core"
DRELK_TEST_PACKAGES="libgtest-dev xvfb xdotool x11-apps python3 sox clang libclang-rt-14-dev"
# git: the FetchContent test fetches Drelk from a file:// Git repository.
DRELK_TEST_PACKAGES="$DRELK_TEST_PACKAGES git"
# The capture: FFmpeg's libraries (the build makes the capture module,
# libdrelk-capture.so, from them when present; libdrelk and games link none
# of them) and ffprobe, which its tests read the files back with.
DRELK_TEST_PACKAGES="$DRELK_TEST_PACKAGES libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg"
# libgl1-mesa-dri: the GL renderer the game falls back to on a 30-bit desktop.
DRELK_TEST_PACKAGES="$DRELK_TEST_PACKAGES libgl1-mesa-dri"
# x11-utils: xwininfo, which finds the fatal report's box; procps: pgrep -P,
# the game under timeout(1).
DRELK_TEST_PACKAGES="$DRELK_TEST_PACKAGES x11-utils procps"
# imagemagick goes without its recommended packages: those add fonts that
# fontconfig would then prefer for "Arial".
DRELK_TEST_PACKAGES_NO_RECOMMENDS="imagemagick"
# The browser build and its tests: Emscripten and Debian's headless Chromium
# (dpkg-dev unpacks FreeType's source package for the web build). Node and
# npm come with Debian's nodejs and npm unless a node is already there
# (drelk_install_web).
DRELK_WEB_PACKAGES="emscripten chromium-headless-shell dpkg-dev fonts-liberation2"
DRELK_BENCH_PACKAGES="libbenchmark-dev libsdl2-ttf-dev libsdl2-gfx-dev liballegro4-dev libsdl2-mixer-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev"

drelk_missing() {
  local missing="" p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}

# drelk_install [--no-install-recommends] PACKAGE...
drelk_install() {
  local flags=""
  if [ "${1:-}" = "--no-install-recommends" ]; then flags="--no-install-recommends"; shift; fi
  local missing
  missing=$(drelk_missing "$@")
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  if [ -z "${DRELK_APT_UPDATED:-}" ]; then
    drelk_apt update -qq || return 1
    DRELK_APT_UPDATED=1
  fi
  # shellcheck disable=SC2086
  drelk_apt install -y -qq $flags $missing
}

# drelk_apt ARG...: apt-get (as root, through sudo otherwise) that waits while
# another package manager holds the locks, as on a freshly booted machine
# whose own updater runs, instead of failing at once. apt itself waits for
# the dpkg lock (DPkg::Lock::Timeout); the package lists' lock of an update
# has no such wait, so a run that could not get a lock is tried again, for
# up to ten minutes.
drelk_apt() {
  local sudo="" log status=0 waited=0
  [ "$(id -u)" = 0 ] || sudo="sudo"
  log=$(mktemp)
  while :; do
    if $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1 | tee "$log"; then
      status=0
      break
    else
      status=$?
    fi
    grep -q "Could not get lock" "$log" && [ "$waited" -lt 600 ] || break
    echo "Waiting for another package manager to finish..."
    sleep 5
    waited=$((waited + 5))
  done
  rm -f "$log"
  return "$status"
}

# drelk_install_web: the browser build's packages, and Node with npm where
# the machine has no node of its own.
drelk_install_web() {
  # shellcheck disable=SC2086
  drelk_install $DRELK_WEB_PACKAGES || return 1
  command -v node >/dev/null 2>&1 || drelk_install nodejs || return 1
  command -v npm >/dev/null 2>&1 || drelk_install npm || return 1
}
