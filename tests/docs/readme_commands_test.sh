#!/usr/bin/env bash
# The README's commands, in the order it shows them, each on a machine that
# has run only the commands before it, in a copy of the tree:
#   readme_commands_test.sh SOURCE_DIR
# The commands are the README's indented command lines; `./tools/run-tests`
# (this test's own caller) is left out, and with it the test packages, which
# are hidden: CMake cannot find GoogleTest or Google Benchmark, so a command
# that needs them fails as on a machine that only ran `./tools/run-demo`.
# `./mygame` and the other games run under a private Xvfb, and each is ended
# with Esc once a window shows; every command must end with status 0.
# The default install into /usr/local goes into $HOME/drelk instead, with the
# tools pointed at it as the README says for that case. The example game is
# the README's first C++ block saved as main.cpp, with the CMake block that
# finds the package beside it, in a folder of its own.
set -uo pipefail
src=$(readlink -f "$1")
source "$src/tests/e2e/lib.sh" /bin/true "$src"
. "$src/tests/install/tree_copy.sh"
set -m  # each command in a process group of its own

tree=$E2E_TMP/tree
game=$E2E_TMP/mygame
export HOME=$E2E_TMP/home
mkdir -p "$HOME" "$game"
copy_tree "$src" "$tree"
readme=$tree/README.md

cat >"$E2E_TMP/hide.cmake" <<'HIDE'
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON)
HIDE
export CMAKE_TOOLCHAIN_FILE=$E2E_TMP/hide.cmake
export CMAKE_BUILD_PARALLEL_LEVEL=4
export PKG_CONFIG_PATH=$HOME/drelk/lib/pkgconfig CMAKE_PREFIX_PATH=$HOME/drelk

awk '/^```cpp/ { n++; if (n == 1) { on = 1; next } } /^```/ { on = 0 } on' "$readme" >"$game/main.cpp"
awk '/^```cmake/ { on = 1; block = ""; next } /^```/ { if (on && block ~ /find_package\(drelk/) printf "%s", block; on = 0 }
     on { block = block $0 "\n" }' "$readme" >"$game/CMakeLists.txt"
[ -s "$game/main.cpp" ] || { fail "the README shows no C++ block"; finish; }
grep -q 'find_package(drelk' "$game/CMakeLists.txt" || { fail "the README shows no find_package project"; finish; }

# Indented lines outside fenced blocks, after a blank line or another one.
mapfile -t commands < <(awk '/^```/ { fence = !fence; prev = ""; next }
  !fence && /^    [^ ]/ && (prev == "" || prev ~ /^    [^ ]/) { print substr($0, 5) }
  { prev = $0 }' "$readme")
[ "${#commands[@]}" -ge 8 ] || { fail "only ${#commands[@]} commands found in the README"; finish; }

start_xvfb 800x600x24

# run_command FOLDER COMMAND: runs it; a game it starts is ended with Esc.
run_command() {
  local folder=$1 command=$2 pid status=0 deadline=$((SECONDS + 420)) window=""
  echo "== ($folder) $command"
  (cd "$folder" && exec bash -c "$command") >"$E2E_TMP/command.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    # Any window: games name theirs (SetGameName); a fatal report's box
    # is a window too, and Esc dismisses it, and then the status shows it.
    window=$(xdotool search --onlyvisible --name '.' 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      sleep 0.5
      press Escape
      break
    fi
    sleep 0.2
  done
  # A game that saw Esc ends at once; a build has its own deadline.
  [ -n "$window" ] && deadline=$((SECONDS + 15))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    fail "still running: $command"
  else
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "status $status: $command"
  fi
  [ "$status" = 0 ] || tail -n 30 "$E2E_TMP/command.log" >&2
  [ -z "$window" ] || echo "   (its window showed; ended with Esc)"
  return "$status"
}

ran=0
for command in "${commands[@]}"; do
  case "$command" in
    ./tools/run-tests*) continue ;;
    "cmake --install "*) command="$command --prefix $HOME/drelk" ;;
  esac
  folder=$tree
  case "$command" in
    *mygame* | "cmake -S . -B build" | "cmake --build build") folder=$game ;;
  esac
  run_command "$folder" "$command" || break
  ran=$((ran + 1))
done
echo "$ran of ${#commands[@]} commands ran"
finish
