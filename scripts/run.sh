#!/usr/bin/env bash
# Sets up, builds and starts Topolumina. Arguments are passed to the program.
# Without a display the program runs under a private Xvfb for a few seconds and a picture of
# its window is saved and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec ./build/topolumina "$@"
fi
shot="$PWD/build/topolumina-screen.png"
tmp=$(mktemp -d)
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$tmp/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"
./build/topolumina "$@" &
prog=$!
sleep ${TOPOLUMINA_SHOT_DELAY:-6}
xwd -root -silent | convert xwd:- -crop 1024x700+0+0 +repage "$shot"
kill "$prog" 2>/dev/null || true
wait "$prog" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
rm -rf "$tmp"
echo "$shot"
