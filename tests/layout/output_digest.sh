#!/usr/bin/env bash
# Prints a digest of everything gorsalc writes for the examples and the benchmark programs: per
# build its exit status and the SHA-256 of its standard output, standard error and of every file
# it wrote. Run it with the programs of two builds and compare the digests to show that a change
# altered no output byte:
#   tests/layout/output_digest.sh out/bin > before.txt   (on the old commit)
#   tests/layout/output_digest.sh out/bin > after.txt    (on the new one)
#   diff before.txt after.txt
set -euo pipefail
bin=$(cd "$1" && pwd)
examples=$(cd "$(dirname "$0")/../../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$examples"/*.brel2 "$work/"
"$bin/write_programs" "$work"

digest() {
  local name=$1
  shift
  local status=0
  (cd "$work" && "$bin/gorsalc" "$@" >"$work/$name.out" 2>"$work/$name.err") || status=$?
  echo "$name: exit $status"
  for file in "$work/$name.out" "$work/$name.err"; do
    echo "  ${file##*.}: $(sha256sum <"$file" | cut -c1-64)"
  done
}

for kasm in blink clock_constants kasm_250kb kasm_500kb kasm_1mb; do
  digest "$kasm-listing" build --kasm --listing - "$kasm.brel2"
  digest "$kasm-doc" build --kasm --doc - "$kasm.brel2"
done
for brel in counter morse brel_near_limit; do
  digest "$brel-listing" build --listing - "$brel.brel2"
  digest "$brel-doc" build --doc - "$brel.brel2"
done
digest "morse-top" build --top counter.brel2 --listing - morse.brel2
for written in "$work"/*.obj "$work"/*.TXT; do
  echo "$(basename "$written"): $(sha256sum <"$written" | cut -c1-64)"
done
