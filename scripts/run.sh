#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the IDE on the example program
# examples/blink.brel2. The example is copied to out/run/ on every run, so that the files the IDE
# writes beside it stay out of the source tree (edits saved there are replaced by the next run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ]; then
  echo "scripts/run.sh: no display to show the IDE on (DISPLAY is not set); run it from a" \
    "desktop session, or see README.md for the command-line tool gorsalc" >&2
  exit 1
fi
mkdir -p out/run
cp examples/blink.brel2 out/run/
exec out/bin/gorsal out/run/blink.brel2
