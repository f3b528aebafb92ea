#!/usr/bin/env bash
# A flood of large push messages through a private broker. Reports the application's peak memory
# (VmHWM) over the flood, how much it printed, and the time from the ending request to the end
# of the process. The messages are 1 MiB each:
#   deep: empty arrays nested 61 deep, the kind whose description is largest for its size;
#   flat: a list of zeros 6 deep, about as costly to print as a message may be.
# Usage: bench/push-flood.sh [build/astro-vane] [messages, default 30] [headless|window|close] [give up after s, default 120] [deep|flat]
#   headless: no screen, ended by SIGTERM; window: under Xvfb, ended by SIGTERM;
#   close: under Xvfb, ended by a click on the window's close button.
# A process that has not ended when the script gives up is killed and reported as such.
set -euo pipefail
binary="$(realpath "${1:-build/astro-vane}")"
messages="${2:-30}"
mode="${3:-headless}"
give_up_s="${4:-120}"
kind="${5:-deep}"
work="$(mktemp -d)"
broker_pid=""
xvfb_pid=""
bus_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status" 2>/dev/null || echo 0; }

# A loopback port that nothing answers on.
port=$((20000 + RANDOM % 40000))
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((20000 + RANDOM % 40000)); done
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nmax_queued_messages 1000\n' "$port" > "$work/mosquitto.conf"
/usr/sbin/mosquitto -c "$work/mosquitto.conf" 2>"$work/broker.log" &
broker_pid=$!

if [ "$mode" = headless ]; then
  unset DISPLAY WAYLAND_DISPLAY
else
  Xvfb -displayfd 9 -screen 0 1024x900x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")" GTK_A11Y=none
  unset WAYLAND_DISPLAY
  bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
  export DBUS_SESSION_BUS_ADDRESS="$(echo "$bus" | head -n1)"
  bus_pid="$(echo "$bus" | sed -n 2p)"
fi
export LANG=C.UTF-8 TZ=UTC XDG_DATA_HOME="$work/data"
printf '{"broker": {"host": "127.0.0.1", "port": %s, "topicPrefix": "astro-vane/devices/"}}\n' "$port" > "$work/services.json"
export ASTRO_VANE_SERVICES_CONFIG="$work/services.json"

if [ "$kind" = deep ]; then
  # {"a": [[...[ [], [], ... ] ...]]}: 60 arrays around 349,000 empty ones, just under 1 MiB.
  {
    printf '{"a":'
    printf '[%.0s' $(seq 60)
    { yes '[],' || true; } | head -n 348999 | tr -d '\n'
    printf '[]'
    printf ']%.0s' $(seq 60)
    printf '}'
  } > "$work/payload"
else
  # {"a": {"a": ... [0, 0, ...]}}: 524,000 zeros 7 levels down, just under 1 MiB.
  {
    printf '{"a":%.0s' $(seq 6)
    printf '['
    { yes '0,' || true; } | head -n 524000 | tr -d '\n'
    printf '0]'
    printf '}%.0s' $(seq 6)
  } > "$work/payload"
fi

mkfifo "$work/stdout"
wc -c < "$work/stdout" > "$work/printed" &
counter_pid=$!
"$binary" > "$work/stdout" 2> "$work/stderr" &
app_pid=$!
for _ in $(seq 200); do grep -q '^astro-vane' "$work/stderr" 2>/dev/null || true; [ -s "$work/data/astro-vane/instance-token" ] && break; sleep 0.05; done
token="$(cat "$work/data/astro-vane/instance-token")"
for _ in $(seq 200); do grep -q "New client connected .* as $token" "$work/broker.log" && break; sleep 0.05; done
sleep 0.5

start=$(now_ms)
for _ in $(seq "$messages"); do
  mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 -t "astro-vane/devices/$token" -f "$work/payload"
done
published=$(now_ms)
# Let the flood reach the application before it is asked to end.
sleep 2
peak_before_end=$(peak_kib)

if [ "$mode" = close ]; then
  window="$(xdotool search --sync --onlyvisible --name '^Astro Vane$' | head -n1)"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The close button sits at the right end of the header bar (client-side decorations).
  asked=$(now_ms)
  xdotool mousemove --window "$window" $((WIDTH - 22)) 22 click 1
else
  asked=$(now_ms)
  kill -TERM "$app_pid"
fi
peak=$peak_before_end
gave_up=""
while [ -e "/proc/$app_pid/status" ] && ! grep -q '^State:.*zombie' "/proc/$app_pid/status"; do
  current=$(peak_kib)
  [ "${current:-0}" -gt "$peak" ] && peak=$current
  if [ $(($(now_ms) - asked)) -gt $((give_up_s * 1000)) ]; then
    gave_up=" (had not ended: killed)"
    kill -KILL "$app_pid"
    break
  fi
  sleep 0.02
done
ended=$(now_ms)
wait "$app_pid" || true
app_pid=""
wait "$counter_pid" || true

echo "mode $mode, $messages $kind messages of $(stat -c %s "$work/payload") bytes"
echo "publishing took $((published - start)) ms"
echo "peak memory (VmHWM): $((peak / 1024)) MiB"
echo "end requested to process exit: $((ended - asked)) ms$gave_up"
echo "printed on stdout: $(($(cat "$work/printed") / 1048576)) MiB"
echo "stderr lines: $(wc -l < "$work/stderr")"
sort "$work/stderr" | uniq -c | sort -rn | head -n 5
