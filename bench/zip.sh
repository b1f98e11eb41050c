#!/usr/bin/env bash
# Packing and unpacking generated savegame-like folders (a few large map
# files, many small XML files) of the sizes in ZIP_BENCH_SIZES_MB (default
# "30 300 1024"; ZIP_BENCH_SIZES_MB=30 for a quick run), against other tools
# on the same folder, each with wall time and peak memory; then the peak
# memory of unpacking a ZIP_BENCH_BIG_MB archive handed over as a bytes
# argument. Prints ratios; never fails on a number.
set -euo pipefail
cd "$(dirname "$0")/.."
invoke="${ZIP_BENCH_INVOKE:-$PWD/build/bin/croplink-invoke}"
sizes="${ZIP_BENCH_SIZES_MB:-30 300 1024}"
big_mb="${ZIP_BENCH_BIG_MB:-1024}"

work="$(mktemp -d /tmp/croplink-zip-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
game="$work/Documents/My Games/FarmingSimulator2025"
app="$work/.local/share/de.croplink-25.app"
mkdir -p "$game" "$app"

run=(env HOME="$work" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_DOCUMENTS_DIR= "$invoke")
ratio() { /usr/bin/python3 -c "import sys; a, b = map(float, sys.argv[1:]); print('%.2f' % (a / max(b, 0.001)))" "$1" "$2"; }
# measure CMD...: prints the wall seconds and the peak memory in MiB (of the
# largest process, for a pipeline).
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  read -r seconds kb < "$work/time"
  echo "$seconds $((kb / 1024))"
}
megabytes() { echo $(( $(stat -c %s "$1") / 1048576 )); }

# ---- packing: read_files_as_zip against tar | zstd -3 on all cores and on one.
pack_lines() {
  local label="$1" folder="$game/savegame1"
  local ours ref_all ref_one
  ours=$(measure "${run[@]}" read_files_as_zip '{"path":"My Games/FarmingSimulator2025","filename":"savegame1"}')
  ref_all=$(measure sh -c "tar -C '$folder' -cf - . | zstd -3 -T0 -q -f -o '$work/all.tar.zst'")
  ref_one=$(measure sh -c "tar -C '$folder' -cf - . | zstd -3 -T1 -q -f -o '$work/one.tar.zst'")
  read -r ours_s ours_mb <<< "$ours"
  read -r all_s all_mb <<< "$ref_all"
  read -r one_s one_mb <<< "$ref_one"
  echo "pack $label: ours ${ours_s}s ${ours_mb} MiB peak, archive $(megabytes "$app/savegame1.zip") MB;" \
    "tar | zstd -3 -T0 ${all_s}s ${all_mb} MiB, $(megabytes "$work/all.tar.zst") MB;" \
    "tar | zstd -3 -T1 ${one_s}s ${one_mb} MiB"
  echo "pack $label: time vs zstd -3 -T0 $(ratio "$ours_s" "$all_s")x, vs -T1 $(ratio "$ours_s" "$one_s")x;" \
    "peak memory $(ratio "$ours_mb" "$all_mb")x zstd -T0's"
}

# ---- unpacking: unwrap_and_save_savegame of the packed archive, against
# single-threaded `zstd -d` of the same bytes.
unpack_lines() {
  local label="$1"
  (cd "$game/savegame1" && find . -type f | sort | xargs cat) > "$work/concat.bin"
  zstd -3 --single-thread -q -f "$work/concat.bin" -o "$work/concat.zst"
  local unpack zstd_unpack
  unpack=$(measure "${run[@]}" unwrap_and_save_savegame '{"dir":"My Games/FarmingSimulator2025/savegame2"}' \
    --bytes "data=$app/savegame1.zip")
  zstd_unpack=$(measure zstd -d -q -f "$work/concat.zst" -o "$work/back.bin")
  diff -r "$game/savegame1" "$game/savegame2" >/dev/null || echo "unpacked folder differs from the packed one"
  echo "unpack $label: ours ${unpack% *}s, zstd -d ${zstd_unpack% *}s; speed vs zstd -d: $(ratio "${zstd_unpack% *}" "${unpack% *}")x"
  rm -rf "$game/savegame2" "$work/concat.bin" "$work/concat.zst" "$work/back.bin"
}

# ---- unpacking a large archive of incompressible bytes from a bytes
# argument: peak memory against the archive's own size.
unpack_big_lines() {
  mkdir -p "$game/big"
  for i in $(seq 1 $((big_mb / 128))); do head -c 128M /dev/urandom > "$game/big/part$i.bin"; done
  "${run[@]}" read_files_as_zip '{"path":"My Games/FarmingSimulator2025","filename":"big"}' >/dev/null
  rm -rf "$game/big"
  local archive_kb=$(( $(stat -c %s "$app/big.zip") / 1024 ))
  /usr/bin/time -f "%M" -o "$work/rss" "${run[@]}" unwrap_and_save_savegame '{"dir":"My Games/FarmingSimulator2025/big2"}' \
    --bytes "data=$app/big.zip" >/dev/null
  local peak_kb
  peak_kb=$(cat "$work/rss")
  echo "unpack $((archive_kb / 1024)) MB archive from bytes: peak memory $((peak_kb / 1024)) MB, $(ratio "$peak_kb" "$archive_kb")x the archive"
  rm -rf "$game/big2" "$app/big.zip"
}

for size_mb in $sizes; do
  rm -rf "$game/savegame1"
  /usr/bin/python3 bench/make_savegame.py "$game/savegame1" "$size_mb"
  label="$(du -sm "$game/savegame1" | cut -f1) MB"
  pack_lines "$label"
  unpack_lines "$label"
  rm -rf "$game/savegame1" "$app/savegame1.zip" "$work"/*.tar.zst
done
unpack_big_lines
