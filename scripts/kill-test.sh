#!/usr/bin/env bash
# The kill test, run by hand: starts the built program on a private X server with input driven
# by xdotool, ends it with SIGTERM after 2-4 s and checks that it exited with code 0 after its
# exit save (the player file rewritten, whole, the player still in it; the settings file whole)
# and left no temporary file; then kills a start with SIGKILL at a random moment, and the next
# round's start must clean up what that left and find nothing torn. Each round also ends a start
# with SIGTERM in its first 700 ms (code 0 expected), and in turn (eight kinds): SIGTERM while the box of a
# damaged player file is up (code 0 within 2 s, the box's process gone); SIGKILL inside the save
# of the player file, the settings or a recorded demo (a shim kills the process at the save's
# rename, its temporary file written; a high-score save's leftover is planted beside it); or
# SIGKILL inside the first save after a damaged player file (two players in it, a bit of its
# count flipped: the shim kills at the sync of the new file, SIGTERM having closed the box),
# after which the next start must still find both players; or SIGKILL around the save of a won
# level's result (the copy's first level is a short run to its gate), in turn before the save,
# inside it (the shim) and after it, after which the player file must hold the level not won
# when the kill came before or inside the save, and won whole when after: the money with the next
# level opened and the position on it, never the money alone; or a named pipe with no writer in
# the place of the player file, the high scores, the records or the settings (one after the
# other), which must neither hold the start nor keep the next one out; or a "record.dat" of 1 GiB,
# which must not be read whole (the peak memory and the time to end on SIGTERM are checked).
# Every start's log is searched for the one-copy guard turning it away (a lockout). Every wait
# has a limit: a start still running 30 s after its SIGTERM is killed and fails the run.
#
#   bash scripts/kill-test.sh [ROUNDS] [PROGRAM]
#
# ROUNDS defaults to 100. PROGRAM defaults to the Release tree's program (built when missing or
# stale); its "data" folder must sit beside it. Everything runs in a fresh temporary folder with
# its own HOME and XDG folders, so runs side by side never meet. A window manager (openbox) runs
# on the server when installed, as on a desktop (WEXO_KILL_WM=0 leaves it out);
# WEXO_KILL_DISPLAY=N runs the server on :N; WEXO_KILL_ONLY=result makes every round the kill at
# the result dialog alone, =pipe the named pipe (each file in turn), =huge the 1 GiB record file.
# Needs Xvfb, xdotool, xwininfo, ImageMagick's import and python3, and the map writer of the tree
# beside the program (tools/mapwriter/mapwrite).
# The last line sums up; the exit code is 0 when no run failed a check (the temporary folder is
# then removed; otherwise it is kept for a look).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-100}
program=${2:-}

for tool in Xvfb xdotool xwininfo import python3 cc; do
  command -v "$tool" >/dev/null || { echo "kill-test: $tool is not installed" >&2; exit 2; }
done
if [ -z "$program" ]; then
  source "$root/scripts/release-tree.sh"
  cmake --build "$tree" --target wexo_game mapwrite >/dev/null || exit 2
  program=$tree/wexo_game
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] && [ -d "$(dirname "$program")/data" ] || {
  echo "kill-test: $program or its data folder is missing" >&2
  exit 2
}
mapwrite=$(dirname "$program")/tools/mapwriter/mapwrite
[ -x "$mapwrite" ] || { echo "kill-test: $mapwrite is missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wexo-kill.XXXXXX")
server_pid=
wm_pid=
driver_pid=
pid=
# Ends what this script started, the program of an interrupted run first; waits up to 10 s.
cleanup() {
  [ -n "$pid" ] && running "$pid" "$started" && kill -KILL "$pid" 2>/dev/null
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  local i
  for ((i = 0; i < 100; i++)); do
    [ -z "$(jobs -pr)" ] && break
    sleep 0.1
  done
  [ -n "$(jobs -pr)" ] && kill -KILL $(jobs -pr) 2>/dev/null
  # By their ids: a bare wait would also wait for the filter of this script's own stderr.
  local left
  left=$(jobs -p)
  [ -n "$left" ] && wait $left 2>/dev/null
}
trap cleanup EXIT

# The program works in a folder of its own: a copy, so the player files of the tree stay.
game=$work/game
mkdir -p "$game" "$work/home"
cp "$program" "$game/wexo_game"
cp -r "$(dirname "$program")/data" "$game/data"
# The first level of the copy is a short run on flat ground: three coins (score, so that a won
# result changes the money) and the gate a second's run right of the hero.
cat >"$work/short.txt" <<'MAP'
map version=4 width=1600 height=1200 header="short level"
settings flags=0 time_limit=0 coin_life=0 moving_coins=0
layer player parallax=1
proto folder type=100 flags=0x4
proto hero type=1001 flags=0xB
proto ground type=200 image="data\maps\pictures\ground.tga"
proto coin type=1103 flags=0x9
proto gate type=1105 image="data\maps\pictures\gate_face.tga" flags=0x9
proto flag type=1106 flags=0x8
object hero proto=hero x=-600 y=200 box=-11,-40,22,40 layer=player
object g1 proto=ground x=-800 y=200 box=0,0,800,64 layer=player
object g2 proto=ground x=0 y=200 box=0,0,800,64 layer=player
object c1 proto=coin x=-520 y=170 box=-8,-8,16,16 layer=player kind=0
object c2 proto=coin x=-460 y=170 box=-8,-8,16,16 layer=player kind=0
object c3 proto=coin x=-400 y=170 box=-8,-8,16,16 layer=player kind=0
object exit proto=folder x=-324 y=136 box=0,0,88,64 layer=player
object gate proto=gate x=-300 y=136 box=0,0,64,64 parent=exit layer=player
object flag proto=flag x=-324 y=140 box=0,0,16,60 parent=exit layer=player
wall x1=-800 y1=200 x2=800 y2=200 flags=3
wall x1=-798 y1=200 x2=-798 y2=-600 flags=1
wall x1=798 y1=-600 x2=798 y2=200 flags=1
MAP
"$mapwrite" "$work/short.txt" "$game/data/maps/map1-1.map" || {
  echo "kill-test: the short level did not build" >&2
  exit 2
}
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A private server on the display number WEXO_KILL_DISPLAY names, or on one it picks itself;
# -noreset, or it resets whenever its last client leaves (between runs without a window manager)
# and drops a client that connects meanwhile.
if [ -n "${WEXO_KILL_DISPLAY:-}" ]; then
  echo "${WEXO_KILL_DISPLAY#:}" >"$work/display"
  Xvfb ":${WEXO_KILL_DISPLAY#:}" -screen 0 1024x768x24 -nolisten tcp -noreset 2>"$work/xvfb.log" &
  server_pid=$!
  sleep 1
  kill -0 "$server_pid" 2>/dev/null || { echo "kill-test: Xvfb did not start" >&2; exit 2; }
