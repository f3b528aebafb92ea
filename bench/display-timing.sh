#!/usr/bin/env bash
# The window's timings under Xvfb, beside headless Chromium painting the same reading:
#  - process start to the first painted frame of the main tab screen ("MainVC");
#  - activation of a reader's button (Signs > Aries > 2016) to its page painted: the first reading
#    of the run, then later ones (back, and the same button again);
#  - memory of the application with all its processes (WebKit's included), by PSS: idle once
#    WebKit is warmed and no reader was opened yet, and the peak while the first reader is open;
#  - the peer: Chromium started cold, painting 2016-aries.html to a screenshot, start to exit, and
#    the peak PSS of its processes meanwhile.
# The application marks its moments on stderr when ASTRO_VANE_DISPLAY_TIMING is set.
# Usage: bench/display-timing.sh [build/astro-vane] [runs]
set -euo pipefail
binary="$(realpath "${1:-build/astro-vane}")"
runs="${2:-5}"
page="$(dirname "$binary")/resources/2016-aries.html"
work="$(mktemp -d)"
xvfb_pid=""
bus_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 9 -screen 0 1024x900x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" GTK_A11Y=none LANG=C.UTF-8 TZ=UTC XDG_DATA_HOME="$work/data"
# A session bus of its own, as a desktop session has one.
bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
export DBUS_SESSION_BUS_ADDRESS="$(echo "$bus" | head -n1)"
bus_pid="$(echo "$bus" | sed -n 2p)"
printf '{"broker": {"host": "127.0.0.1", "port": 9, "topicPrefix": "astro-vane/devices/"}}\n' > "$work/services.json"
export ASTRO_VANE_SERVICES_CONFIG="$work/services.json"

now_us() { echo $(($(date +%s%N) / 1000)); }

# Waits for the timing mark number $3 (1 unless given) whose text contains $2 in file $1 and
# prints its time (us).
mark_time() {
  local nth="${3:-1}"
  for _ in $(seq 400); do
    if line=$(grep "timing [0-9]* .*$2" "$1" | sed -n "${nth}p") && [ -n "$line" ]; then
      echo "$line" | sed -E 's/.*timing ([0-9]+) .*/\1/'
      return
    fi
    sleep 0.025
  done
  echo "no mark \"$2\"" >&2
  exit 1
}

# PSS (kB) of a process and all its descendants.
tree_pss() {
  local total=0 pid
  for pid in $1 $(descendants "$1"); do
    total=$((total + $(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}

# The highest PSS (kB) of a process tree over $2 samples 0.1 s apart.
peak_pss() {
  local peak=0 pss
  for _ in $(seq "$2"); do
    pss=$(tree_pss "$1")
    [ "$pss" -gt "$peak" ] && peak=$pss
    sleep 0.1
  done
  echo "$peak"
}

# Waits up to 3 s for WebKit's web process under process $1.
await_web_process() {
  for _ in $(seq 60); do
    for pid in $(descendants "$1"); do
      grep -q '^WebKitWebProces' "/proc/$pid/comm" 2>/dev/null && return
    done
    sleep 0.05
  done
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

first_frames=() readers=() later_readers=() memories=() idle_memories=() peers=() peer_memories=()
for ((run = 0; run <= runs; run++)); do
  log="$work/run$run.log"
  start=$(now_us)
  ASTRO_VANE_DISPLAY_TIMING=1 "$binary" >/dev/null 2>"$log" &
  app_pid=$!
  first=$(mark_time "$log" "first frame of the tab bar")
  sleep 0.3
  xdotool mousemove --sync 190 125 click 1          # Signs > Aries
  mark_time "$log" "tapped Aries" >/dev/null
  await_web_process "$app_pid"
  sleep 0.5
  idle=$(peak_pss "$app_pid" 5)
  xdotool click 1          # Aries > 2016: the pointer is already there, and --sync would wait for a move
  tapped=$(mark_time "$log" "tapped 2016")
  painted=$(mark_time "$log" "page painted file://.*2016-aries.html")
  peak=$(peak_pss "$app_pid" 10)
  later=()
  for reading in 2 3; do
    xdotool mousemove --sync 23 23 click 1          # the header bar's back button
    sleep 0.5
    xdotool mousemove --sync 190 125 click 1        # Aries > 2016 again
    later_tapped=$(mark_time "$log" "tapped 2016" "$reading")
    later_painted=$(mark_time "$log" "page painted file://.*2016-aries.html" "$reading")
    later+=($(((later_painted - later_tapped) / 1000)))
    sleep 0.3
  done
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=""
  # The first run makes the instance token and warms the disk cache; it is not counted.
  if [ "$run" -gt 0 ]; then
    first_frames+=($(((first - start) / 1000)))
    readers+=($(((painted - tapped) / 1000)))
    later_readers+=("${later[@]}")
    memories+=($((peak / 1024)))
    idle_memories+=($((idle / 1024)))
  fi
done

for ((run = 0; run <= runs; run++)); do
  profile="$(mktemp -d -p "$work")"
  start=$(now_us)
  chromium --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --user-data-dir="$profile" --window-size=390,844 \
    --screenshot="$work/peer.png" "file://$page" >/dev/null 2>&1 &
  peer_pid=$!
  peer_peak=0
  while [ -e "/proc/$peer_pid/task" ] && ! grep -q '^State:.*zombie' "/proc/$peer_pid/status" 2>/dev/null; do
    pss=$(tree_pss "$peer_pid")
    [ "$pss" -gt "$peer_peak" ] && peer_peak=$pss
    sleep 0.05
  done
  wait "$peer_pid" || true
  end=$(now_us)
  if [ "$run" -gt 0 ]; then
    peers+=($(((end - start) / 1000)))
    peer_memories+=($((peer_peak / 1024)))
  fi
done

first_frame=$(median "${first_frames[@]}")
reader=$(median "${readers[@]}")
later_reader=$(median "${later_readers[@]}")
memory=$(median "${memories[@]}")
idle_memory=$(median "${idle_memories[@]}")
peer=$(median "${peers[@]}")
peer_memory=$(median "${peer_memories[@]}")
echo "medians over $runs runs (after one warm-up run each), load average $(cut -d' ' -f1-3 /proc/loadavg):"
echo "  start to first painted frame of MainVC: ${first_frame} ms (goal <= 300)  runs: ${first_frames[*]}"
echo "  first reading, button to its page painted: ${reader} ms (goal <= 150)  runs: ${readers[*]}"
echo "  later readings, button to page painted: ${later_reader} ms (goal <= 100)  readings: ${later_readers[*]}"
echo "  peak PSS with every process, reader open: ${memory} MB (goal <= 200)  runs: ${memories[*]}"
echo "  idle PSS with every process, warmed, no reader open: ${idle_memory} MB  runs: ${idle_memories[*]}"
echo "  peer, headless Chromium cold start to the same page painted: ${peer} ms, peak PSS ${peer_memory} MB  runs: ${peers[*]}"
awk -v f="$first_frame" -v r="$reader" -v l="$later_reader" -v p="$peer" -v m="$memory" -v pm="$peer_memory" 'BEGIN {
  printf "  ratios to the peer: first frame %.2f, first reading %.2f, later reading %.2f, peak PSS %.2f\n", f / p, r / p, l / p, m / pm }'
