# Debian packages the project needs, and an installer that installs only the
# missing ones (apt-get as root, through sudo otherwise). Sourced by the
# run-demo and run-tests scripts.

DRELK_BUILD_PACKAGES="g++ cmake ninja-build pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core"
DRELK_TEST_PACKAGES="libgtest-dev xvfb xdotool x11-apps python3"
# imagemagick goes without its recommended packages: those add fonts that
# fontconfig would then prefer for "Arial".
DRELK_TEST_PACKAGES_NO_RECOMMENDS="imagemagick"
DRELK_BENCH_PACKAGES="libbenchmark-dev libsdl2-ttf-dev libsdl2-gfx-dev liballegro4-dev libsdl2-mixer-dev"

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
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  echo "Installing:$missing"
  if [ -z "${DRELK_APT_UPDATED:-}" ]; then
    $sudo apt-get update -qq || return 1
    DRELK_APT_UPDATED=1
  fi
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $flags $missing
}