else
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 4>"$work/display" 2>"$work/xvfb.log" &
  server_pid=$!
fi
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "kill-test: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -1 "$work/display")
if [ "${WEXO_KILL_WM:-1}" != 0 ] && command -v openbox >/dev/null; then
  openbox >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
fi

# Bash reports each start that a signal ended as a "Killed" line of its own; the runs' checks
# say what matters.
exec 2> >(grep --line-buffered -v -E '^[^ ]+: line [0-9]+: +[0-9]+ (Killed|Terminated) ' >&2)

profile=$game/profile.dat
settings=$XDG_CONFIG_HOME/Whisker\ Run/registry.txt

# Prints "ok" or what is wrong with the player file: whole records after its header, the record
# size it states, and the players named after it (the player of the first round by default).
check_profile() {
  python3 - "$profile" "${@:-Kit}" <<'EOF'
import struct, sys
try:
    data = open(sys.argv[1], 'rb').read()
except OSError as e:
    print('missing (%s)' % e.strerror); sys.exit()
if len(data) < 28:
    print('cut (%d bytes)' % len(data)); sys.exit()
count, = struct.unpack_from('<I', data, 0)
size, = struct.unpack_from('<I', data, 24)
if size != 1760 or len(data) != 28 + count * 1760:
    print('torn (count %d, record size %d, %d bytes)' % (count, size, len(data))); sys.exit()
names = [data[28 + i * 1760:28 + i * 1760 + 20].split(b'\0')[0] for i in range(count)]
gone = [n for n in sys.argv[2:] if n.encode() not in names]
print('ok' if not gone else '%s gone (%r)' % (' and '.join(gone), names))
EOF
}

# Writes the player file with the players named after it, each a copy of the first player's
# record under another name, and a bit of its count flipped (not the bit that would make it
# smaller than the records held): a damaged file whose two records are whole.
damage_count_with_players() {
  python3 - "$profile" "$((RANDOM % 31))" "$@" <<'EOF'
import struct, sys
path, bit, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
data = open(path, 'rb').read()
first = data[28:28 + 1760]
records = b''.join(n.encode().ljust(20, b'\0') + first[20:] for n in names)
count = len(names)
bit = bit + 1 if (1 << bit) & count else bit  # a set bit would drop records
header = struct.pack('<I', count ^ (1 << bit)) + data[4:24] + struct.pack('<I', 1760)
open(path, 'wb').write(header + records)
EOF
}

# Prints "ok" or the first line of the settings file that is not a section, a value or empty.
check_settings() {
  [ -f "$settings" ] || { echo missing; return; }
  local bad
  bad=$(grep -v -E '^(\[HKEY_CURRENT_USER\\[^]]*\]|"[^"]*"=(dword:[0-9a-f]{8}|sz:".*"|hex:([0-9a-f]{2}(,[0-9a-f]{2})*)?))?$' \
        "$settings" | head -1)
  [ -z "$bad" ] && echo ok || echo "bad line: $bad"
}

# The temporary files of a save: "NAME.PID.N.tmp" of the settings, the player files and the
# demos (and ".registry.txt.XXXXXX" of older builds' settings).
leftovers() {
  { find "$XDG_CONFIG_HOME" \( -name '.registry.txt.*' -o -name '*.tmp' \) 2>/dev/null
    find "$XDG_DATA_HOME" -name '*.tmp' 2>/dev/null
    find "$game" -maxdepth 1 -name '*.tmp' 2>/dev/null; } | wc -l
}

# The shim that kills the program inside a save: at the rename of the file named by
# WEXO_KILL_AT, the temporary file written and not yet renamed; or at the sync of a temporary
# file of the file named by WEXO_KILL_SYNC, before anything is renamed. With WEXO_KILL_ARMED
# it kills only once the file that names exists, so that the saves before it go through.
cat >"$work/killshim.c" <<'SHIM'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static int armed(void) {
  const char* arm = getenv("WEXO_KILL_ARMED");
  return arm == NULL || *arm == 0 || access(arm, F_OK) == 0;
}
int rename(const char* from, const char* to) {
  const char* at = getenv("WEXO_KILL_AT");
  if (at != NULL && *at != 0 && strstr(to, at) != NULL && armed()) kill(getpid(), SIGKILL);
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return real(from, to);
}
int fsync(int fd) {
  const char* at = getenv("WEXO_KILL_SYNC");
  if (at != NULL && *at != 0 && armed()) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n > 0) {
      path[n] = 0;
      const size_t length = (size_t)n;
      if (strstr(path, at) != NULL && length > 4 && strcmp(path + length - 4, ".tmp") == 0) {
        kill(getpid(), SIGKILL);
      }
    }
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(fd);
}
SHIM
cc -shared -fPIC -O2 -o "$work/killshim.so" "$work/killshim.c" -ldl || {
  echo "kill-test: the save shim did not build" >&2
  exit 2
}

