#!/usr/bin/env bash
# Time from process start to the end of the launch handler, measured to the first console line
# (the instance token, printed on the run loop's first turn right after launch), over several runs.
# Usage: bench/startup-time.sh [build/astro-vane] [runs]
set -euo pipefail
binary="${1:-build/astro-vane}"
runs="${2:-20}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"
# A port with nothing listening, so that no broker is involved.
services="$data/services.json"
printf '{"broker": {"host": "127.0.0.1", "port": 9, "topicPrefix": "astro-vane/devices/"}}\n' > "$services"
export ASTRO_VANE_SERVICES_CONFIG="$services"

times=()
for ((run = 0; run <= runs; run++)); do
  start=$(date +%s%N)
  coproc app { exec "$binary"; }
  read -r _ <&"${app[0]}"
  end=$(date +%s%N)
  kill -INT "$app_PID"
  wait "$app_PID" || true
  # The first run makes the token; it is not counted.
  [ "$run" -gt 0 ] && times+=($(((end - start) / 1000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to first console line over ${runs} runs: median ${sorted[$((runs / 2))]} us, min ${sorted[0]} us, max ${sorted[$((runs - 1))]} us"
