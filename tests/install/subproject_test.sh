#!/usr/bin/env bash
# Builds tests/install/subproject, a game's own project that takes Drelk in
# from source, runs its program headless from its build folder, installs it
# and runs it from there.
#   subproject_test.sh add_subdirectory|FetchContent SOURCE_DIR CXX
# FetchContent fetches from a file:// URL of a Git repository made from the
# source tree as it is (tracked and new files), so nothing comes from the
# network. GoogleTest is hidden from the taker's configure: a taker without
# it configures, as Drelk's tests are not built inside another project.
set -euo pipefail
way=$1
src=$(readlink -f "$2")
cxx=$3
tmp=$(mktemp -d /tmp/drelk-subproject.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/tree_copy.sh"

args=(-DDRELK_WAY="$way")
case "$way" in
  add_subdirectory) args+=(-DDRELK_SOURCE="$src") ;;
  FetchContent)
    copy_tree "$src" "$tmp/origin"
    git -C "$tmp/origin" init -q
    git -C "$tmp/origin" add -A
    git -C "$tmp/origin" -c user.name=test -c user.email=test@localhost commit -qm "Drelk as it is"
    args+=(-DDRELK_GIT_URL="file://$tmp/origin" -DDRELK_GIT_TAG="$(git -C "$tmp/origin" rev-parse HEAD)")
    ;;
  *) echo "usage: $0 add_subdirectory|FetchContent SOURCE_DIR CXX" >&2; exit 2 ;;
esac

cmake -S "$src/tests/install/subproject" -B "$tmp/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$tmp/prefix" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  "${args[@]}" >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; exit 1; }

# Every target Drelk adds is named drelk_...; none of its tests, examples
# or demonstration is among them.
targets=$(cmake --build "$tmp/build" --target help | sed -n 's/^\([^ :]*\): .*/\1/p' |
  grep -vE '^(all|clean|help|install|install/local|install/strip|list_install_components|rebuild_cache|edit_cache|game|build.ninja)$' |
  grep -vE '^(CMakeFiles|_deps)/|\.(o|a|so)$|/' || true)
stray=$(echo "$targets" | grep -vE '^drelk(_|$)' || true)
[ -z "$stray" ] || { echo "targets not named drelk_...: $stray"; exit 1; }
for unwanted in drelk_tests drelk_demo drelk_example_bounce drelk_example_assets; do
  if echo "$targets" | grep -qx "$unwanted"; then echo "$unwanted is built inside a taker"; exit 1; fi
done

cmake --build "$tmp/build" -j 4 >"$tmp/build.log" 2>&1 || { tail -40 "$tmp/build.log"; exit 1; }
"$tmp/build/game"
[ -n "$targets" ] && echo "Drelk's targets: "$targets

# The taker's install holds its own program and nothing of Drelk's, and the
# program runs from there.
cmake --install "$tmp/build" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }
installed=$(cd "$tmp/prefix" && find . -type f | sort)
[ "$installed" = "./bin/game" ] || { echo "the taker's install holds: $installed"; exit 1; }
(cd / && "$tmp/prefix/bin/game")
echo "ok: $way"
