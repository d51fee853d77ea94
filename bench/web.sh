#!/usr/bin/env bash
# The page in the browser against the native program: the 513 songs of bench/run.sh (1 KB to
# 56 KB), converted in turns by a Release build of the program in one batch run and by the page
# (built with Emscripten) in headless chromium, from the click on Convert until the last row
# stands. Prints the medians and their ratio; it measures, it asserts nothing.
#
#   bench/web.sh            (FMWIDEN_BENCH_ROUNDS=N for another number of rounds)
# Needs what the page's tests need: emscripten, chromium, nodejs, and `npm ci` in web/.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/web.sh
Builds a Release program in build-web-bench/native/ and the page in build-web-bench/page/,
generates 513 songs and times their conversion by the program and by the page in headless
chromium; prints the medians and their ratio. FMWIDEN_BENCH_ROUNDS=N sets the number of rounds
(default 5).
USAGE
}
if [[ $# -eq 1 && $1 == --help ]]; then
  usage
  exit 0
fi
if [[ $# -gt 0 ]]; then
  echo "bench/web.sh: takes no arguments, got: $*" >&2
  usage >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${FMWIDEN_BENCH_ROUNDS:-5}
if [[ ! $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "bench/web.sh: FMWIDEN_BENCH_ROUNDS is not a number of rounds: $rounds" >&2
  exit 2
fi
songs=513
smallest=1024
largest=57344

native_build="$root/build-web-bench/native"
page_build="$root/build-web-bench/page"
echo "building the Release program in $native_build and the page in $page_build ..."
cmake -S "$root" -B "$native_build" -DCMAKE_BUILD_TYPE=Release -DFMWIDEN_BENCH=ON \
  -DFMWIDEN_BUILD_TESTS=OFF >/dev/null
cmake --build "$native_build" -j"$(nproc)" --target fmwiden songgen >/dev/null
emcmake cmake -S "$root" -B "$page_build" -DCMAKE_BUILD_TYPE=Release -DFMWIDEN_BUILD_TESTS=OFF \
  -DFMWIDEN_WERROR=ON >/dev/null
cmake --build "$page_build" -j"$(nproc)" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/fmwiden-web-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/songs"
for ((i = 0; i < songs; i++)); do
  size=$((smallest + i * (largest - smallest) / (songs - 1)))
  "$native_build/songgen" sized "$size" "$((i + 1))" \
    "$(printf '%s/songs/SONG%03d.KIV' "$work" "$i")"
done
echo "$songs songs of $smallest to $largest bytes, $(du -sk "$work/songs" | cut -f1) KiB in all"

median() {
  sort -n | awk '{ v[NR] = $1 }
    END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# The program: one batch run into a fresh folder, as a user converts a folder of songs.
native=()
for ((r = 0; r < rounds; r++)); do
  rm -rf "$work/out" && mkdir "$work/out"
  start=$(date +%s%N)
  (cd "$work/songs" && "$native_build/fmwiden" '*.KIV' /NM /P /X "/O$work/out" 2>/dev/null)
  native+=($((($(date +%s%N) - start) / 1000000)))
done
native_ms=$(printf '%s\n' "${native[@]}" | median)

page_ms=$(node "$root/bench/web_page.mjs" "$page_build/site" "$work/songs" "$rounds" \
  "/X" | median)

echo "medians of $rounds rounds, $songs songs:"
printf "  native batch run              %8.0f ms\n" "$native_ms"
printf "  the page (worker, per song)   %8.0f ms\n" "$page_ms"
awk -v p="$page_ms" -v n="$native_ms" \
  'BEGIN { printf "  page / native                 %8.2f\n", (n > 0 ? p / n : 0) }'
