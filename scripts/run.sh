#!/usr/bin/env bash
# Builds the program without sanitizers and runs it with the given arguments. A second run goes
# straight to the program: the package check is skipped while scripts/packages.txt is unchanged,
# the configure while the tree is configured (the build reconfigures itself when a CMake file
# changed), and the build says nothing when it has nothing to do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/release-tree.sh"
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
exec "$tree/wexo_game" "$@"
