#!/usr/bin/env bash
# Builds the program without sanitizers and runs it with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DWEXO_TESTS=OFF -DWEXO_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target wexo_game
exec "$root/build/release/wexo_game" "$@"
