#!/usr/bin/env bash
# The layer check must catch planted upward and sideways includes and accept downward ones.
set -u
root=${1:?root folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/base" "$work/graphics" "$work/widgets" "$work/display" "$work/game"
expect() {  # expect pass|fail FILE TEXT
  local want=$1 file=$2 text=$3
  rm -f "$work"/*/*.cpp
  printf '%s\n' "$text" > "$work/$file"
  if bash "$root/tests/rules/check_include_layers.sh" "$work" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "expected $want for $file: $text"; exit 1
  fi
}
expect pass base/A.cpp       '#include "base/Buffer.h"'
expect pass base/A.cpp       '#include "platform/w32/types.h"'
expect pass graphics/A.cpp   '#include "formats/ImageLib.h"'
expect pass game/A.cpp       '#include "app/WexoAppBase.h"'
expect pass base/A.cpp       '#include <vector>'
expect fail base/A.cpp       '#include "graphics/Color.h"'
expect fail base/A.cpp       '  #  include "formats/PakFile.h"'
expect fail widgets/A.cpp    '#include "display/DDImage.h"'
expect fail display/A.cpp    '#include "app/WexoAppBase.h"'
expect fail graphics/A.cpp   '#include "game/world/Level.h"'
echo "ok"
