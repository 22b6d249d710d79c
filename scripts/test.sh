#!/usr/bin/env bash
# The whole check: install, ASan+UBSan build with tests and benchmarks, CTest, a ThreadSanitizer
# pass over the threaded tests, each fuzz target briefly on its seeds, and the frame regions'
# instruction counts against their budgets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${WEXO_FUZZ_SECONDS:-20}
werror=${WEXO_WERROR:-ON}
# Line tables are enough for sanitizer and crash traces and keep the trees several times smaller.
debug_flags=${WEXO_DEBUG_FLAGS:--g1}
# Each tree is removed once its stage passed, so the whole run fits on a small disk; a failing
# stage keeps its tree to look into. WEXO_KEEP_BUILDS=1 keeps them all.
keep_builds=${WEXO_KEEP_BUILDS:-0}
free_tree() { [ "$keep_builds" = 1 ] || rm -rf "$1"; }
# CPU seconds (user and system) of this shell's finished children: a stage's share tells how long
# it would take on fewer cores.
cpu_seconds() {
  sed 's/.*) //' "/proc/$$/stat" |
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) / hz }'
}
start_all=$SECONDS
stage() { echo; echo "=== $1"; stage_start=$SECONDS; stage_cpu=$(cpu_seconds); }
done_stage() {
  echo "=== $1 took $((SECONDS - stage_start)) s (CPU $(($(cpu_seconds) - stage_cpu)) s)"
}
# The ten longest tests of a tree's last CTest run, passed or not: a test drifting towards its
# timeout shows here runs before it fails one. The list is cut by a reader of the whole input:
# `head` would leave early, and the sort still writing would end on SIGPIPE, failing the run.
slowest_tests() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  echo "slowest tests (wall seconds):"
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^Test time = / { printf "%8.1f  %s\n", $4, name }' "$log" |
    sort -rn | awk 'NR <= 10'
}

stage install
bash "$root/scripts/install.sh"
df -h "$root" | tail -n 1 | awk '{print "disk: " $4 " free of " $2}'
done_stage install

# ccache, when installed, serves the three builds from its default folder. Paths inside the
# checkout are hashed relative to it and the working folder is left out of the hash (debug
# information names it), so a fresh clone in another folder hits what earlier builds cached.
launcher=
if command -v ccache >/dev/null 2>&1; then
  launcher=ccache
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  # The cache is shared with every build on the machine: below 10G (the default is 5G) the three
  # trees and the working trees could evict one another.
  limit_mb=$(ccache -k max_size | awk '{
    n = $1 + 0; u = $1; sub(/^[0-9.]+ */, "", u); u = substr(u, 1, 1)
    if (n == 0) { print 1e9; exit }   # 0 means no limit
    printf "%d", n * (u == "T" ? 1e6 : u == "G" ? 1e3 : u == "M" ? 1 : u ~ /[kK]/ ? 1e-3 : 1e-6) }')
  [ "$limit_mb" -ge 10000 ] || export CCACHE_MAXSIZE=10G
  # This run's own hits, apart from other builds sharing the cache.
  export CCACHE_STATSLOG=$root/build/ccache-stats.log
  mkdir -p "$root/build"
  rm -f "$CCACHE_STATSLOG"
fi
launcher_flags=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")

stage "asan build"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWEXO_SANITIZE=asan \
      -DWEXO_TESTS=ON -DWEXO_BENCH=ON -DWEXO_WERROR="$werror" \
      -DCMAKE_C_FLAGS_DEBUG="$debug_flags" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
      "${launcher_flags[@]}" >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
done_stage "asan build"

