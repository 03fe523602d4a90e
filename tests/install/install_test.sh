#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, builds tests/install/consumer
# out of tree against it the way a user would, and runs it headless.
#   install_test.sh cmake|pkg-config BUILD_DIR SOURCE_DIR CXX [CXXFLAGS...]
# cmake: find_package(drelk) in the consumer's own CMake project.
# pkg-config: g++ -std=c++20 main.cpp $(pkg-config --cflags --libs drelk), as the README says.
# CXXFLAGS: what the library was built with that its users need too (the
# sanitizers under the asan preset).
# Also checks that the installed demonstration finds the installed library.
set -euo pipefail
mode=$1
build=$(readlink -f "$2")
src=$(readlink -f "$3")
cxx=$4
shift 4
flags=("$@")
tmp=$(mktemp -d /tmp/drelk-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

# Only the public headers, all under drelk/, none of them internal.
bad=$(cd "$prefix/include" && find . -type f ! -path './drelk/*')
[ -z "$bad" ] || { echo "installed outside include/drelk: $bad"; exit 1; }
internal=$(find "$prefix/include" -type f \( -name '*_state.h' -o -path '*/backend/*' -o -name 'font_*' \))
[ -z "$internal" ] || { echo "internal headers installed: $internal"; exit 1; }
if grep -rnE '^[[:space:]]*#[[:space:]]*include.*(ft2build|FT_|SDL|fontconfig)' "$prefix/include"; then
  echo "an installed header includes FreeType, fontconfig or SDL"; exit 1
fi
# The shared library lives in the prefix; a static one is linked with --static.
shared=0
if compgen -G "$prefix/lib*/libdrelk.so*" >/dev/null; then shared=1; fi

case "$mode" in
  cmake)
    CXXFLAGS="${flags[*]:-}" cmake -S "$src/tests/install/consumer" -B "$tmp/consumer" -G Ninja \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Debug >"$tmp/configure.log" ||
      { cat "$tmp/configure.log"; exit 1; }
    cmake --build "$tmp/consumer"
    program=$tmp/consumer/consumer
    # Each installed header compiles on its own with the install alone on the
    # path: its includes resolve inside the install.
    (cd "$prefix/include" && find drelk -name '*.h') | while read -r header; do
      echo "#include <$header>" | "$cxx" -std=c++20 -fsyntax-only -I"$prefix/include" -x c++ - ||
        { echo "installed <$header> does not compile on its own"; exit 1; }
    done
    ;;
  pkg-config)
    libdir=$(dirname "$(find "$prefix" -name drelk.pc)")
    # Moved after the install: the .pc file finds the prefix from its own place.
    mv "$prefix" "$tmp/moved"
    prefix=$tmp/moved
    libdir=${libdir/#$tmp\/prefix/$prefix}
    static=()
    [ "$shared" = 1 ] || static=(--static)
    # shellcheck disable=SC2046
    (cd "$tmp" && "$cxx" -std=c++20 "${flags[@]}" "$src/tests/install/consumer/main.cpp" -o consumer \
      $(PKG_CONFIG_PATH="$libdir" pkg-config "${static[@]}" --cflags --libs drelk))
    program=$tmp/consumer
    # The flags keep the standard a game asked for: a later one stays, an
    # earlier one stops with the reason.
    cflags=$(PKG_CONFIG_PATH="$libdir" pkg-config --cflags drelk)
    printf '#include <drelk/drelk.h>\nstatic_assert(__cplusplus > 202002L, "the standard was lowered");\n' >"$tmp/later.cpp"
    # shellcheck disable=SC2086
    "$cxx" -std=c++2b -fsyntax-only "$tmp/later.cpp" $cflags || { echo "pkg-config drelk lowered C++23"; exit 1; }
    # shellcheck disable=SC2086
    if "$cxx" -std=c++17 -fsyntax-only "$tmp/later.cpp" $cflags 2>"$tmp/older.log"; then
      echo "C++17 compiled the public headers"; exit 1
    fi
    grep -q 'Drelk needs C++20 or later' "$tmp/older.log" || { echo "C++17 was refused without the reason:"; head -5 "$tmp/older.log"; exit 1; }
    ;;
  *) echo "usage: $0 cmake|pkg-config BUILD_DIR SOURCE_DIR CXX [CXXFLAGS...]" >&2; exit 2 ;;
esac

"$program"

# The installed game and the program just built load the installed library,
# not the build tree's.
if [ "$shared" = 1 ]; then
  for binary in "$prefix/bin/drelk-demo" "$program"; do
    lib=$(ldd "$binary" | awk '/libdrelk/ { print $3 }')
    case "$lib" in
      "$prefix"/*) ;;
      *) echo "$binary loads libdrelk from '${lib:-nowhere}'"; ldd "$binary"; exit 1 ;;
    esac
  done
fi
echo "ok: $mode"
