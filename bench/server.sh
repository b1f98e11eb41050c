#!/usr/bin/env bash
# Upload and download throughput of the sync server against nginx on the same
# 1 GiB archive over loopback, the server's peak memory while it streams a
# 2 GiB archive both ways, and the time of a wrong invite code for a missing
# team against an existing one. Prints ratios; never fails on a number.
set -euo pipefail
cd "$(dirname "$0")/.."
server_bin=build/bin/croplink-sync-server
for tool in "$server_bin" nginx curl python3; do
  command -v "$tool" >/dev/null || [ -x "$tool" ] || { echo "skipped: $tool is missing"; exit 0; }
done

work=$(mktemp -d /tmp/croplink-bench-server.XXXXXX)
chmod 755 "$work"
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# nginx: serves GET from www/ and stores PUT bodies there (temporary file, then rename).
mkdir -p "$work/www/up" "$work/nginx-body" "$work/nginx-logs"
nginx_port=$(free_port)
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx-logs/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_max_body_size 0;
  client_body_temp_path $work/nginx-body;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location /up/ { dav_methods PUT; }
  }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' 2>"$work/nginx-logs/start.log" &
nginx_pid=$!

"$server_bin" --listen 127.0.0.1:0 --data "$work/server-data" --trusted-proxy 127.0.0.1 \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  grep -q 'Listening on' "$work/server.log" 2>/dev/null && break
  sleep 0.05
done
server="$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server.log" | head -1)"
nginx="http://127.0.0.1:$nginx_port"
for _ in $(seq 100); do
  curl -s -o /dev/null "$nginx/" && break
  sleep 0.05
done

code=$(curl -s -F teamId=Bench -F inviteCode= -F isCreate=true "$server/" |
  python3 -c 'import json,sys; print(json.load(sys.stdin)["inviteCode"])')
team=(-H "teamId: Bench" -H "inviteCode: $code")

peak_kib() { awk '/VmHWM/ {print $2}' "/proc/$server_pid/status"; }

# seconds of the fastest of three runs of a curl command
best_seconds() {
  local best=""
  for _ in 1 2 3; do
    local t
    t=$(curl -s -o /dev/null -w '%{time_total}' "$@")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

archive="$work/archive.zip"
head -c 1073741824 /dev/urandom >"$archive"
mib=1024
start_kib=$(peak_kib)

nginx_up=$(best_seconds -T "$archive" "$nginx/up/archive.zip")
ours_up=$(best_seconds -X PUT "${team[@]}" -F "file=@$archive;filename=blob" \
  -F 'modInfo={"modName":"FS25_Bench","version":"1"}' "$server/FS25_Bench.zip")
nginx_down=$(best_seconds "$nginx/up/archive.zip")
ours_down=$(best_seconds "${team[@]}" "$server/_mods/FS25_Bench.zip")
rm -f "$work/www/up/archive.zip"

report() {
  awk -v what="$1" -v ours="$2" -v ref="$3" -v mib="$mib" 'BEGIN {
    printf "%-9s server %7.0f MiB/s   nginx %7.0f MiB/s   ratio %.2f\n",
      what, mib / ours, mib / ref, ref / ours }'
}
echo "1 GiB archive over loopback, best of 3 (ratio = server / nginx throughput)"
report upload "$ours_up" "$nginx_up"
report download "$ours_down" "$nginx_down"

# 2 GiB both ways: the server's resident memory must not follow the body size.
cat "$archive" "$archive" >"$work/archive2.zip"
rm -f "$archive"
curl -s -o /dev/null -X PUT "${team[@]}" -F "file=@$work/archive2.zip;filename=blob" \
  -F 'modInfo={"modName":"FS25_Big","version":"1"}' "$server/FS25_Big.zip"
stored=$(curl -s "${team[@]}" "$server/_mods/FS25_Big.zip" | cmp - "$work/archive2.zip" && echo same || echo DIFFERENT)
end_kib=$(peak_kib)
echo "2 GiB archive up and down: bytes $stored; server peak resident memory $((end_kib / 1024)) MiB" \
  "(after start $((start_kib / 1024)) MiB; ratio of peak to body $(awk -v p="$end_kib" 'BEGIN{printf "%.3f", p / 2097152}'))"

# Wrong codes: ten tries at the existing team and ten at missing ones, each
# from an address of its own (named through the trusted-proxy header), so the
# throttle lets every one be checked. Equal times tell a guesser nothing.
wrong_code_ms() {
  local total=0
  for i in $(seq 10); do
    local name=$1
    [ "$name" = Missing ] && name="Missing$i"
    local t
    t=$(curl -s -o /dev/null -w '%{time_total}' -H "teamId: $name" -H "inviteCode: wrong$i" \
      -H "X-Real-IP: 192.0.2.$i" "$server/")
    total=$(awk -v a="$total" -v b="$t" 'BEGIN{print a + b}')
  done
  awk -v t="$total" 'BEGIN{print t * 100}'
}
missing_ms=$(wrong_code_ms Missing)
existing_ms=$(wrong_code_ms Bench)
awk -v m="$missing_ms" -v e="$existing_ms" 'BEGIN {
  printf "wrong invite code: missing team %.1f ms, existing team %.1f ms, ratio %.2f\n", m, e, m / e }'
