#!/usr/bin/env bash
# The program ended by signals: SIGTERM ends a start with code 0 whenever it comes, from the first
# moment the program's own code runs (the system's loader comes before it) to the running game;
# SIGTERM while a message box is up (a damaged player file at start-up, a damaged level in the
# running game) closes the box and ends the program with code 0, and with code 1 when the box
# said that the game's resources failed to load; SIGKILL while a box is up leaves no box behind. In every case no process of the run is left and the next start
# is not kept out by the one-copy guard. The start-up signals run on SDL's dummy video; the boxes
# need a desktop and run on a private Xvfb (skipped when it is not installed).
#
#   bash check_signals.sh PROGRAM
#
# Waits are generous: a busy machine slows the program, never fails the check. Every wait also
# ends with the check's own time (9 minutes, under CTest's 10), which then says what it was doing
# and fails, rather than leaving a bare timeout.
set -uo pipefail
program=$1
budget=540
check_end=$((SECONDS + budget))
# The end of a wait of $1 seconds from now, never past the check's end.
until_in() {
  local end=$((SECONDS + $1))
  ((end > check_end)) && end=$check_end
  echo "$end"
}
data=$(dirname "$program")/data
scratch=$(mktemp -d)
server_pid=""
run_pid=""
finish() {
  [[ -n $run_pid ]] && kill -KILL "$run_pid" 2>/dev/null
  if [[ -n $server_pid ]]; then
    # A server can sleep through a SIGTERM that comes just as it starts to wait for its clients:
    # it has a few seconds, then it is killed. (No command substitution here: its subshell
    # would run this exit trap again.)
    kill "$server_pid" 2>/dev/null
    local _pid _name state end=$((SECONDS + 5))
    while ((SECONDS < end)); do
      read -r _pid _name state _ 2>/dev/null <"/proc/$server_pid/stat" || break
      [[ $state == Z ]] && break
      sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
mkdir -p "$scratch"/{home,config,share,runtime,game}
chmod 700 "$scratch/runtime"
# A copy of the program beside a copy of its data: the player files are written beside it, and
# one case damages a sound.
cp "$program" "$scratch/game/wexo_game"
cp -r "$data" "$scratch/game/data"
failed=0
# Fails the check with its own message once its time is over: $1 says what was under way.
in_time() {
  ((SECONDS < check_end)) && return 0
  echo "the check ran out of its ${budget} s during: $1"
  failed=1
  exit 1
}
fail() {
  echo "$*"
  [[ -f $scratch/run.log ]] && sed 's/^/    /' "$scratch/run.log" | grep -v '^    audio:' | head -10
  failed=1
}

# Starts the program in the background ($run_pid) with the display given as $1 ("" for the dummy
# video driver).
start() {
  local display=$1
  (
    cd "$scratch/game" || exit 1
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/share"
    export XDG_RUNTIME_DIR="$scratch/runtime" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
    if [[ -z $display ]]; then
      exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy ./wexo_game
    fi
    exec env -u WAYLAND_DISPLAY DISPLAY="$display" SDL_VIDEODRIVER=x11 ./wexo_game
  ) >"$scratch/run.log" 2>&1 &
  run_pid=$!
}

# Waits up to $1 seconds for the run to end; leaves its exit code, or "running", in $code.
wait_end() {
  local end
  end=$(until_in "$1")
  while ((SECONDS < end)); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$run_pid" 2>/dev/null; then
    code=running
    return
  fi
  wait "$run_pid" 2>/dev/null
  code=$?
  run_pid=""
}

# Ends a run that should not be running any more, so the next case starts clean.
stop() {
  if [[ -n $run_pid ]]; then
    kill -KILL "$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
    run_pid=""
  fi
}

# True once the run's own code has put its SIGTERM handler in place (bit 15 of SigCgt). Until it
# has started the program, the run is a fork of this shell, which catches SIGTERM for its exit
# trap: its mask says nothing of the program's.
handler_in_place() {
  local mask
  [[ $(readlink "/proc/$run_pid/exe" 2>/dev/null) == "$scratch/game/wexo_game" ]] || return 1
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$run_pid/status" 2>/dev/null) || return 1
  [[ -n $mask ]] && (((0x$mask >> 14) & 1))
}

# The processes forked by the run (a message box is shown from one).
children() { pgrep -P "$run_pid" 2>/dev/null; }

# A process is gone once it is no more, or a zombie waiting for whoever inherited it.
gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [[ -z $state || $state == Z || $state == X ]]
}