# A save renames a new file over the old one: another inode, another time.
stamp() { stat -c '%i %.9Y' "$profile" 2>/dev/null || echo none; }

# Moves and clicks the pointer over the sky (no button there) and presses harmless keys, until
# stopped.
drive() {
  while :; do
    xdotool mousemove $((RANDOM % 1024)) $((RANDOM % 768)) 2>/dev/null
    xdotool mousemove $((RANDOM % 1024)) $((RANDOM % 90)) click 1 2>/dev/null
    xdotool key --delay 5 space Left Right 2>/dev/null
    sleep 0.0$((RANDOM % 5))
  done
}

# A process's start time, which tells it from a later process given the same id.
start_time() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }

# True while the process $1 that started at $2 runs (a zombie has ended).
running() {
  local fields
  fields=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$fields" ] || return 1
  set -- "$2" $fields
  [ "$2" != Z ] && [ "$2" != X ] && [ "${21}" = "$1" ]
}

hung=0
# Waits up to $3 seconds for the child $1 (started at $2) to end and leaves its exit code in
# $rc. One still running then is killed and counted (a failure); $rc is "hung".
wait_end() {
  local pid=$1 started=$2 limit=$3 i
  for ((i = 0; i < limit * 20; i++)); do
    running "$pid" "$started" || break
    sleep 0.05
  done
  if running "$pid" "$started"; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rc=hung
    return 1
  fi
  wait "$pid" 2>/dev/null
  rc=$?
}

# Starts the program in its folder (the words given before it set its environment) with its
# output in $log; leaves its id in $pid and its start time in $started.
launch() {
  (cd "$game" && exec env "$@") >"$log" 2>&1 &
  pid=$!
  started=$(start_time "$pid")
}

# Ends the run started by launch after a SIGTERM sent by the caller: up to 30 s, then it is
# killed and the run fails as hung.
end_run() {
  local label=$1
  if ! wait_end "$pid" "$started" 30; then
    hung=$((hung + 1))
    failed=$((failed + 1))
    echo "$label: still running 30 s after SIGTERM"
  fi
}

driver_started=
start_driver() {
  drive &
  driver_pid=$!
  driver_started=$(start_time "$driver_pid")
}
stop_driver() {
  local rc  # the run's exit code stays the caller's
  kill "$driver_pid" 2>/dev/null
  wait_end "$driver_pid" "$driver_started" 5
  driver_pid=
}

