#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang into out/fuzz and runs each for SECONDS
# (default 60) on a copy of its seed corpus, so that the committed corpus does not grow. Fails
# when a target finds a crash, a sanitizer error, a failed check, an input that runs longer than
# 1 s or one that needs more than 2 GB; the input is kept in out/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(compile_fuzz object_fuzz editor_fuzz)
dir=out/fuzz
findings=$dir/findings

cmake -S . -B "$dir" -G Ninja -DGORSAL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
  mkdir "$work/$target"
  cp tests/fuzz/corpus/"$target"/* "$work/$target/"
  echo "fuzzing $target for $seconds s"
  if ! "$dir/bin/$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" "$work/$target" \
    >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log" >&2
    failed+=("$target")
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$work/$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "scripts/fuzz.sh: findings in ${failed[*]}, inputs in $findings/" >&2
  exit 1
fi
