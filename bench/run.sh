#!/usr/bin/env bash
# The batch benchmark: a Release build of its own, a collection of 513 generated songs, and in
# alternating rounds the batch conversion into a fresh folder and over its existing outputs, the
# floor (bench/floor.cc: every file read whole and written atomically, nothing converted) on both
# paths, cp of the same files, and one small song against cp of it. Prints the medians and their
# ratios, the system calls per file on both paths (strace -f -c), the converter's peak memory for
# one file and for the batch, and the in-memory conversion of Google Benchmark (when
# libbenchmark-dev is installed).
#
#   bench/run.sh            (FMWIDEN_BENCH_ROUNDS=N for another number of rounds)
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh
Builds a Release binary in build-bench/, generates 513 songs and measures the batch conversion
against the floor and cp; prints medians, ratios, peak memory and system calls per file.
FMWIDEN_BENCH_ROUNDS=N sets the number of rounds (default 11).
EOF
}
if [[ $# -eq 1 && $1 == --help ]]; then
  usage
  exit 0
fi
if [[ $# -gt 0 ]]; then
  echo "bench/run.sh: takes no arguments, got: $*" >&2
  usage >&2
  exit 2
fi
if [[ -n ${FMWIDEN_BENCH_ROUNDS+set} && ! $FMWIDEN_BENCH_ROUNDS =~ ^[1-9][0-9]*$ ]]; then
  echo "bench/run.sh: FMWIDEN_BENCH_ROUNDS is not a number of rounds: $FMWIDEN_BENCH_ROUNDS" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
rounds=${FMWIDEN_BENCH_ROUNDS:-11}
songs=513
smallest=1024
largest=53248  # every generated song up to this size converts within the loader's limit

echo "building the Release binary in $build ..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFMWIDEN_BENCH=ON \
  -DFMWIDEN_BUILD_TESTS=OFF -DFMWIDEN_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
fmwiden="$build/fmwiden"
measure="$build/bench/measure"
floor="$build/bench/floor"

work=$(mktemp -d "${TMPDIR:-/tmp}/fmwiden-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/songs"
for ((i = 0; i < songs; i++)); do
  size=$((smallest + i * (largest - smallest) / (songs - 1)))
  "$build/songgen" sized "$size" "$((i + 1))" "$(printf '%s/songs/SONG%03d.KIV' "$work" "$i")"
done
echo "$songs songs of $smallest to $largest bytes, $(du -sk "$work/songs" | cut -f1) KiB in all"
small=SONG000.KIV
big=$(printf 'SONG%03d.KIV' $((songs - 1)))

fail() {
  echo "bench: $*" >&2
  exit 1
}

# One timed command in the song folder: "nanoseconds peak-KiB" on standard output.
timed() {
  local what=$1
  shift
  local figures ns kib code user system
  figures=$(cd "$work/songs" && "$measure" "$@" 2>"$work/stderr.log")
  read -r ns kib code user system <<<"$figures"
  [[ $code == 0 ]] || fail "$what ended with exit code $code: $(cat "$work/stderr.log")"
  echo "$ns $kib"
}

written() {
  local count
  count=$(find "$1" -type f | wc -l)
  [[ $count == "$2" ]] || fail "$1 holds $count files, not $2"
}

# Converter and floor, first into an empty folder and then over what that left.
convert_all() {
  mkdir "$work/fm"
  fm_fresh+=("$(timed "the batch" "$fmwiden" '*.KIV' /NM /P /X "/O$work/fm")")
  written "$work/fm" "$songs"
  fm_over+=("$(timed "the batch over its outputs" "$fmwiden" '*.KIV' /NM /P /X "/O$work/fm")")
  written "$work/fm" "$songs"
  rm -rf "$work/fm"
}
floor_all() {
  mkdir "$work/fl"
  fl_fresh+=("$(timed "the floor" bash -c 'exec "$0" "$1" *.KIV' "$floor" "$work/fl")")
  fl_over+=("$(timed "the floor over its files" bash -c 'exec "$0" --replace "$1" *.KIV' \
    "$floor" "$work/fl")")
  written "$work/fl" "$songs"
  rm -rf "$work/fl"
}
copy_all() {
  mkdir "$work/cp"
  cp_all+=("$(timed cp bash -c 'exec cp -- *.KIV "$0/"' "$work/cp")")
  rm -rf "$work/cp"
}
one_small() {
  mkdir "$work/one" "$work/onecp"
  fm_one+=("$(timed "one small song" "$fmwiden" "$small" /NM /P /X "/O$work/one")")
  cp_one+=("$(timed "cp of one small song" cp -- "$small" "$work/onecp/")")
  rm -rf "$work/one" "$work/onecp"
}
one_large() {
  mkdir "$work/one"
  fm_large+=("$(timed "the largest song" "$fmwiden" "$big" /NM /P /X "/O$work/one")")
  rm -rf "$work/one"
}

# A first round warms the caches and is not counted.
fm_fresh=() fm_over=() fl_fresh=() fl_over=() cp_all=() fm_one=() cp_one=() fm_large=()
convert_all
floor_all
copy_all
one_small
fm_fresh=() fm_over=() fl_fresh=() fl_over=() cp_all=() fm_one=() cp_one=() fm_large=()

for ((r = 0; r < rounds; r++)); do
  # Turns change who goes first, so that neither always meets the caches the other left.
  if ((r % 2 == 0)); then
    convert_all
    floor_all
    copy_all
  else
    copy_all
    floor_all
    convert_all
  fi
  one_small
  one_large
done

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The median of column $1 of the lines given.
column_median() {
  local column=$1
  shift
  printf '%s\n' "$@" | cut -d' ' -f"$column" | median
}

echo
echo "medians of $rounds rounds, $songs files each, wall time:"
awk -v fmFresh="$(column_median 1 "${fm_fresh[@]}")" -v fmOver="$(column_median 1 "${fm_over[@]}")" \
  -v flFresh="$(column_median 1 "${fl_fresh[@]}")" -v flOver="$(column_median 1 "${fl_over[@]}")" \
  -v cp="$(column_median 1 "${cp_all[@]}")" -v fmOne="$(column_median 1 "${fm_one[@]}")" \
  -v cpOne="$(column_median 1 "${cp_one[@]}")" 'BEGIN {
  printf "  batch into a fresh folder    %8.2f ms\n", fmFresh / 1e6
  printf "  batch over existing outputs  %8.2f ms\n", fmOver / 1e6
  printf "  floor into a fresh folder    %8.2f ms\n", flFresh / 1e6
  printf "  floor over existing files    %8.2f ms\n", flOver / 1e6
  printf "  cp into a fresh folder       %8.2f ms\n", cp / 1e6
  printf "  one small song               %8.2f ms\n", fmOne / 1e6
  printf "  cp of one small song         %8.2f ms\n", cpOne / 1e6
  print "ratios:"
  printf "  batch / floor, fresh folder  %8.2f   (target: at most 1.20)\n", fmFresh / flFresh
  printf "  batch / floor, over outputs  %8.2f   (target: at most 1.20)\n", fmOver / flOver
  printf "  batch / cp, fresh folder     %8.2f   (for comparison)\n", fmFresh / cp
  printf "  one small song / cp of it    %8.2f   (target: at most 1.30)\n", fmOne / cpOne
}'

echo "peak resident memory of the converter, median of the rounds"
echo "(target: under 4096 KiB, the same for both):"
echo "  1 file (the largest)         $(column_median 2 "${fm_large[@]}") KiB"
echo "  $songs files                    $(column_median 2 "${fm_fresh[@]}") KiB"

# System calls per file: those of a run over every song less those of a run over one, divided by
# the files between them, so that start-up is not counted.
if ! command -v strace >/dev/null && command -v apt-get >/dev/null; then
  apt-get install -y strace >/dev/null 2>&1 || true
fi
# "calls futex" of a traced run: every call, and of them the waits of the run's threads for each
# other (futex), which strace's own slowness makes more of.
calls() {
  local log="$work/strace.log"
  (cd "$work/songs" && strace -f -c -o "$log" "$@" >/dev/null 2>&1)
  awk '$NF == "futex" { futex = $4 } $NF == "total" { total = $4 } END { print total + 0, futex + 0 }' "$log"
}
# Per file, from the figures of a run over every song and of a run over one (column $3 of both:
# 1 every call, 2 the waits).
per_file() {
  awk -v all="$1" -v one="$2" -v n="$songs" -v column="${3:-1}" 'BEGIN {
    split(all, a, " "); split(one, b, " ")
    printf "%5.1f", (a[column] - b[column]) / (n - 1)
  }'
}
# Per file with start-up counted: every call of the run over every song, over the songs.
with_start() {
  awk -v all="$1" -v n="$songs" 'BEGIN { split(all, a, " "); printf "%.1f", a[1] / n }'
}
if command -v strace >/dev/null; then
  mkdir "$work/fm" "$work/fm1" "$work/fl" "$work/fl1"
  all=$(calls "$fmwiden" '*.KIV' /NM /P /X "/O$work/fm")
  one=$(calls "$fmwiden" "$small" /NM /P /X "/O$work/fm1")
  fresh=$(per_file "$all" "$one") freshWaits=$(per_file "$all" "$one" 2)
  freshWhole=$(with_start "$all")
  all=$(calls "$fmwiden" '*.KIV' /NM /P /X "/O$work/fm")
  one=$(calls "$fmwiden" "$small" /NM /P /X "/O$work/fm1")
  over=$(per_file "$all" "$one") overWaits=$(per_file "$all" "$one" 2)
  overWhole=$(with_start "$all")
  floorFresh=$(per_file "$(calls bash -c 'exec "$0" "$1" *.KIV' "$floor" "$work/fl")" \
    "$(calls "$floor" "$work/fl1" "$small")")
  floorOver=$(per_file "$(calls bash -c 'exec "$0" --replace "$1" *.KIV' "$floor" "$work/fl")" \
    "$(calls "$floor" --replace "$work/fl1" "$small")")
  echo "system calls per file (strace -f -c, start-up not counted):"
  echo "  batch into a fresh folder    $fresh   (target: at most 10; the floor: $floorFresh)"
  echo "  batch over existing outputs  $over   (target: at most 12; the floor: $floorOver)"
  echo "  of them waits between the run's threads (futex): $freshWaits fresh, $overWaits over outputs"
  echo "  with start-up counted: $freshWhole fresh, $overWhole over outputs"
  rm -rf "$work/fm" "$work/fm1" "$work/fl" "$work/fl1"
else
  echo "system calls per file: strace is not installed"
fi

echo
if [[ -x "$build/bench/conversion_bench" ]]; then
  "$build/bench/conversion_bench" --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 == "\"ConvertLargeSong\"" || $1 == "ConvertLargeSong" {
      printf "in-memory conversion of the largest song: %.0f MB/s of input (target: at least 1000)\n", $6 / 1e6
    }'
  "$build/bench/conversion_bench" 2>&1
else
  echo "in-memory conversion: not measured (its benchmark needs libbenchmark-dev)"
fi
