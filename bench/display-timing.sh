#!/usr/bin/env bash
# The window's timings under Xvfb, beside headless Chromium painting the same reading:
#  - process start to the first painted frame of the main tab screen ("MainVC");
#  - activation of a reader's button (Signs > Aries > 2016) to its page painted;
#  - peak memory of the application with all its processes (WebKit's included), by PSS, while
#    the reader is open;
#  - the peer: Chromium started cold, painting 2016-aries.html to a screenshot, start to exit.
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

# Waits for a timing mark whose text contains $2 in file $1 and prints its time (us).
mark_time() {
  for _ in $(seq 400); do
    if line=$(grep -m1 "timing [0-9]* .*$2" "$1"); then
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

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

first_frames=() readers=() memories=() peers=()
for ((run = 0; run <= runs; run++)); do
  log="$work/run$run.log"
  start=$(now_us)
  ASTRO_VANE_DISPLAY_TIMING=1 "$binary" >/dev/null 2>"$log" &
  app_pid=$!
  first=$(mark_time "$log" "first frame of the tab bar")
  sleep 0.3
  xdotool mousemove --sync 190 125 click 1          # Signs > Aries
  mark_time "$log" "tapped Aries" >/dev/null
  sleep 0.5
  xdotool click 1          # Aries > 2016: the pointer is already there, and --sync would wait for a move
  tapped=$(mark_time "$log" "tapped 2016")
  painted=$(mark_time "$log" "page painted file://.*2016-aries.html")
  peak=0
  for _ in $(seq 10); do
    pss=$(tree_pss "$app_pid")
    [ "$pss" -gt "$peak" ] && peak=$pss
    sleep 0.1
  done
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=""
  # The first run makes the instance token and warms the disk cache; it is not counted.
  if [ "$run" -gt 0 ]; then
    first_frames+=($(((first - start) / 1000)))
    readers+=($(((painted - tapped) / 1000)))
    memories+=($((peak / 1024)))
  fi
done

for ((run = 0; run <= runs; run++)); do
  profile="$(mktemp -d -p "$work")"
  start=$(now_us)
  chromium --headless --no-sandbox --disable-gpu --disable-background-networking --disable-component-update \
    --disable-sync --no-first-run --user-data-dir="$profile" --window-size=390,844 \
    --screenshot="$work/peer.png" "file://$page" >/dev/null 2>&1
  end=$(now_us)
  [ "$run" -gt 0 ] && peers+=($(((end - start) / 1000)))
done

first_frame=$(median "${first_frames[@]}")
reader=$(median "${readers[@]}")
memory=$(median "${memories[@]}")
peer=$(median "${peers[@]}")
echo "medians over $runs runs (after one warm-up run each):"
echo "  start to first painted frame of MainVC: ${first_frame} ms (goal <= 300)  runs: ${first_frames[*]}"
echo "  reader button to its page painted:     ${reader} ms (goal <= 150)  runs: ${readers[*]}"
echo "  peak PSS with every process, reader open: ${memory} MB (goal <= 200)  runs: ${memories[*]}"
echo "  peer, headless Chromium cold start to the same page painted: ${peer} ms  runs: ${peers[*]}"
awk -v f="$first_frame" -v r="$reader" -v p="$peer" 'BEGIN {
  printf "  ratios to the peer: first frame %.2f, reader page %.2f\n", f / p, r / p }'
