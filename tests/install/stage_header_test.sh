#!/usr/bin/env bash
# The staging of public headers (cmake/stage_header.cmake): includes of other
# public headers become <drelk/...>, the standard library's stay, and any
# include a game could not follow stops the build with the header's name.
#   stage_header_test.sh SOURCE_DIR
set -uo pipefail
script=$(readlink -f "$1")/cmake/stage_header.cmake
tmp=$(mktemp -d /tmp/drelk-stage.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
public="drelk/drelk.h|app/fps.h|platform/win32/win32.h"
failures=0

stage() {  # stage LINE...: the header of those lines staged into $tmp/out.h
  printf '%s\n' "// a public header" "#pragma once" "$@" >"$tmp/in.h"
  rm -f "$tmp/out.h"
  cmake -DSOURCE="$tmp/in.h" -DOUTPUT="$tmp/out.h" -DNAME=display/sample.h -DPUBLIC="$public" \
    -P "$script" >"$tmp/log" 2>&1
}

# Accepted: each line and what the staged header has in its place.
while IFS='=' read -r line want; do
  if ! stage "$line"; then
    echo "FAIL: refused $line:"; cat "$tmp/log"; failures=$((failures + 1)); continue
  fi
  staged=1
  grep -qxF "$want" "$tmp/out.h" || staged=0
  if [ "$line" != "$want" ] && grep -qxF "$line" "$tmp/out.h"; then staged=0; fi
  if [ "$staged" = 0 ]; then
    echo "FAIL: $line staged as:"; cat "$tmp/out.h"; failures=$((failures + 1))
  fi
done <<'CASES'
#include "app/fps.h"=#include <drelk/app/fps.h>
#include "platform/win32/win32.h"=#include <drelk/platform/win32/win32.h>
#  include   "app/fps.h"=#include <drelk/app/fps.h>
#include "drelk/drelk.h"=#include <drelk/drelk.h>
#include <cstdint>=#include <cstdint>
CASES

# The rest of the header is kept as it was.
stage '#include "app/fps.h"' 'int Answer();  // "app/fps.h" named in a comment'
if ! grep -qxF 'int Answer();  // "app/fps.h" named in a comment' "$tmp/out.h" ||
   ! grep -qxF '// a public header' "$tmp/out.h"; then
  echo "FAIL: staging changed more than the includes:"; cat "$tmp/out.h"; failures=$((failures + 1))
fi

# Refused: internal headers, other libraries' headers, computed includes.
while IFS= read -r line; do
  if stage '#include "app/fps.h"' "$line"; then
    echo "FAIL: accepted $line"; failures=$((failures + 1))
  elif ! grep -q "display/sample.h is public" "$tmp/log"; then
    echo "FAIL: refusing $line does not name the header:"; cat "$tmp/log"; failures=$((failures + 1))
  fi
done <<'CASES'
#include "platform/ddraw/ddraw_state.h"
#include "platform/backend/backend.h"
#include <SDL.h>
#include <ft2build.h>
#include <fontconfig/fontconfig.h>
#include FT_FREETYPE_H
CASES

[ "$failures" = 0 ] && echo "ok" || exit 1