# The next start after a case: not kept out by the guard (it says so and ends at once).
next_start_runs() {
  local label=$1 display=$2 end
  start "$display"
  end=$(until_in 3)
  while ((SECONDS < end)); do
    kill -0 "$run_pid" 2>/dev/null || break
    grep -q "is already running" "$scratch/run.log" && break
    sleep 0.1
  done
  if grep -q "is already running" "$scratch/run.log"; then
    fail "$label: the next start was kept out"
    stop
    return
  fi
  if ! kill -0 "$run_pid" 2>/dev/null; then
    wait_end 1
    fail "$label: the next start ended by itself with $code"
    return
  fi
  kill -TERM "$run_pid"
  wait_end 60
  in_time "$label: the next start's end"
  [[ $code == 0 ]] || fail "$label: the next start ended with $code on SIGTERM"
  stop
}

# ---- SIGTERM during the start ----------------------------------------------------------------
for when in first 50 200 500; do
  in_time "SIGTERM at $when ms of the start"
  rm -f "$scratch/game/profile.dat"
  start ""
  # The system's loader runs before any code of the program can take a signal; on a busy
  # machine or a sanitizer build it may still be loading after 50 ms, so a timed signal waits
  # for the handler when the program is not that far yet (looking every few milliseconds, so
  # the signal still comes early in the program's own start).
  [[ $when == first ]] || sleep "0.$(printf '%03d' "$when")"
  end=$(until_in 60)
  while ((SECONDS < end)); do
    handler_in_place && break
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.002
  done
  in_time "SIGTERM at $when ms of the start: waiting for the program's handler"
  kill -TERM "$run_pid"
  wait_end 60
  in_time "SIGTERM at $when ms of the start: waiting for the end"
  [[ $code == 0 ]] || fail "SIGTERM at $when ms of the start: exit $code (0 expected)"
  stop
done

# ---- Boxes -----------------------------------------------------------------------------------
if ! command -v Xvfb >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "Xvfb or xwininfo is not installed: the message box cases are skipped"
  exit $failed
fi
# -noreset: by default the server resets whenever its last client leaves (here after every
# window search and between runs), and a client that connects during a reset is dropped: the
# program then cannot open the display, and a search or a key press is lost. A busy machine
# makes that likely.
exec 4>"$scratch/display"
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -noreset 2>"$scratch/xvfb.log" &
server_pid=$!
exec 4>&-
end=$(until_in 60)
while ((SECONDS < end)); do
  [[ -s $scratch/display ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s $scratch/display ]]; then
  echo "Xvfb did not start: the message box cases are skipped"
  exit $failed
fi
display=:$(head -1 "$scratch/display")

# Waits up to a minute for the run's box titled $1; leaves the box's process in $box. The box is
# the newest child of the run that is the program itself, taken once a window of that title is
# on the server: the program's libraries start children of their own (a session bus launcher
# while the display opens, which may take a while to end on a busy machine), and only the box
# has a window. With $2 set, presses Space every second meanwhile: the game's loading screen
# starts the test level on it. Not Return: the box takes the keyboard as it comes up and answers
# Return, so a press just after the box came up, before a search saw it, would close the box.
box_of_run() {
  local title=$1 child started newest=0 end pressed=$SECONDS
  box=""
  end=$(until_in 60)
  while ((SECONDS < end)); do
    kill -0 "$run_pid" 2>/dev/null || break
    # A box the desktop cannot show has its caption and text written to stderr instead.
    grep -q "^$title: " "$scratch/run.log" 2>/dev/null && return
    if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\": ("; then
      for child in $(children); do
        [[ $(readlink "/proc/$child/exe" 2>/dev/null) == "$scratch/game/wexo_game" ]] || continue
        started=$(sed 's/^.*) //' "/proc/$child/stat" 2>/dev/null | cut -d' ' -f20)
        if [[ -n $started && $started -ge $newest ]]; then
          box=$child
          newest=$started
        fi
      done
      [[ -n $box ]] && return
    fi
    if [[ -n ${2:-} ]] && ((SECONDS > pressed)); then
      DISPLAY=$display xdotool mousemove 500 400 keydown space sleep 0.1 keyup space 2>/dev/null
      pressed=$SECONDS
    fi
    sleep 0.1
  done
}

