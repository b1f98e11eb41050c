#!/usr/bin/env bash
# Packing and unpacking savegame-like folders against the usual tools on the
# same content. Prints ratios; never fails on a number.
#
# Packing: a generated 300 MB folder against single-threaded `zstd -3` on the
# same bytes and `7zz a -tzip` (deflate).
# Unpacking: see unpack_bench below.
set -euo pipefail
cd "$(dirname "$0")/.."
# ZIP_BENCH_INVOKE runs another build of croplink-invoke (an older one, to compare).
invoke="${ZIP_BENCH_INVOKE:-$PWD/build/bin/croplink-invoke}"
size_mb="${ZIP_BENCH_MB:-300}"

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

echo "folder: $(du -sm "$game/savegame1" | cut -f1) MB; our archive $(du -m "$app/savegame1.zip" | cut -f1) MB, zstd -3 $(du -m "$work/concat.zst" | cut -f1) MB, 7z deflate $(du -m "$work/7z.zip" | cut -f1) MB"
echo "pack:   ours ${pack}s, zstd -3 single-threaded ${zstd_pack}s, 7z ${sevenz_pack}s; speed vs zstd -3: $(ratio "$zstd_pack" "$pack")x, vs 7z: $(ratio "$sevenz_pack" "$pack")x"

rm -rf "$game/savegame1" "$work"/*.bin "$work"/*.zst "$work/7z.zip" "$app/savegame1.zip"

# ---- Unpacking -------------------------------------------------------------
# At each size of ZIP_BENCH_SIZES (MB; default "30 300 1024"), a savegame-like
# folder and one of incompressible bytes: our archive unpacked through
# croplink-invoke --bytes (the archive arrives as a stream, as the page's raw
# body does) against `zstd -d | tar -x` of a `tar | zstd -3 -T0` of the same
# folder and `7zz x` of 7-Zip's own ZIP (deflate; 7zz reads no Zstandard
# entries). Each with wall time and peak memory (the largest process).
unpack_bench() {
  local sizes="${ZIP_BENCH_SIZES:-30 300 1024}" size shape src out
  local measured="$work/measured"
  # measure LABEL ARCHIVE OUT COMMAND...: unpacks into a fresh OUT
  # ZIP_BENCH_RUNS times (default 3), each with the archive read just before
  # (every tool starts from the page cache, whatever other runs evicted);
  # leaves the fastest run's "seconds kilobytes" in $measured.LABEL
  measure() {
    local label="$1" archive="$2" out="$3" run
    shift 3
    rm -f "$measured.$label"
    for run in $(seq "${ZIP_BENCH_RUNS:-3}"); do
      rm -rf "$out"; mkdir -p "$out"
      cat "$archive" >/dev/null
      /usr/bin/time -f "%e %M" -o "$measured.run" "$@" >/dev/null
      if [ ! -f "$measured.$label" ] || /usr/bin/python3 -c "import sys; sys.exit(float(sys.argv[1]) >= float(sys.argv[2]))" \
          "$(cut -d' ' -f1 "$measured.run")" "$(cut -d' ' -f1 "$measured.$label")"; then
        cp "$measured.run" "$measured.$label"
      fi
    done
  }
  secs() { cut -d' ' -f1 "$measured.$1"; }
  mb() { echo $(( $(cut -d' ' -f2 "$measured.$1") / 1024 )); }
  for size in $sizes; do
    for shape in savegame incompressible; do
      src="$game/source"
      rm -rf "$src"
      if [ "$shape" = savegame ]; then
        /usr/bin/python3 bench/make_savegame.py "$src" "$size"
      else
        mkdir -p "$src"
        local left=$size i=0
        while [ "$left" -gt 0 ]; do
          local part=$(( left < 128 ? left : 128 ))
          head -c "${part}M" /dev/urandom > "$src/part$i.bin"
          left=$(( left - part )); i=$(( i + 1 ))
        done
      fi
      "${run[@]}" read_files_as_zip '{"path":"My Games/FarmingSimulator2025","filename":"source"}' >/dev/null
      tar -C "$src" -cf - . | zstd -3 -T0 -q -o "$work/source.tar.zst"
      (cd "$src" && 7zz a -tzip -bso0 -bsp0 "$work/source.7z.zip" . >/dev/null)

      out="$game/unpacked"
      # ours creates the slot itself: measure's fresh empty folder is replaced
      measure ours "$app/source.zip" "$out" "${run[@]}" unwrap_and_save_savegame \
        '{"dir":"My Games/FarmingSimulator2025/unpacked"}' --bytes "data=$app/source.zip"
      diff -r "$src" "$out" >/dev/null || echo "unpack $size MB $shape: our unpacked folder differs from the source"
      measure zstd_tar "$work/source.tar.zst" "$out" sh -c "zstd -d -q -c '$work/source.tar.zst' | tar -x -C '$out'"
      diff -r "$src" "$out" >/dev/null || echo "unpack $size MB $shape: zstd -d | tar -x differs from the source"
      measure sevenz "$work/source.7z.zip" "$out" 7zz x -bso0 -bsp0 -aoa -o"$out" "$work/source.7z.zip"
      diff -r "$src" "$out" >/dev/null || echo "unpack $size MB $shape: 7zz x differs from the source"
      rm -rf "$out"

      echo "unpack $size MB $shape (archives: ours $(du -m "$app/source.zip" | cut -f1) MB," \
        "tar.zst $(du -m "$work/source.tar.zst" | cut -f1) MB, 7z zip $(du -m "$work/source.7z.zip" | cut -f1) MB):" \
        "ours $(secs ours)s $(mb ours) MB, zstd -d | tar -x $(secs zstd_tar)s $(mb zstd_tar) MB," \
        "7zz x $(secs sevenz)s $(mb sevenz) MB; time vs 7zz x $(ratio "$(secs ours)" "$(secs sevenz)")x" \
        "(aim <= 1.0), vs zstd -d | tar -x $(ratio "$(secs ours)" "$(secs zstd_tar)")x;" \
        "our peak memory $(mb ours) MB (aim <= 64)"
      rm -rf "$src" "$app/source.zip" "$work/source.tar.zst" "$work/source.7z.zip"
    done
  done
}

unpack_bench