# A random time between $1 and $2 milliseconds, as seconds for sleep.
random_wait() {
  local ms=$(($1 + (RANDOM * 32768 + RANDOM) % ($2 - $1 + 1)))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

# True when a window whose title begins with $1 is on the server. The list is taken whole
# before it is searched: a search that stops at its first match (grep -q) closes the pipe while
# xwininfo still writes a list longer than a pipe's buffer, and under pipefail the lister ended
# by the broken pipe made the test false with the window there (for as long as the list stayed
# long and the window near its top).
window_up() {
  local windows
  windows=$(xwininfo -root -tree 2>/dev/null)
  grep -qF "\"$1" <<<"$windows"
}

# The process of the run's box titled $1: once a window of that title is on the server, the
# newest child of the run that is the program itself (the desktop shows a box from a fork of the
# program; the program's libraries start children of their own, such as a session bus launcher
# while the display opens, and only the box has a window). Waits up to 30 s; prints nothing
# when no box came.
box_of_run() {
  local title=$1 i child child_start box= newest=0
  for ((i = 0; i < 300; i++)); do
    running "$pid" "$started" || return
    if window_up "$title\""; then
      for child in $(pgrep -P "$pid"); do
        [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$game/wexo_game" ] || continue
        child_start=$(start_time "$child")
        if [ -n "$child_start" ] && [ "$child_start" -ge "$newest" ]; then
          box=$child
          newest=$child_start
        fi
      done
      [ -n "$box" ] && { echo "$box"; return; }
    fi
    sleep 0.1
  done
}

runs=0 failed=0 x_fatal=0 x_ignored=0 lost=0 torn=0 left_after_term=0 left_after_kill=0
cleaned_at_start=0 other_fail=0 term_nonzero=0 lockouts=0 box_slow=0 box_left=0 shim_kills=0
shim_missed=0 shim_left=0 before_handler=0 damaged_rounds=0
damaged_kept=0 result_rounds=0 result_before=0 result_kept=0 result_torn=0 pipe_rounds=0
kills_before_save=0 kills_inside_save=0 kills_after_save=0
pipes_kept=0 huge_rounds=0 huge_peak=0

# Counts a SIGTERM run that did not end with code 0 (one that hung is counted already).
count_term_exit() {
  if [ "$2" != 0 ] && [ "$2" != hung ]; then
    term_nonzero=$((term_nonzero + 1))
    failed=$((failed + 1))
    echo "$1: exit code $2"
  fi
}

# Counts a player file that is not whole with the players named after the label in it.
count_torn_profile() {
  local label=$1 p
  shift
  p=$(check_profile "$@")
  if [ "$p" != ok ]; then
    torn=$((torn + 1))
    failed=$((failed + 1))
    echo "$label: the player file is $p"
  fi
}

# Counts a start the one-copy guard turned away.
count_lockout() {
  if grep -q "is already running" "$2"; then
    lockouts=$((lockouts + 1))
    failed=$((failed + 1))
    echo "$1: the start was kept out as if another copy ran"
  fi
}

# Counts a kill the shim was to make inside a save that did not come.
count_shim_kill() {
  if [ "$2" = 137 ]; then
    shim_kills=$((shim_kills + 1))
    shim_left=$((shim_left + $(leftovers)))
  else
    shim_missed=$((shim_missed + 1))
    failed=$((failed + 1))
    echo "$1: not killed inside the save (exit code $2)"
  fi
}

x_lines() { grep -c "$1" "$2" 2>/dev/null || true; }
# Every X error a run met is shown, ended by it or not.
show_x_errors() {
  echo "$1: X error"
  grep -A3 -e 'X Error of failed request' -e 'X error ignored' "$2" | sed 's/^/    /'
}

# Adds the X errors a run's log shows to the totals, shows them, and leaves the count of those
# that ended the run in the caller's `fatal`.
count_x_errors() {
  local ignored
  fatal=$(x_lines 'X Error of failed request' "$2")
  ignored=$(x_lines 'X error ignored' "$2")
  x_fatal=$((x_fatal + fatal))
  x_ignored=$((x_ignored + ignored))
  if [ $((fatal + ignored)) -gt 0 ]; then show_x_errors "$1" "$2"; fi
}

log=$work/run.log

# One start ended by SIGTERM after 2-4 s with input driven; checks everything.
term_run() {
  local label=$1 before after problems=()
  before=$(stamp)
  local at_start
  at_start=$(leftovers)
  launch ./wexo_game
  sleep 0.3
  start_driver
  sleep "$(random_wait 2000 4000)"
  kill -TERM "$pid" 2>/dev/null
  end_run "$label"
  stop_driver
  runs=$((runs + 1))
  after=$(stamp)
  local fatal
  count_x_errors "$label" "$log"
  [ "$at_start" -gt 0 ] && [ "$(leftovers)" -eq 0 ] && cleaned_at_start=$((cleaned_at_start + 1))
  [ "$rc" != 0 ] && [ "$rc" != hung ] && problems+=("exit code $rc") && term_nonzero=$((term_nonzero + 1))
  [ "$fatal" -gt 0 ] && problems+=("X error ended it")
  count_lockout "$label" "$log"
  if [ "$before" = "$after" ]; then
    lost=$((lost + 1))
    problems+=("no exit save")
  fi
  local p s
  p=$(check_profile)
  s=$(check_settings)
  if [ "$p" != ok ] || [ "$s" != ok ]; then
    torn=$((torn + 1))
    problems+=("player file: $p" "settings: $s")
  fi
  local left
  left=$(leftovers)
  if [ "$left" -gt 0 ]; then
    left_after_term=$((left_after_term + left))
    problems+=("$left temporary files left")
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    failed=$((failed + 1))
    echo "$label: ${problems[*]}"
    sed 's/^/    /' "$log" | grep -v '^    audio:' | head -8
  fi
}

# One start killed with SIGKILL at a random moment (input driven); what it leaves is counted
# and must be gone after the next start.
kill_run() {
  local label=$1
  launch ./wexo_game
  start_driver
  sleep "$(random_wait 50 4000)"
  running "$pid" "$started" && kill -KILL "$pid" 2>/dev/null
  wait_end "$pid" "$started" 10
  stop_driver
  runs=$((runs + 1))
  local fatal
  count_x_errors "$label" "$log"
  left_after_kill=$((left_after_kill + $(leftovers)))
  local p
  p=$(check_profile)
  if [ "$p" != ok ]; then
    torn=$((torn + 1))
    failed=$((failed + 1))
    echo "$label: after SIGKILL the player file is $p"
  fi
}

# One start ended with SIGTERM in its first 700 ms, counted from the moment the process runs the
# program (before it, the signal would end the shell that starts it): code 0, nothing torn, no
# guard left. A signal sent before the program's handler was in place (while the system loads
# its libraries, the first millisecond or two) ends it as it ends any program: counted apart.
# Whether the handler was in place is read after the signal went (a handler in place then was in
# place when it came), from the process or, when it is already gone, from how it ended: only the
# signal's own default action ends a program with 128 + 15.
early_term_run() {
  local label=$1
  launch ./wexo_game
  # Until then the process is a fork of this shell, whose exit trap catches SIGTERM.
  local deadline=$(($(now_ms) + 10000))
  until [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == */wexo_game ]]; do
    if [ "$(now_ms)" -gt "$deadline" ] || ! running "$pid" "$started"; then
      running "$pid" "$started" && kill -KILL "$pid" 2>/dev/null
      wait_end "$pid" "$started" 10
      other_fail=$((other_fail + 1))
      failed=$((failed + 1))
      echo "$label: the program was not started within 10 s"
      return
    fi
  done
  sleep "$(random_wait 0 700)"
  kill -TERM "$pid" 2>/dev/null
  local mask caught=0
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$mask" ] && (((0x$mask >> 14) & 1)) && caught=1
  end_run "$label"
  runs=$((runs + 1))
  count_lockout "$label" "$log"
  if [ "$caught" -eq 0 ] && [ "$rc" = 143 ]; then
    before_handler=$((before_handler + 1))
  else
    count_term_exit "$label" "$rc"
  fi
  count_torn_profile "$label"
}

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Sends SIGTERM to the run while its box is up: the program must end with code 0 within 2 s
# (a later end fails the run as slow), and the box's process must be gone.
term_with_box_up() {
  local label=$1 box=$2
  local start took
  start=$(now_ms)
  kill -TERM "$pid" 2>/dev/null
  end_run "$label"
  took=$(($(now_ms) - start))
  count_lockout "$label" "$log"
  count_term_exit "$label" "$rc"
  if [ "$took" -gt 2000 ]; then
    box_slow=$((box_slow + 1))
    failed=$((failed + 1))
    echo "$label: ended $took ms after SIGTERM"
  fi
  if [ -n "$box" ]; then
    sleep 0.2
    local state
    state=$(awk '{print $3}' "/proc/$box/stat" 2>/dev/null)
    if [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]; then
      box_left=$((box_left + 1))
      failed=$((failed + 1))
      echo "$label: the box's process $box outlived the program"
      kill -KILL "$box" 2>/dev/null
    fi
  fi
}

# The start after the run labelled $1, ended by SIGTERM after 2 s: code 0 and not kept out.
next_start() {
  launch ./wexo_game
  sleep 2
  kill -TERM "$pid" 2>/dev/null
  end_run "$1, the next start"
  runs=$((runs + 1))
  count_lockout "$1, the next start" "$log"
  count_term_exit "$1, the next start" "$rc"
}

# Waits for the box of a damaged player file; counts a start that showed none.
player_file_box() {
  local from
  from=$(now_ms)
  box=$(box_of_run "Player file")
  if [ -z "$box" ]; then
    failed=$((failed + 1))
    other_fail=$((other_fail + 1))
    echo "$1: no box came up ($(($(now_ms) - from)) ms waited, $(running "$pid" "$started" &&
      echo "the start still ran" || echo "the start had ended"); its windows: $(xwininfo -root -tree 2>/dev/null |
      grep -o '^ *0x[0-9a-f]* "[^"]*"' | grep -v -e '"Openbox"' | sed 's/^ *0x[0-9a-f]* //' | xargs))"
    local other
    for other in $(pgrep -f wexo_game); do
      [ "$(readlink "/proc/$other/exe" 2>/dev/null)" = "$game/wexo_game" ] &&
        echo "    a copy: $(cut -d' ' -f1-5 "/proc/$other/stat" 2>/dev/null) (the start is $pid)"
    done
    sed 's/^/    /' "$log" | grep -v '^    audio:' | head -8
  fi
}

