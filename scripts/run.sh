#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job on the example program: a build of
# examples/blink.brel2 with its listing printed. The example is copied to out/run/ so
# that the files written beside it stay out of the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
mkdir -p out/run
cp examples/blink.brel2 out/run/
out/bin/gorsalc build --kasm --listing - out/run/blink.brel2
