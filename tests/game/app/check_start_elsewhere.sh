#!/usr/bin/env bash
# The program started from folders other than its own: it reads its data from its own folder,
# so a start with a bad option gets as far as the option check (code 2, not the missing-data
# error of code 1), and a second copy started elsewhere while the first runs says that another
# copy runs and ends with code 0. Runs the program itself on SDL's dummy video and audio, with
# settings, data and runtime folders of its own.
#
#   bash check_start_elsewhere.sh PROGRAM
set -uo pipefail
program=$1
scratch=$(mktemp -d)
first_pid=""
finish() {
  if [[ -n $first_pid ]]; then
    kill "$first_pid" 2>/dev/null
    wait "$first_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap finish EXIT
mkdir -p "$scratch"/{home,config,data,runtime,one,two}
chmod 700 "$scratch/runtime"

# The program in FOLDER with the remaining arguments.
program_in() {
  local folder=$1
  shift
  cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_RUNTIME_DIR="$scratch/runtime" ASAN_OPTIONS=detect_leaks=0 timeout 120 "$program" "$@"
}
failed=0

(program_in "$scratch/one" -nosuchoption) >"$scratch/option.log" 2>&1
code=$?
if [[ $code -ne 2 ]] || ! grep -q "Invalid command line parameter: -nosuchoption" "$scratch/option.log"; then
  echo "a start from another folder with a bad option ended with code $code:"
  cat "$scratch/option.log"
  failed=1
fi

(program_in "$scratch/one") >"$scratch/first.log" 2>&1 &
first_pid=$!
# The first copy holds its guard once its lock file exists.
for _ in $(seq 600); do
  compgen -G "$scratch/runtime/*Mutex.lock" >/dev/null && break
  kill -0 "$first_pid" 2>/dev/null || break
  sleep 0.1
done
if ! compgen -G "$scratch/runtime/*Mutex.lock" >/dev/null; then
  echo "the first copy, started from another folder, holds no guard:"
  cat "$scratch/first.log"
  exit 1
fi
(program_in "$scratch/two") >"$scratch/second.log" 2>&1
code=$?
if [[ $code -ne 0 ]] || ! grep -q "is already running for this user" "$scratch/second.log"; then
  echo "a second copy from a third folder ended with code $code:"
  cat "$scratch/second.log"
  failed=1
fi
exit $failed
