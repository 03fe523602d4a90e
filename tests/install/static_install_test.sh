#!/usr/bin/env bash
# A static Drelk, installed: configures and builds the library alone with
# DRELK_SHARED_LIBS=OFF in a scratch folder, then builds and runs the
# consumer against its install with find_package and with
# `pkg-config --static`, as install_test.sh does for the shared one.
#   static_install_test.sh SOURCE_DIR CXX
set -euo pipefail
src=$(readlink -f "$1")
cxx=$2
tmp=$(mktemp -d /tmp/drelk-static.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cmake -S "$src" -B "$tmp/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
  -DDRELK_SHARED_LIBS=OFF -DDRELK_BUILD_TESTS=OFF -DDRELK_BUILD_EXAMPLES=OFF >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; exit 1; }
cmake --build "$tmp/build" -j 4 >"$tmp/build.log" 2>&1 || { tail -40 "$tmp/build.log"; exit 1; }
for mode in cmake pkg-config; do
  bash "$src/tests/install/install_test.sh" "$mode" "$tmp/build" "$src" "$cxx"
done
