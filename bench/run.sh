#!/usr/bin/env bash
# The batch benchmark: a Release build of its own, a collection of 513 generated songs, and in
# one run the batch conversion of all of them against cp of the same files (the floor), taken in
# turns. Prints the medians, their ratio, the converter's peak memory for one file and for the
# batch, and then the in-memory figures of Google Benchmark.
#
#   bench/run.sh            (FMWIDEN_BENCH_ROUNDS=N for another number of rounds)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
rounds=${FMWIDEN_BENCH_ROUNDS:-11}
songs=513
smallest=1024
largest=57344  # the largest generated song whose conversion stays within the loader's limit

echo "building the Release binary in $build ..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFMWIDEN_BENCH=ON \
  -DFMWIDEN_BUILD_TESTS=OFF -DFMWIDEN_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
fmwiden="$build/fmwiden"
measure="$build/bench/measure"

work=$(mktemp -d "${TMPDIR:-/tmp}/fmwiden-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/songs"
for ((i = 0; i < songs; i++)); do
  size=$((smallest + i * (largest - smallest) / (songs - 1)))
  "$build/songgen" sized "$size" "$((i + 1))" "$(printf '%s/songs/SONG%03d.KIV' "$work" "$i")"
done
echo "$songs songs of $smallest to $largest bytes, $(du -sk "$work/songs" | cut -f1) KiB in all"

fail() {
  echo "bench: $*" >&2
  exit 1
}

# One timed run: "nanoseconds peak-KiB user-ns system-ns" on standard output.
convert_all() {
  local out="$1"
  mkdir "$out"
  local figures
  figures=$(cd "$work/songs" && "$measure" "$fmwiden" '*.KIV' /NM /P /X "/O$out")
  read -r ns kib code user system <<<"$figures"
  [[ $code == 0 ]] || fail "the batch conversion ended with exit code $code"
  local written
  written=$(find "$out" -type f | wc -l)
  [[ $written == "$songs" ]] || fail "the batch conversion wrote $written files, not $songs"
  echo "$ns $kib $user $system"
}

copy_all() {
  local out="$1"
  mkdir "$out"
  local figures
  figures=$(cd "$work/songs" && "$measure" cp -- *.KIV "$out/")
  read -r ns kib code user system <<<"$figures"
  [[ $code == 0 ]] || fail "cp ended with exit code $code"
  echo "$ns $user $system"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A first round warms the caches and is not counted.
convert_all "$work/warm-fm" >/dev/null
copy_all "$work/warm-cp" >/dev/null
rm -rf "$work/warm-fm" "$work/warm-cp"

# The peak of converting the largest song alone.
convert_one() {
  local out="$1"
  mkdir "$out"
  local figures
  figures=$(cd "$work/songs" &&
    "$measure" "$fmwiden" "$(printf 'SONG%03d.KIV' $((songs - 1)))" /NM /P /X "/O$out")
  read -r ns kib code user system <<<"$figures"
  [[ $code == 0 ]] || fail "the conversion of one file ended with exit code $code"
  echo "$kib"
}

conversions=()
copies=()
batch_peaks=()
single_peaks=()
for ((r = 0; r < rounds; r++)); do
  # Turns change who goes first, so that neither always meets the caches the other left.
  if ((r % 2 == 0)); then
    conversion=$(convert_all "$work/fm")
    copies+=("$(copy_all "$work/cp")")
  else
    copies+=("$(copy_all "$work/cp")")
    conversion=$(convert_all "$work/fm")
  fi
  read -r ns kib user system <<<"$conversion"
  conversions+=("$ns $user $system")
  batch_peaks+=("$kib")
  single_peaks+=("$(convert_one "$work/one")")
  rm -rf "$work/fm" "$work/cp" "$work/one"
done

# The median of column $1 of the lines given.
column_median() {
  local column=$1
  shift
  printf '%s\n' "$@" | cut -d' ' -f"$column" | median
}
echo
echo "medians of $rounds rounds, $songs files each (processor time as the system counts it):"
awk -v fm="$(column_median 1 "${conversions[@]}")" -v cp="$(column_median 1 "${copies[@]}")" \
  -v fmUser="$(column_median 2 "${conversions[@]}")" -v cpUser="$(column_median 2 "${copies[@]}")" \
  -v fmSystem="$(column_median 3 "${conversions[@]}")" \
  -v cpSystem="$(column_median 3 "${copies[@]}")" 'BEGIN {
  printf "  fmwiden *.KIV /NM /P /X /O  %8.2f ms   (user %6.2f ms, system %6.2f ms)\n",
    fm / 1e6, fmUser / 1e6, fmSystem / 1e6
  printf "  cp (the floor)              %8.2f ms   (user %6.2f ms, system %6.2f ms)\n",
    cp / 1e6, cpUser / 1e6, cpSystem / 1e6
  printf "  ratio                       %8.2f   (target: at most 1.50)\n", fm / cp
}'
echo "peak resident memory of the converter, median of the rounds"
echo "(target: under 8192 KiB, the same for both):"
echo "  1 file (the largest)        $(printf '%s\n' "${single_peaks[@]}" | median) KiB"
echo "  $songs files                   $(printf '%s\n' "${batch_peaks[@]}" | median) KiB"
echo
"$build/bench/conversion_bench" 2>&1
