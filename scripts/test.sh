#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in the normal build and once in the
# sanitizer build; then runs each fuzz target for a minute. Fails when any test fails or a fuzz
# target finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
ctest --test-dir out --output-on-failure -j "$(nproc)"
scripts/build.sh sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir out/sanitize --output-on-failure -j "$(nproc)"
scripts/fuzz.sh 60
