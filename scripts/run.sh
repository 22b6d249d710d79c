#!/usr/bin/env bash
# Builds the program without sanitizers and runs it in its own folder with the given arguments.
# A second run goes straight to the program: the package check is skipped while
# scripts/packages.txt is unchanged, the configure while the tree is configured (the build
# reconfigures itself when a CMake file changed), and the build says nothing when it has
# nothing to do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$root/build/release
bash "$root/scripts/install.sh"
# The same Release tree as the README's benchmark command, so neither configures it away from
# the other.
if [ ! -f "$tree/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
if [ -x "$tree/wexo_game" ]; then
  # A rebuild lists its steps; with nothing to do (only the check of the source globs) it says
  # nothing.
  (cd "$tree" && ninja wexo_game) | {
    grep --line-buffered -v -e '^ninja: no work to do\.$' \
         -e 'Re-checking globbed directories\.\.\.$' || true
  }
else
  cmake --build "$tree" --target wexo_game
fi
# The program reads its data (written there by the build) from its own folder, and keeps the
# player's files there.
cd "$tree"
exec ./wexo_game "$@"