stage "asan tests"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
asan_tests=0
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" || asan_tests=$?
slowest_tests "$root/build/asan"
[ "$asan_tests" = 0 ] || exit "$asan_tests"
# Every benchmark once at the least time, a smoke run and no measurement: one that crashes, or
# skips with an error (its exit code stays 0), fails the run.
for bench in "$root"/build/asan/*_bench; do
  "$bench" --benchmark_min_time=0 >"$root/build/asan/bench-smoke.log" 2>&1 &&
    ! grep -q "ERROR OCCURRED" "$root/build/asan/bench-smoke.log" ||
    { tail -n 40 "$root/build/asan/bench-smoke.log"; echo "benchmark $(basename "$bench") failed"; exit 1; }
done
# A sample of the generated data seeds the fuzzers too; the fuzz tree does not generate it.
rm -rf "$root/build/sample-seeds"
"$root/build/asan/write_seeds" "$root/build/sample-seeds" "$root/build/asan"
free_tree "$root/build/asan"
done_stage "asan tests"

stage "tsan build and threaded tests"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWEXO_SANITIZE=tsan \
      -DWEXO_TESTS=ON -DWEXO_BENCH=OFF -DWEXO_THREADED_ONLY=ON -DWEXO_WERROR="$werror" \
      -DCMAKE_C_FLAGS_DEBUG="$debug_flags" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
      "${launcher_flags[@]}" >/dev/null
# Only the threaded tests' programs are built: the game program, the tools and the first data
# are not needed here.
cmake --build "$root/build/tsan" -j "$jobs" --target threaded_tests
# Address-space layout randomisation of newer kernels can break TSan's shadow mapping.
tsan_run=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  tsan_run=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} "${tsan_run[@]}" \
  ctest --test-dir "$root/build/tsan" -L threaded --output-on-failure -j "$jobs" --no-tests=ignore
free_tree "$root/build/tsan"
done_stage "tsan build and threaded tests"

stage "fuzz build and runs"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DWEXO_FUZZ=ON -DWEXO_TESTS=OFF -DWEXO_BENCH=OFF -DWEXO_WERROR="$werror" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $debug_flags -DNDEBUG" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $debug_flags -DNDEBUG" \
      "${launcher_flags[@]}" >/dev/null
cmake --build "$root/build/fuzz" -j "$jobs"
seeds="$root/build/fuzz/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
if [ -x "$root/build/fuzz/write_seeds" ]; then
  "$root/build/fuzz/write_seeds" "$seeds"
fi
if [ -d "$root/build/sample-seeds" ]; then
  cp -r "$root/build/sample-seeds/." "$seeds/"
fi
# Each target runs on a copy of its seeds; the targets run side by side, one per core.
run_fuzz_target() {
  local target=$1 root=$2 seeds=$3 seconds=$4
  local name corpus
  name=$(basename "$target" _fuzz)
  corpus="$root/build/fuzz/corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  [ -d "$seeds/$name" ] && cp -r "$seeds/$name/." "$corpus/"
  # A JPEG 2000 header is refused from its size marker before any large table is built, so an
  # input that takes a second is a fault there.
  local timeout=()
  [ "$name" = j2k ] && timeout=(-timeout=1)
  if ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
       "${timeout[@]}" -print_final_stats=0 "$corpus" >"$root/build/fuzz/$name.log" 2>&1; then
    echo "--- $name: ok"
  else
    echo "--- $name: FAILED"
    tail -n 60 "$root/build/fuzz/$name.log"
    return 1
  fi
}
export -f run_fuzz_target
fuzz_failed=0
find "$root/build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort |
  xargs -r -P "$jobs" -I{} bash -c 'run_fuzz_target "$@"' _ {} "$root" "$seeds" "$fuzz_seconds" ||
  fuzz_failed=1
done_stage "fuzz build and runs"
[ "$fuzz_failed" = 0 ] || { echo "a fuzz target failed"; exit 1; }

# Whole frames of the level, the two water courses and the main menu, counted in instructions
# under callgrind in the Release tree (optimised code, as a player runs it) against the budgets
# in bench/instr_count.cpp for the drawing loops this processor runs (with AVX2 or without): a
# drawing change that makes a frame dearer fails here, where a time could not be trusted. The four counts run side by side on the one instr_count built first.
stage "frame instruction budgets"
(source "$root/scripts/release-tree.sh" && cmake --build "$tree" -j "$jobs" --target instr_count)
counts="$root/build/frame-counts"
rm -rf "$counts"
mkdir -p "$counts"
regions=(level-frame open-water-frame water-cliff-frame menu-frame)
count_pids=()
for region in "${regions[@]}"; do
  bash "$root/scripts/count_instructions.sh" --built "$region" >"$counts/$region.log" 2>&1 &
  count_pids+=($!)
done
counts_failed=0
for i in "${!regions[@]}"; do
  wait "${count_pids[$i]}" || { counts_failed=1; echo "--- ${regions[$i]}: FAILED"; }
  cat "$counts/${regions[$i]}.log"
done
done_stage "frame instruction budgets"
[ "$counts_failed" = 0 ] || { echo "a frame region failed its instruction count"; exit 1; }

# The closing figures are for reading only and never decide the run: with CCACHE_DISABLE no log
# is written, and some ccache versions crash on a missing one.
if [ -n "$launcher" ] && [ -s "$CCACHE_STATSLOG" ]; then
  echo
  echo "ccache, this run:"
  ccache --show-log-stats || true
fi
echo
echo "all stages passed in $((SECONDS - start_all)) s"
