#!/usr/bin/env bash
# Packing and unpacking generated savegame-like folders (a few large map
# files, many small XML files) of the sizes in ZIP_BENCH_SIZES_MB (default
# "30 300 1024"; ZIP_BENCH_SIZES_MB=30 for a quick run), against other tools
# on the same folder, each with wall time and peak memory; unpacking also a
# folder of incompressible bytes of each size. ZIP_BENCH_INVOKE runs another
# build of croplink-invoke (an older one, to compare). Prints ratios; never
# fails on a number.
set -euo pipefail
cd "$(dirname "$0")/.."
invoke="${ZIP_BENCH_INVOKE:-$PWD/build/bin/croplink-invoke}"
sizes="${ZIP_BENCH_SIZES_MB:-30 300 1024}"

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

# ---- unpacking: unwrap_and_save_savegame through croplink-invoke --bytes (the
# archive arrives as a stream, as the page's raw body does) against
# `zstd -d | tar -x` of a `tar | zstd -3 -T0` of the same folder and `7zz x` of
# 7-Zip's own ZIP of it (deflate; 7zz reads no Zstandard entries). Each the
# fastest of ZIP_BENCH_RUNS runs (default 3) into a fresh folder, with the
# archive read just before (every tool starts from the page cache, whatever
# other runs evicted), its output checked against the source.

# best_of OUT ARCHIVE CMD...: prints the fastest run's seconds and peak MiB.
best_of() {
  local out="$1" archive="$2" best="" run result
  shift 2
  for run in $(seq "${ZIP_BENCH_RUNS:-3}"); do
    rm -rf "$out"; mkdir -p "$out"
    cat "$archive" >/dev/null
    result=$(measure "$@")
    if [ -z "$best" ] || /usr/bin/python3 -c "import sys; sys.exit(float(sys.argv[1]) >= float(sys.argv[2]))" \
        "${result% *}" "${best% *}"; then
      best="$result"
    fi
  done
  echo "$best"
}

# unpack_lines LABEL: unpacks $app/savegame1.zip, the packing of $game/savegame1.
unpack_lines() {
  local label="$1" folder="$game/savegame1" out="$game/unpacked" archive="$app/savegame1.zip"
  tar -C "$folder" -cf - . | zstd -3 -T0 -q -f -o "$work/unpack.tar.zst"
  (cd "$folder" && 7zz a -tzip -bso0 -bsp0 "$work/unpack.7z.zip" . >/dev/null)
  local ours ref_zstd ref_7z
  # ours replaces the fresh empty folder, as it replaces a savegame
  ours=$(best_of "$out" "$archive" "${run[@]}" unwrap_and_save_savegame \
    '{"dir":"My Games/FarmingSimulator2025/unpacked"}' --bytes "data=$archive")
  diff -r "$folder" "$out" >/dev/null || echo "unpack $label: ours differs from the source"
  ref_zstd=$(best_of "$out" "$work/unpack.tar.zst" sh -c "zstd -d -q -c '$work/unpack.tar.zst' | tar -x -C '$out'")
  diff -r "$folder" "$out" >/dev/null || echo "unpack $label: zstd -d | tar -x differs from the source"
  ref_7z=$(best_of "$out" "$work/unpack.7z.zip" 7zz x -bso0 -bsp0 -aoa -o"$out" "$work/unpack.7z.zip")
  diff -r "$folder" "$out" >/dev/null || echo "unpack $label: 7zz x differs from the source"
  read -r ours_s ours_mb <<< "$ours"
  read -r zstd_s zstd_mb <<< "$ref_zstd"
  read -r sevenz_s sevenz_mb <<< "$ref_7z"
  echo "unpack $label: ours ${ours_s}s ${ours_mb} MiB peak, archive $(megabytes "$archive") MB;" \
    "zstd -d | tar -x ${zstd_s}s ${zstd_mb} MiB, $(megabytes "$work/unpack.tar.zst") MB;" \
    "7zz x ${sevenz_s}s ${sevenz_mb} MiB, $(megabytes "$work/unpack.7z.zip") MB"
  echo "unpack $label: time vs 7zz x $(ratio "$ours_s" "$sevenz_s")x (aim <= 1.0)," \
    "vs zstd -d | tar -x $(ratio "$ours_s" "$zstd_s")x; our peak memory ${ours_mb} MiB (aim <= 64)"
  rm -rf "$out" "$work/unpack.tar.zst" "$work/unpack.7z.zip"
}

# incompressible_folder SIZE_MB: $game/savegame1 as files of up to 128 MB of
# random bytes, packed into $app/savegame1.zip.
incompressible_folder() {
  local left="$1" i=0 part
  rm -rf "$game/savegame1"; mkdir -p "$game/savegame1"
  while [ "$left" -gt 0 ]; do
    part=$(( left < 128 ? left : 128 ))
    head -c "${part}M" /dev/urandom > "$game/savegame1/part$i.bin"
    left=$(( left - part )); i=$(( i + 1 ))
  done
  "${run[@]}" read_files_as_zip '{"path":"My Games/FarmingSimulator2025","filename":"savegame1"}' >/dev/null
}

for size_mb in $sizes; do
  rm -rf "$game/savegame1"
  /usr/bin/python3 bench/make_savegame.py "$game/savegame1" "$size_mb"
  label="$(du -sm "$game/savegame1" | cut -f1) MB"
  pack_lines "$label"
  unpack_lines "$label"
  incompressible_folder "$size_mb"
  unpack_lines "$(du -sm "$game/savegame1" | cut -f1) MB incompressible"
  rm -rf "$game/savegame1" "$app/savegame1.zip" "$work"/*.tar.zst
done
