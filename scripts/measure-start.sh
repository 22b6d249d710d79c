#!/usr/bin/env bash
# Measures the program's start on a virtual X server: the time from exec to the first frame
# shown, the peak resident memory 3 s after exec, the CPU share from 3 s to 8 s, and whether a GL
# library is mapped. A measurement, not a test: it prints figures and fails only when it cannot
# measure.
#
#   bash scripts/measure-start.sh [PROGRAM]    (default: build/release/wexo_game)
#
# The program gets fresh, empty settings folders (HOME and the XDG folders) and works in one of
# them. "First frame shown" is seen from outside, so any build can be measured the same way: the
# script polls the X server as fast as it can until the program's window is mapped and the pixel
# at its centre is no longer black, read back with xwd, and prints the interval between the last
# poll that saw nothing and the first that saw the frame (wide on a busy machine, where starting
# the X tools is slow). Needs Xvfb (xvfb), xwininfo (x11-utils) and xwd (x11-apps).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/release/wexo_game}
if [[ ! -x $program ]]; then
  echo "measure-start: no program at $program (build it with scripts/run.sh)" >&2
  exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
for tool in Xvfb xwininfo xwd od; do
  if ! command -v "$tool" >/dev/null; then
    echo "measure-start: $tool is missing (bash scripts/install.sh installs it)" >&2
    exit 2
  fi
done

scratch=$(mktemp -d)
xvfb_pid=""
program_pid=""
finish() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

# A display number nobody uses.
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
    display=$n
    break
  fi
done
if [[ -z $display ]]; then
  echo "measure-start: no free display number" >&2
  exit 2
fi
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [[ -S /tmp/.X11-unix/X$display ]] && break
  sleep 0.01
done
export DISPLAY=:$display
if ! xwininfo -root >/dev/null 2>&1; then
  echo "measure-start: Xvfb did not start" >&2
  exit 2
fi

now_ns() { date +%s%N; }

mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/work"
# The program starts on the data the build wrote beside it; a copy keeps its player files out of
# the build tree.
cp -R "$(dirname "$program")/data" "$scratch/work/"
start=$(now_ns)
(
  cd "$scratch/work"
  exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" "$program" >"$scratch/program.log" 2>&1
) &
program_pid=$!

# The program's top-level window (SDL names its class after the program), or nothing.
program_window() {
  xwininfo -root -tree 2>/dev/null |
    awk -v n="\"$(basename "$program")\"" 'index($0, n) {print $1; exit}'
}

# The 32-bit pixel at the centre of a window, in hex, read from an xwd dump; fails while the
# window is not mapped.
centre_pixel() {
  local dump=$scratch/shot.xwd
  xwd -silent -id "$1" >"$dump" 2>/dev/null || return 1
  local -a h
  read -r -a h < <(od -An -tu4 --endian=big -N 100 "$dump" | tr -s ' \n' ' ')
  # XWD header: header_size, ..., width [4], height [5], bits_per_pixel [11], bytes_per_line
  # [12], ncolors [19]; the colour map (12 bytes an entry) follows the header.
  [[ ${#h[@]} -ge 20 && ${h[11]} -eq 32 ]] || return 1
  local offset=$((h[0] + h[19] * 12 + (h[5] / 2) * h[12] + (h[4] / 2) * 4))
  od -An -tx4 -j "$offset" -N 4 "$dump" | tr -d ' \n'
}

# Each poll looks once; the frame came after the last poll that saw nothing began and before
# the first one that saw it ended.
window=""
before_ns=$start
deadline=$((start + 20 * 1000000000))
while :; do
  poll_start=$(now_ns)
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "measure-start: the program ended before showing a frame; its output:" >&2
    cat "$scratch/program.log" >&2
    exit 1
  fi
  if ((poll_start > deadline)); then
    echo "measure-start: no frame within 20 s" >&2
    exit 1
  fi
  [[ -z $window ]] && window=$(program_window)
  if [[ -n $window ]]; then
    pixel=$(centre_pixel "$window" || true)
    if [[ -n $pixel && $((16#$pixel & 16#FFFFFF)) -ne 0 ]]; then
      after_ns=$(now_ns)
      break
    fi
  fi
  before_ns=$poll_start
done

clock_ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
sleep_until() {
  local wait_ns=$(($1 - $(now_ns)))
  ((wait_ns > 0)) && sleep "$(awk -v n="$wait_ns" 'BEGIN {printf "%.3f", n / 1e9}')"
  return 0
}

sleep_until $((start + 3000000000))
peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$program_pid/status")
threads=$(awk '/^Threads:/ {print $2}' "/proc/$program_pid/status")
# SDL itself links libdrm and libgbm; the GL stack is what it loads on top of them.
gl=$(awk '{print $6}' "/proc/$program_pid/maps" |
  grep -E '/lib(GL|GLX|EGL|GLES|GLdispatch|LLVM)[^/]*\.so|/dri/' | sort -u || true)
cpu_from=$(cpu_ticks)
from_ns=$(now_ns)
sleep_until $((start + 8000000000))
cpu_to=$(cpu_ticks)
to_ns=$(now_ns)

echo "program:          $program"
echo "first frame:      between $(((before_ns - start) / 1000000)) and $(((after_ns - start) / 1000000)) ms after exec"
echo "peak memory:      $((peak_kb / 1024)) MB (VmHWM $peak_kb kB, 3 s after exec)"
awk -v t="$((cpu_to - cpu_from))" -v hz="$clock_ticks" -v ns="$((to_ns - from_ns))" \
  'BEGIN {printf "CPU share:        %.1f %% of one core (3 s to 8 s after exec)\n", 100 * t / hz / (ns / 1e9)}'
echo "threads:          $threads"
if [[ -n $gl ]]; then
  echo "GL libraries:     mapped:"
  sed 's/^/                    /' <<<"$gl"
else
  echo "GL libraries:     none mapped"
fi