damaged_profile() { head -c 100 /dev/urandom >"$scratch/game/profile.dat"; }

# A sound of the game that no longer decodes: the running program says so in a box.
sound=$(find "$scratch/game/data/sounds" -type f -name 'sound_splash*' | head -1)
damaged_sound() { printf 'not a sound at all' >"$sound"; }
# An empty test level beside the program: the game starts on it, refuses it and says so.
damaged_level() { : >"$scratch/game/test.map"; }
mended() {
  cp "$data/sounds/$(basename "$sound")" "$sound"
  rm -f "$scratch/game/test.map" "$scratch/game/test.wrf" "$scratch/game/profile.dat"
}

cases=("start-up box:SIGTERM:damaged_profile:0:Player file"
       "start-up box:SIGKILL:damaged_profile::Player file"
       "box of a failed resource:SIGTERM:damaged_sound:1:FATAL ERROR")
if command -v xdotool >/dev/null; then
  cases+=("box of a refused level:SIGTERM:damaged_level:0:Level")
else
  echo "xdotool is not installed: the refused level's box is skipped"
fi
# Under the address sanitizer a box can hang before it shows: the desktop's box is a forked copy
# of the program, and a fork while another thread (the sound's, a loader) is inside the
# sanitizer's allocator, which unlike the C library's takes no lock around a fork, leaves the
# copy waiting on that lock forever. There a case whose forked copy is still there without a
# window is run again, at most twice and while the check has time for it; without the sanitizer a
# box that never shows fails at once.
sanitized=""
ldd "$program" 2>/dev/null | grep -q libasan && sanitized=1
forked_copies() {
  local child
  for child in $(children); do
    [[ $(readlink "/proc/$child/exe" 2>/dev/null) == "$scratch/game/wexo_game" ]] && echo "$child"
  done
}
for case in "${cases[@]}"; do
  IFS=: read -r what signal damage expected title <<<"$case"
  label="$signal with the $what up"
  for attempt in 1 2 3; do
    in_time "$label"
    rm -f "$scratch/game/profile.dat" "$scratch/game/profile.dat.bad"
    $damage
    start "$display"
    box_of_run "$title" $([[ $damage == damaged_level ]] && echo press)
    [[ -n $box || -z $sanitized || $attempt == 3 ]] && break
    in_time "$label: waiting for the box"
    kill -0 "$run_pid" 2>/dev/null && [[ -n $(forked_copies) ]] || break
    echo "$label: the box's forked copy hung before it showed (the sanitizer's allocator); again"
    stop
    mended
  done
  if [[ -z $box ]]; then
    in_time "$label: waiting for the box"
    # Whether the desktop refused the box, the program waited without one or it ended tells the
    # causes apart.
    if grep -q "^$title: " "$scratch/run.log"; then
      fail "$label: the desktop could not show the box (its text went to stderr)"
    elif kill -0 "$run_pid" 2>/dev/null; then
      fail "$label: no box came up within a minute (the program still runs)"
    else
      wait_end 1
      fail "$label: no box came up (the program ended with $code)"
    fi
    stop
    mended
    continue
  fi
  sleep 0.5
  kill "-$signal" "$run_pid"
  wait_end 10
  in_time "$label: waiting for the end"
  if [[ -n $expected && $code != "$expected" ]]; then
    fail "$label: exit $code ($expected expected within 10 s)"
  fi
  stop
  end=$(until_in 10)
  while ((SECONDS < end)); do
    gone "$box" && break
    sleep 0.1
  done
  # Only a box still there is killed: the id of one that ended may name another process by now.
  if ! gone "$box"; then
    fail "$label: the box's process $box is still there"
    kill -KILL "$box" 2>/dev/null
  fi
  mended
  next_start_runs "$label" "$display"
done
exit $failed