# One start on a damaged player file, ended with SIGTERM while its box is up. The player file
# is put back.
box_term_run() {
  local label=$1 box
  cp "$profile" "$work/profile.keep"
  head -c 3000 /dev/urandom >"$profile"
  launch ./wexo_game
  player_file_box "$label"
  runs=$((runs + 1))
  sleep 0.3
  term_with_box_up "$label" "$box"
  cp "$work/profile.keep" "$profile"
  rm -f "$game"/profile.dat.bad*
}

# One start killed by the shim inside the save of the file named $2 (the exit save that SIGTERM
# makes; with $3 the start records a demo). The file before it must stay as it was.
shim_kill_run() {
  local label=$1 at=$2 options=${3:-}
  local target=$profile
  [ "$at" = registry.txt ] && target=$settings
  local before
  before=$(md5sum "$target" 2>/dev/null | cut -d' ' -f1)
  launch WEXO_KILL_AT="$at" LD_PRELOAD="$work/killshim.so" ./wexo_game $options
  sleep 0.3
  start_driver
  sleep "$(random_wait 1500 3000)"
  kill -TERM "$pid" 2>/dev/null
  end_run "$label"
  stop_driver
  runs=$((runs + 1))
  count_lockout "$label" "$log"
  count_shim_kill "$label" "$rc"
  local after
  after=$(md5sum "$target" 2>/dev/null | cut -d' ' -f1)
  if [ "$at" != .dmo ] && [ "$before" != "$after" ]; then
    torn=$((torn + 1))
    failed=$((failed + 1))
    echo "$label: $at changed though its save was killed"
  fi
  count_torn_profile "$label"
  # What a killed high-score save leaves, from a process that no longer runs.
  [ "$at" = .dmo ] && echo x >"$game/highscore.dat.$dead_pid.0.tmp"
}
dead_pid=$(cat /proc/sys/kernel/pid_max 2>/dev/null || echo 4194304)

# The first save after a damaged player file, killed: the file holds "Kit" and "Ada" whole with
# a bit of its count flipped; SIGTERM closes the box that tells of it, and the shim kills the
# exit save at the sync of its new file. A player file must still be there, and the next start
# (its box closed by SIGTERM too, its exit save let through) must find both players and save
# them whole. The player file is put back.
damaged_save_kill_run() {
  local label=$1 box
  cp "$profile" "$work/profile.keep"
  damage_count_with_players Kit Ada
  launch WEXO_KILL_SYNC=profile.dat LD_PRELOAD="$work/killshim.so" ./wexo_game
  player_file_box "$label"
  runs=$((runs + 1))
  sleep 0.3
  kill -TERM "$pid" 2>/dev/null
  end_run "$label"
  count_lockout "$label" "$log"
  count_shim_kill "$label" "$rc"
  damaged_rounds=$((damaged_rounds + 1))
  if [ ! -f "$profile" ]; then
    torn=$((torn + 1))
    failed=$((failed + 1))
    echo "$label: no player file after the killed save"
  fi
  launch ./wexo_game
  player_file_box "$label, the next start"
  runs=$((runs + 1))
  sleep 0.3
  term_with_box_up "$label, the next start" "$box"
  local p
  p=$(check_profile Kit Ada)
  if [ "$p" = ok ]; then
    damaged_kept=$((damaged_kept + 1))
  else
    torn=$((torn + 1))
    failed=$((failed + 1))
    echo "$label: after the next start the player file is $p"
  fi
  cp "$work/profile.keep" "$profile"
  rm -f "$game"/profile.dat.bad*
}

