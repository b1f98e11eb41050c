#!/usr/bin/env bash
# The shell against a bare WebKitGTK window on the same embedded page, under
# Xvfb: time from process start to the page's first call, and 64 MiB page to
# native and native to page (the bridge's fs calls against the bare view's own
# POST and fetch of a same-size resource). Prints ratios; never fails on a number.
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bin/shell_bench"
runs="${SHELL_BENCH_RUNS:-3}"
home="$(mktemp -d /tmp/croplink-shell-bench.XXXXXX)"
trap 'rm -rf "$home"' EXIT

results="$home/results.jsonl"
for ((i = 0; i < runs; i++)); do
  for mode in bare bridge; do
    HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= NO_AT_BRIDGE=1 \
      xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$mode" | grep '^{' >>"$results"
  done
done

python3 - "$results" <<'PY'
import json, statistics, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
def median(mode, key):
    return statistics.median(r[key] for r in rows if r["mode"] == mode)
mib = 64
for key, label in [("up_ms", "page to native"), ("down_ms", "native to page")]:
    bare, bridge = median("bare", key), median("bridge", key)
    print(f"{label}: bridge {mib / bridge * 1000:.0f} MiB/s, bare web view {mib / bare * 1000:.0f} MiB/s, "
          f"ratio (bridge/bare throughput) {bare / bridge:.2f}")
bare, bridge = median("bare", "first_call_ms"), median("bridge", "first_call_ms")
print(f"start to first script call: bridge {bridge:.0f} ms, bare {bare:.0f} ms, ratio {bridge / bare:.2f}")
PY
