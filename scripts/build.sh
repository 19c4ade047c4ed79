#!/usr/bin/env bash
# Configures and builds Gorsal. With "sanitize", builds into out/sanitize with AddressSanitizer
# and UndefinedBehaviorSanitizer; otherwise into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "sanitize" ]; then
  dir=out/sanitize
  options=(-DGORSAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  dir=out
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