# A named pipe in the place of the player file, the high scores, the records or the settings
# ($2 names which), with no writer: the start must never wait on it. The program must come up
# (the player file's box, or its window within 30 s), end with code 0 within 30 s of SIGTERM, and the next
# start must not be kept out. The pipe in the player file's or the settings' place is kept aside
# as "NAME.bad" by the exit save, a regular file taking its name; those of the high scores and
# the records are left (the game writes neither at the exit). Everything is put back.
pipe_run() {
  local label=$1 which=$2 target box
  case $which in
    registry.txt) target=$settings ;;
    *) target=$game/$which ;;
  esac
  cp "$profile" "$work/profile.keep"
  [ -f "$settings" ] && cp "$settings" "$work/settings.keep"
  rm -f "$target"
  mkfifo "$target"
  launch ./wexo_game
  if [ "$which" = profile.dat ]; then
    player_file_box "$label"
    sleep 0.3
    term_with_box_up "$label" "$box"
  else
    # A start held in the open never shows its window.
    local i
    for ((i = 0; i < 300; i++)); do
      window_up "Whisker Run" && break
      running "$pid" "$started" || break
      sleep 0.1
    done
    if [ "$i" -ge 300 ] || ! running "$pid" "$started"; then
      other_fail=$((other_fail + 1))
      failed=$((failed + 1))
      echo "$label: no window within 30 s"
    fi
    sleep "$(random_wait 500 1500)"
    kill -TERM "$pid" 2>/dev/null
    end_run "$label"
    count_term_exit "$label" "$rc"
  fi
  runs=$((runs + 1))
  count_lockout "$label" "$log"
  pipe_rounds=$((pipe_rounds + 1))
  case $which in
    profile.dat | registry.txt)
      if [ -p "$target.bad" ] && [ -f "$target" ] && [ ! -p "$target" ]; then
        pipes_kept=$((pipes_kept + 1))
      else
        failed=$((failed + 1))
        other_fail=$((other_fail + 1))
        echo "$label: the pipe was not kept aside as $which.bad with a file in its place"
      fi
      ;;
  esac
  # The next start is not kept out as if the held one still ran.
  next_start "$label"
  rm -f "$target" "$target.bad"
  cp "$work/profile.keep" "$profile"
  [ -f "$work/settings.keep" ] && cp "$work/settings.keep" "$settings"
  return 0
}
pipe_files=(profile.dat highscore.dat record.dat registry.txt)

# A "record.dat" of 1 GiB (sparse, so it takes no disk): the start reads no more of it than the
# records it holds at most, so its memory stays small, and SIGTERM ends it at once (code 0 within
# 2 s). The peak is read from the process just before the signal.
huge_record_run() {
  local label=$1 peak start took
  truncate -s 1G "$game/record.dat"
  launch ./wexo_game
  sleep "$(random_wait 2000 3000)"
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  start=$(now_ms)
  kill -TERM "$pid" 2>/dev/null
  end_run "$label"
  took=$(($(now_ms) - start))
  runs=$((runs + 1))
  huge_rounds=$((huge_rounds + 1))
  count_lockout "$label" "$log"
  count_term_exit "$label" "$rc"
  count_torn_profile "$label"
  [ -n "$peak" ] && [ "$peak" -gt "$huge_peak" ] && huge_peak=$peak
  if [ -z "$peak" ] || [ "$peak" -gt 400000 ] || [ "$took" -gt 2000 ]; then
    failed=$((failed + 1))
    other_fail=$((other_fail + 1))
    echo "$label: peak ${peak:-unknown} kB, ended $took ms after SIGTERM"
  fi
  rm -f "$game/record.dat"
}

# The player's position and result in the player file: "track level openTrack openLevel money
# stars" of the first player.
result_fields() {
  python3 - "$profile" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
track, open_track, level, money, _, open_level, stars = struct.unpack_from('<iiiIiii', data, 28 + 32)
print(track, level, open_track, open_level, money, stars)
PY
}

# The colour of the screen's pixel at $1,$2 as "R G B".
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 rgb:- 2>/dev/null | od -An -tu1 | xargs; }

# True when the pixel at $1,$2 is a button's fill, at rest or lit under the pointer (the
# buttons' captions are outlined, so a pixel of a caption tells nothing).
button_at() {
  case $(pixel "$1" "$2") in
    "53 80 122" | "74 116 168") return 0 ;;
  esac
  return 1
}

# True while the result dialog is on the screen, fully shown: its three buttons (Replay, Menu,
# Next) at their places, whatever of the level shows through its panel.
result_showing() { button_at 185 575 && button_at 415 575 && button_at 645 575; }

# The screen on show, told by a pixel of its own: "title" (the loading bar over "Click here"),
# "menu" (the main menu's Play, left of its caption), "loading" (the level's loading panel), or
# "level" (the level's "Menu" button at the top right, left of its caption); "other" for the
# story and the level's opening words (both with "Skip" at the bottom right) and what comes
# between screens.
screen_now() {
  if button_at 905 22; then
    echo level
  elif [ "$(pixel 512 418)" = "96 176 240" ]; then
    echo title
  elif button_at 415 368; then
    echo menu
  elif [ "$(pixel 300 700)" = "39 49 69" ]; then
    echo loading
  else
    echo other
  fi
}

# From the start of a run on the player made by the first start (position on the first level)
# into that level, holding Right: the title's "Click here", Play, the story's "Skip", the loading
# screen's "Click here", the level's opening words' "Skip", until the level's "Menu" button
# shows. A screen takes a press only once it has shown for about half a second, so each is
# pressed, as a person would, once it has been seen twice half a second apart, and again while
# it stays. Leaves the moment Right went down in $run_from (ms), or empty when the level did not
# come within 40 s.
play_short_level() {
  local deadline=$(($(now_ms) + 40000)) here seen= times=0
  run_from=
  while [ "$(now_ms)" -lt "$deadline" ] && running "$pid" "$started"; do
    here=$(screen_now)
    [ "$here" = "$seen" ] && times=$((times + 1)) || times=1
    if [ "$times" -ge 2 ]; then
      case $here in
        level)
          # The level's button shows while the level still fades in: Right goes down once the
          # level has shown a second, so that the hero sets off at the same moment every run.
          [ "$times" -lt 3 ] && { seen=$here; sleep 0.5; continue; }
          xdotool mousemove 512 100 keydown Right
          run_from=$(now_ms)
          return ;;
        title) xdotool mousemove 512 535 click 1 ;;
        menu) xdotool mousemove 511 368 click 1 ;;
        loading) xdotool mousemove 511 729 click 1 ;;
        other) xdotool mousemove 940 736 click 1 ;;
      esac
    fi
    seen=$here
    sleep 0.5
  done
}

