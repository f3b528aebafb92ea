#!/usr/bin/env bash
# One seven cycles calculation in the application (Google Benchmark, astro_bench) and in a Node.js
# peer (bench/cycles-peer.mjs), run side by side in the same locale and time zone; prints both
# medians and the ratio of the peer's median to the application's (above 1: the application is faster).
# Usage: bench/cycles-vs-node.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
# The same locale and zone for both; set for the two programs only (the shell may lack that locale).
settings=(env LC_ALL=en_US.UTF-8 TZ=UTC)

cmake --build "$build" -j4 --target astro_bench >/dev/null
report="$(mktemp)"
trap 'rm -f "$report"' EXIT
"${settings[@]}" "$build/astro_bench" --benchmark_filter='^calculateSevenCycles$' --benchmark_repetitions=20 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$report"
application_ns="$(node -e '
  const run = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const median = run.benchmarks.find((b) => b.aggregate_name === "median");
  const perNanosecond = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 }[median.time_unit];
  console.log((median.real_time * perNanosecond).toFixed(0));' "$report")"
peer_ns="$("${settings[@]}" node bench/cycles-peer.mjs)"

echo "application (C++, ICU): median ${application_ns} ns per calculation"
echo "peer (Node.js $(node --version), Intl): median ${peer_ns} ns per calculation"
node -e 'console.log("ratio (peer / application): " + (process.argv[2] / process.argv[1]).toFixed(2))' \
  "$application_ns" "$peer_ns"
