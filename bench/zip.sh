#!/usr/bin/env bash
# Packing and unpacking a generated 300 MB savegame-like folder, against
# single-threaded `zstd -3` / `zstd -d` on the same bytes and `7zz a -tzip`
# (deflate); then the peak memory of unpacking a 1 GiB archive handed over as a
# bytes argument, against the archive's size. Prints ratios; never fails on a
# number.
set -euo pipefail
cd "$(dirname "$0")/.."
invoke="$PWD/build/bin/croplink-invoke"
size_mb="${ZIP_BENCH_MB:-300}"
big_mb="${ZIP_BENCH_BIG_MB:-1024}"

work="$(mktemp -d /tmp/croplink-zip-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
game="$work/Documents/My Games/FarmingSimulator2025"
app="$work/.local/share/de.croplink-25.app"
mkdir -p "$game" "$app"
/usr/bin/python3 bench/make_savegame.py "$game/savegame1" "$size_mb"
(cd "$game/savegame1" && find . -type f | sort | xargs cat) > "$work/concat.bin"

run=(env HOME="$work" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_DOCUMENTS_DIR= "$invoke")
seconds() { /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null && cat "$work/time"; }
ratio() { /usr/bin/python3 -c "import sys; a, b = map(float, sys.argv[1:]); print('%.2f' % (a / max(b, 0.001)))" "$1" "$2"; }

pack=$(seconds "${run[@]}" read_files_as_zip '{"path":"My Games/FarmingSimulator2025","filename":"savegame1"}')
zstd_pack=$(seconds zstd -3 --single-thread -q -f "$work/concat.bin" -o "$work/concat.zst")
sevenz_pack=$(seconds sh -c "cd '$game/savegame1' && 7zz a -tzip -bso0 -bsp0 '$work/7z.zip' . >/dev/null")
unpack=$(seconds "${run[@]}" unwrap_and_save_savegame '{"dir":"My Games/FarmingSimulator2025/savegame2"}' \
  --bytes "data=$app/savegame1.zip")
zstd_unpack=$(seconds zstd -d -q -f "$work/concat.zst" -o "$work/back.bin")
diff -r "$game/savegame1" "$game/savegame2" >/dev/null || echo "unpacked folder differs from the packed one"

echo "folder: $(du -sm "$game/savegame1" | cut -f1) MB; our archive $(du -m "$app/savegame1.zip" | cut -f1) MB, zstd -3 $(du -m "$work/concat.zst" | cut -f1) MB, 7z deflate $(du -m "$work/7z.zip" | cut -f1) MB"
echo "pack:   ours ${pack}s, zstd -3 single-threaded ${zstd_pack}s, 7z ${sevenz_pack}s; speed vs zstd -3: $(ratio "$zstd_pack" "$pack")x, vs 7z: $(ratio "$sevenz_pack" "$pack")x"
echo "unpack: ours ${unpack}s, zstd -d ${zstd_unpack}s; speed vs zstd -d: $(ratio "$zstd_unpack" "$unpack")x"

# 1 GiB archive of incompressible bytes: peak memory while unpacking it from a
# bytes argument, against the archive's own size.
rm -rf "$game/savegame1" "$game/savegame2" "$work"/*.bin "$work"/*.zst "$work/7z.zip"
mkdir -p "$game/big"
for i in $(seq 1 $((big_mb / 128))); do head -c 128M /dev/urandom > "$game/big/part$i.bin"; done
"${run[@]}" read_files_as_zip '{"path":"My Games/FarmingSimulator2025","filename":"big"}' >/dev/null
rm -rf "$game/big"
archive_kb=$(( $(stat -c %s "$app/big.zip") / 1024 ))
/usr/bin/time -f "%M" -o "$work/rss" "${run[@]}" unwrap_and_save_savegame '{"dir":"My Games/FarmingSimulator2025/big2"}' \
  --bytes "data=$app/big.zip" >/dev/null
peak_kb=$(cat "$work/rss")
echo "unpack $((archive_kb / 1024)) MB archive from bytes: peak memory $((peak_kb / 1024)) MB, $(ratio "$peak_kb" "$archive_kb")x the archive"