# Waits until $1 (ms), Right let go 2.5 s after it went down (the hero stands at the gate by
# then): no key held while the level's end shows, the dialog comes at the same time every run.
hold_right_until() {
  local up=$((run_from + 2500))
  while [ "$(now_ms)" -lt "$1" ]; do
    if [ -n "$up" ] && [ "$(now_ms)" -ge "$up" ]; then
      xdotool keyup Right
      up=
    fi
    sleep 0.01
  done
}

# Waits for the player file to change from the stamp $1 until $2 (ms); leaves the moment it
# changed, counted from Right going down, in $saved_at (empty when it did not change by then).
wait_result_save() {
  saved_at=
  while [ "$(now_ms)" -lt "$2" ]; do
    if [ "$(stamp)" != "$1" ]; then
      saved_at=$(($(now_ms) - run_from))
      return
    fi
    sleep 0.01
  done
}

# How long after Right goes down the won level's result is saved (the player file replaced) and
# its dialog shows: the earliest of three starts of their own (the player file put back after
# each). The save comes at one of two moments, about 1.7 s apart, from one start to the next; a
# kill meant to come before it is drawn before the earlier. Empty when no save or no dialog came
# within 20 s.
result_after=
measure_result_dialog() {
  local saves=() shows=() try before
  cp "$profile" "$work/profile.keep"
  for try in 1 2 3; do
    before=$(stamp)
    launch ./wexo_game
    play_short_level
    if [ -n "$run_from" ]; then
      hold_right_until $((run_from + 2600))
      wait_result_save "$before" $((run_from + 20000))
      [ -n "$saved_at" ] && saves+=("$saved_at")
      while [ "$(now_ms)" -lt $((run_from + 20000)) ]; do
        if result_showing; then
          shows+=($(($(now_ms) - run_from)))
          break
        fi
        sleep 0.02
      done
    fi
    xdotool keyup Right
    running "$pid" "$started" && kill -KILL "$pid" 2>/dev/null
    wait_end "$pid" "$started" 10
    cp "$work/profile.keep" "$profile"
  done
  echo "after Right went down, the result was saved at ${saves[*]:-never} ms and its dialog showed at" \
       "${shows[*]:-never} ms"
  [ ${#saves[@]} -eq 3 ] && [ ${#shows[@]} -eq 3 ] &&
    result_after=$(printf '%s\n' "${saves[@]}" | sort -n | head -1)
}

# The level won, killed with SIGKILL around the moment its result is saved (the moment its
# dialog is made), in turn: before the save (from 700 ms before the earliest moment seen to 20 ms
# before it), inside it (the shim, armed once the hero stands at the gate so that no earlier
# save is hit, kills at the sync of the new file or, every other time, at its rename), or after
# it (the player file's change watched in the round itself, the kill from 0 to 700 ms later).
# Where the kill landed is read from the files, whatever was planned: the player file replaced
# (after), a temporary file of it beside the old one (inside), neither (before). Then a start
# ended by SIGTERM. The player file must hold the level not won (as before) when the kill came
# before or inside the save, and won whole (the next level opened and the position on it, the
# money not less) when it came after.
result_kill_run() {
  local label=$1
  if [ -z "$result_after" ]; then
    failed=$((failed + 1))
    other_fail=$((other_fail + 1))
    echo "$label: the result was not saved or its dialog did not show"
    return
  fi
  cp "$profile" "$work/profile.keep"
  local before plan=$((result_rounds % 3)) stamp_before
  saved_at=
  before=$(result_fields)
  stamp_before=$(stamp)
  rm -f "$work/armed"
  if [ "$plan" = 1 ]; then
    local shim=WEXO_KILL_SYNC
    [ $((result_rounds / 3 % 2)) = 1 ] && shim=WEXO_KILL_AT
    launch "$shim=profile.dat" WEXO_KILL_ARMED="$work/armed" LD_PRELOAD="$work/killshim.so" ./wexo_game
  else
    launch ./wexo_game
  fi
  play_short_level
  if [ -z "$run_from" ]; then
    running "$pid" "$started" && kill -KILL "$pid" 2>/dev/null
    wait_end "$pid" "$started" 10
    failed=$((failed + 1))
    other_fail=$((other_fail + 1))
    echo "$label: the level did not come within 40 s"
    cp "$work/profile.keep" "$profile"
    return
  fi
  local expected=$((run_from + result_after))
  case $plan in
    0)
      hold_right_until $((run_from + 2600))
      wait_result_save "$stamp_before" $((expected - 700 + (RANDOM * 32768 + RANDOM) % 681))
      ;;
    1)
      hold_right_until $((run_from + 2600))
      touch "$work/armed"
      # The shim ends the start; one still running 3 s after the moment missed the save.
      while running "$pid" "$started" && [ "$(now_ms)" -lt $((expected + 3000)) ]; do
        sleep 0.01
      done
      if running "$pid" "$started"; then
        shim_missed=$((shim_missed + 1))
        failed=$((failed + 1))
        echo "$label: not killed inside the result's save"
      fi
      ;;
    2)
      hold_right_until $((run_from + 2600))
      wait_result_save "$stamp_before" $((expected + 3000))
      [ -n "$saved_at" ] && hold_right_until $((run_from + saved_at + (RANDOM * 32768 + RANDOM) % 701))
      ;;
  esac
  running "$pid" "$started" && kill -KILL "$pid" 2>/dev/null
  xdotool keyup Right
  wait_end "$pid" "$started" 10
  rm -f "$work/armed"
  runs=$((runs + 1))
  result_rounds=$((result_rounds + 1))
  local landed=before
  if [ "$(stamp)" != "$stamp_before" ]; then
    landed=after
    if [ -n "$saved_at" ]; then
      result_saves+=("$saved_at")
      [ "$saved_at" -lt "$result_after" ] && result_after=$saved_at
    fi
  elif compgen -G "$game/profile.dat.*.tmp" >/dev/null; then
    landed=inside
  fi
  next_start "$label"
  count_torn_profile "$label"
  local after b a
  after=$(result_fields)
  read -r -a b <<<"$before"
  read -r -a a <<<"$after"
  if [ "$landed" = after ] && [ "${a[4]}" -ge "${b[4]}" ] && [ "${a[3]}" -gt "${b[3]}" ] &&
     [ "${a[1]}" -gt "${b[1]}" ]; then
    # A run that picked up no coin wins with the money as it was.
    result_kept=$((result_kept + 1))
  elif [ "$landed" != after ] && [ "$after" = "$before" ]; then
    result_before=$((result_before + 1))
  else
    result_torn=$((result_torn + 1))
    failed=$((failed + 1))
    echo "$label: killed $landed the result's save, the result is wrong (track level openTrack" \
         "openLevel money stars: $before before, $after after)"
  fi
  case $landed in
    before) kills_before_save=$((kills_before_save + 1)) ;;
    inside) kills_inside_save=$((kills_inside_save + 1)) ;;
    after) kills_after_save=$((kills_after_save + 1)) ;;
  esac
  cp "$work/profile.keep" "$profile"
}
result_saves=()

