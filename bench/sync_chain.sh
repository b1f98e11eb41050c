#!/usr/bin/env bash
# A savegame of SYNC_BENCH_MB (default 300) through the whole chain in the
# real window (pack, read through the bridge, PUT; GET, unpack through the
# bridge) against the same work done by the tools: `zstd -3` on the folder's
# bytes and `curl` moving the same archive to and from the same server, then
# `zstd -d`. Also prints the page's longest stall. Never fails on a number.
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb="${SYNC_BENCH_MB:-300}"
app_bin="$PWD/build/bin/croplink-25"
server_bin="$PWD/build/bin/croplink-sync-server"
for tool in "$app_bin" "$server_bin" curl zstd xvfb-run WebKitWebDriver node; do
  command -v "$tool" >/dev/null || [ -x "$tool" ] || { echo "skipped: $tool is missing"; exit 0; }
done
[ -d tests/e2e/node_modules/selenium-webdriver ] || { echo "skipped: tests/e2e has no packages (scripts/setup)"; exit 0; }

work=$(mktemp -d /tmp/croplink-sync-bench.XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" --data "$work/server" --listen 127.0.0.1:0 >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  url=$(grep -o 'http://[0-9.:]*' "$work/server.log" | head -1 || true)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { echo "the sync server did not start"; cat "$work/server.log"; exit 1; }
team=Bench
code=$(curl -s -F teamId=$team -F inviteCode= -F isCreate=true "$url/" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["inviteCode"])')

ours=$(SERVER_URL="$url" TEAM_ID=$team INVITE_CODE="$code" SIZE_MB="$size_mb" WORK="$work" \
  CROPLINK_APP="$app_bin" NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24" node bench/sync_chain.mjs | tail -1)

# The tools on the same bytes: the folder and the archive of our run.
(cd "$work/folder" && find . -type f | sort | xargs cat) >"$work/concat.bin"
seconds() { /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null && cat "$work/time"; }
zstd_pack=$(seconds zstd -3 -q -f "$work/concat.bin" -o "$work/concat.zst")
key="$team/savegames/savegame2.zip"
curl_put=$(seconds curl -s -f -o /dev/null -H "teamId: $team" -H "inviteCode: $code" \
  -F "file=@$work/archive.zip;filename=blob" -F 'savegameInfo={"id":"savegame2"}' -X PUT "$url/$key")
curl_get=$(seconds curl -s -f -o "$work/back.zip" -H "teamId: $team" -H "inviteCode: $code" "$url/$key")
zstd_unpack=$(seconds zstd -d -q -f "$work/concat.zst" -o "$work/back.bin")

python3 - "$ours" "$zstd_pack" "$curl_put" "$curl_get" "$zstd_unpack" <<'PY'
import json, sys
ours = json.loads(sys.argv[1])
zstd_pack, curl_put, curl_get, zstd_unpack = map(float, sys.argv[2:])
up_ref, down_ref = zstd_pack + curl_put, curl_get + zstd_unpack
ratio = lambda a, b: a / max(b, 0.001)
mb = ours["archiveBytes"] / (1 << 20)
print(f"archive {mb:.0f} MB; unpacked folder equals the packed one: {ours['same']}")
print(f"up:   ours {ours['up']:.2f}s (pack {ours['pack']:.2f}, read through the bridge {ours['read']:.2f}, PUT {ours['put']:.2f});"
      f" zstd -3 + curl {up_ref:.2f}s ({zstd_pack:.2f} + {curl_put:.2f}); ours / tools: {ratio(ours['up'], up_ref):.2f}x")
print(f"down: ours {ours['down']:.2f}s (GET {ours['get']:.2f}, unpack through the bridge {ours['unpack']:.2f});"
      f" curl + zstd -d {down_ref:.2f}s ({curl_get:.2f} + {zstd_unpack:.2f}); ours / tools: {ratio(ours['down'], down_ref):.2f}x")
print(f"page: longest stall of its script thread {ours['stall'] * 1000:.0f} ms; by step (ms): {ours['stalls']}")
PY
