#!/usr/bin/env bash
# Runs every benchmark of the build (build/ or $BUILD_DIR); programs that need a window run under
# a private Xvfb server.
set -u
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
for b in "$BUILD_DIR"/bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  tests/with_xvfb.sh "$b"
done