# The first start makes the player: "Click here" on the title screen, then the name dialog takes
# "Kit". A slow machine gets longer for its loading on a second and third try.
for attempt in 1 2 3; do
  log=$work/first.log
  launch ./wexo_game
  sleep $((5 * attempt))
  xdotool mousemove 512 535 click 1
  sleep $((2 * attempt))
  xdotool type Kit
  xdotool key Return
  sleep 1
  kill -TERM "$pid"
  end_run "the first start"
  [ "$(check_profile)" = ok ] && break
done
if [ "$(check_profile)" != ok ]; then
  echo "kill-test: the first start did not make the player: $(check_profile)" >&2
  cat "$work/first.log" >&2
  exit 1
fi
log=$work/run.log
measure_result_dialog

for round in $(seq 1 "$rounds"); do
  pipe_file=${pipe_files[$(((round - 1) / 8 % 4))]}
  case ${WEXO_KILL_ONLY:-} in
    result)
      result_kill_run "round $round, SIGKILL at the result dialog"
      continue ;;
    pipe)
      pipe_file=${pipe_files[$(((round - 1) % 4))]}
      pipe_run "round $round, a named pipe as $pipe_file" "$pipe_file"
      continue ;;
    huge)
      huge_record_run "round $round, a 1 GiB record.dat"
      continue ;;
  esac
  term_run "round $round, SIGTERM"
  kill_run "round $round, SIGKILL"
  early_term_run "round $round, early SIGTERM"
  case $((round % 8)) in
    1) shim_kill_run "round $round, SIGKILL inside the player file's save" profile.dat ;;
    2) pipe_run "round $round, a named pipe as $pipe_file" "$pipe_file" ;;
    3) shim_kill_run "round $round, SIGKILL inside the settings' save" registry.txt ;;
    4) huge_record_run "round $round, a 1 GiB record.dat" ;;
    5) shim_kill_run "round $round, SIGKILL inside a demo's save" .dmo -record ;;
    6) damaged_save_kill_run "round $round, SIGKILL inside the first save after a damaged player file" ;;
    7) result_kill_run "round $round, SIGKILL at the result dialog" ;;
    0) box_term_run "round $round, SIGTERM with a box up" ;;
  esac
done
term_run "after the last SIGKILL, SIGTERM"

echo "rounds $rounds, starts $runs, failed $failed: X errors fatal $x_fatal, ignored $x_ignored;" \
     "non-zero exits on SIGTERM $term_nonzero (early ones sent before the handler was in place," \
     "ended by the signal itself: $before_handler); hung after SIGTERM $hung; lockouts $lockouts; boxes left" \
     "$box_left, box ends over 2 s $box_slow; lost exit saves $lost; torn files $torn; kills" \
     "inside saves $shim_kills (missed $shim_missed) leaving $shim_left temporary files;" \
     "temporary files left after the next start $left_after_term, by SIGKILL runs" \
     "$left_after_kill (starts that found and removed them $cleaned_at_start); damaged player" \
     "files killed in their first save $damaged_rounds, both players kept $damaged_kept; kills" \
     "at the result dialog $result_rounds (before its save $kills_before_save, inside it" \
     "$kills_inside_save, after it $kills_after_save; saves seen at ${result_saves[*]:-none} ms" \
     "after Right went down): not won $result_before, won whole $result_kept, wrong results" \
     "$result_torn; named pipes $pipe_rounds (player file or" \
     "settings pipes kept aside $pipes_kept); 1 GiB record files $huge_rounds (peak" \
     "$((huge_peak / 1024)) MB)"
if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
  exit 0
fi
echo "the last run's files are kept in $work"
exit 1
