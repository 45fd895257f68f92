#!/usr/bin/env bash
# The Debian package, checked as a desktop uses it. Packs the built tree with cpack, unpacks the
# package into a temporary root with dpkg-deb and checks there: the files and the dependencies,
# the menu entry (desktop-file-validate), the file types (xmllint, update-mime-database and
# xdg-mime in a private data folder), the manual page (man -l without warnings), the program
# started from the root with --data-dir, and the menu entry's command run by a real launcher
# (gio launch) on a diagram, the way a file manager opens a double-clicked file.
#
#   tests/with_xvfb.sh bash tests/packaging/test_package.sh <build folder> <source folder>
#
# The tree must be built first (cpack packs what the build made and builds nothing itself).
# The temporary folder stays after a failure, with the program's pictures and output.
set -u

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/topo-package-XXXXXX)
root=$tmp/root
failures=0
started=()

finish() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  if [ "$failures" -eq 0 ]; then
    rm -rf "$tmp"
    echo "all package checks passed"
  else
    echo "$failures package check(s) failed; files kept in $tmp"
  fi
}
trap finish EXIT

pass() { echo "ok:   $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect DESCRIPTION ACTUAL EXPECTED
expect() {
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', expected '$3'"; fi
}

# ---- the package -------------------------------------------------------------------------------

if ! (cd "$build" && cpack -G DEB -B "$tmp/pkg" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1); then
  fail "cpack makes the package (see $tmp/cpack.log)"
  exit 1
fi
deb=$(ls "$tmp"/pkg/topolumina_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  fail "cpack names the package topolumina_<version>_<arch>.deb"
  exit 1
fi
pass "cpack made $(basename "$deb")"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb unpacks the package"; exit 1; }

# The dependencies are those of the libraries the program links, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libirrlicht1.8 libx11-6 libc6 zlib1g; do
  case ", $depends" in
    *", $lib "* | *", $lib,"* | *", $lib") pass "depends on $lib" ;;
    *) fail "depends on $lib (Depends: $depends)" ;;
  esac
done

# Everything lands below /usr, nothing below /usr/local or elsewhere.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' || true)
expect "every file is below /usr" "$outside" ""

for f in usr/share/topolumina/fonts/fontsegoe.png usr/share/topolumina/bitmaps/grab.png \
         usr/share/topolumina/meshes/globalMeshes.t2m usr/share/topolumina/meshes/snmp.t2m \
         usr/share/applications/topolumina.desktop usr/share/mime/packages/topolumina.xml \
         usr/share/man/man1/topolumina.1.gz; do
  if [ -s "$root/$f" ]; then pass "ships /$f"; else fail "ships /$f"; fi
done
if [ -x "$root/usr/bin/topolumina" ]; then pass "ships /usr/bin/topolumina"; else fail "ships /usr/bin/topolumina"; fi
if [ -x "$root/usr/share/topolumina/ssh" ]; then pass "ships the ssh client wrapper"; else fail "ships the ssh client wrapper"; fi
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/topolumina.png
  got=$(identify -format '%wx%h %[channels]' "$icon" 2>/dev/null)
  expect "the ${size}x${size} icon is a picture of that size with alpha" "$got" "${size}x${size} srgba"
done

# ---- the menu entry ----------------------------------------------------------------------------

desktop=$root/usr/share/applications/topolumina.desktop
report=$(desktop-file-validate "$desktop" 2>&1)
rc=$?
expect "desktop-file-validate passes without a remark" "$rc:$report" "0:"
expect "the menu entry hands the program one file" "$(sed -n 's/^Exec=//p' "$desktop")" "topolumina %f"

# ---- the file types ----------------------------------------------------------------------------

mimexml=$root/usr/share/mime/packages/topolumina.xml
if xmllint --noout "$mimexml"; then pass "the MIME file parses"; else fail "the MIME file parses"; fi
# The entry claims exactly the types the MIME file defines.
defined=$(grep -o 'mime-type type="[^"]*"' "$mimexml" | sed 's/.*="\(.*\)"/\1/' | sort | tr '\n' ';')
claimed=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | grep . | sort | tr '\n' ';')
expect "the menu entry opens the types the MIME file defines" "$claimed" "$defined"

xdg=$tmp/xdg
mkdir -p "$xdg/mime/packages" "$xdg/applications" "$tmp/xdg-home"
cp "$mimexml" "$xdg/mime/packages/"
cp "$desktop" "$xdg/applications/"
export XDG_DATA_DIRS=$xdg:/usr/share XDG_DATA_HOME=$tmp/xdg-home
mimelog=$(update-mime-database "$xdg/mime" 2>&1)
expect "update-mime-database takes the MIME file silently" "$?:$mimelog" "0:"
update-desktop-database "$xdg/applications" 2>/dev/null || fail "update-desktop-database"

samples=$tmp/samples
mkdir -p "$samples"
# A diagram the program's writer made and an old one; a mesh group the program's writer made
# (one the package ships).
cp "$src/tests/files/data/t2d_seeds/rich230.t2d" "$samples/office.t2d"
cp "$src/tests/files/data/t2d_seeds/v201.t2d" "$samples/old-diagram"
cp "$src/tests/files/data/t2d_seeds/rich230.t2d" "$samples/diagram-without-extension"
cp "$root/usr/share/topolumina/meshes/network.t2m" "$samples/shapes.t2m"
cp "$root/usr/share/topolumina/meshes/network.t2m" "$samples/mesh-group-without-extension"
printf '2019 budget\nrouters 4\n' >"$samples/notes"
printf '2019 budget\nrouters 4\n' >"$samples/NOTES.T2D"

diagram=application/x-topolumina-diagram
meshgroup=application/x-topolumina-meshgroup
# file, type, checked by: all (both xdg-mime backends) or gio (the one file managers use; the
# generic backend's File::MimeInfo ignores case-sensitive globs).
cases="office.t2d $diagram all
old-diagram $diagram all
diagram-without-extension $diagram all
shapes.t2m $meshgroup all
mesh-group-without-extension $meshgroup all
notes text/plain all
NOTES.T2D text/plain gio"
while read -r file type by; do
  got=$(xdg-mime query filetype "$samples/$file" 2>&1)
  [ "$by" = all ] && expect "xdg-mime (generic) types $file" "$got" "$type"
  got=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$samples/$file" 2>&1)
  expect "xdg-mime (gio) types $file" "$got" "$type"
done <<<"$cases"

for type in $diagram $meshgroup; do
  expect "the program opens $type" "$(xdg-mime query default "$type" 2>&1)" "topolumina.desktop"
done

# ---- the manual page ---------------------------------------------------------------------------

manpage=$root/usr/share/man/man1/topolumina.1.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
expect "man -l renders the manual page without warnings" "$warnings" ""
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manpage" 2>/dev/null | col -b)
for section in SYNOPSIS OPTIONS FILES ENVIRONMENT EXAMPLES; do
  if grep -q "^$section" <<<"$rendered"; then pass "the manual page has $section"; else fail "the manual page has $section"; fi
done
# Every option the program lists in its help is in the manual page.
for option in $("$root/usr/bin/topolumina" --help | grep -o -- '--[a-z-]*' | sort -u); do
  if grep -q -- "$option" <<<"$rendered"; then pass "the manual page explains $option"; else fail "the manual page explains $option"; fi
done

# ---- the program -------------------------------------------------------------------------------

# The program reads commands from one pipe and answers on another (its --control channel).
channel() {
  rm -f "$tmp/in" "$tmp/out"
  mkfifo "$tmp/in" "$tmp/out"
  exec 7<>"$tmp/in" 8<>"$tmp/out"
}
send() { printf '%s\n' "$1" >&7; }
# answer PREFIX [SECONDS]: the next answer line starting with PREFIX; other lines are kept.
answer() {
  local line end=$((SECONDS + ${2:-20}))
  while [ "$SECONDS" -lt "$end" ]; do
    if IFS= read -r -t 1 -u 8 line; then
      case "$line" in
        "$1"*) printf '%s\n' "$line"; return 0 ;;
        *) printf '%s\n' "$line" >>"$tmp/program-output" ;;
      esac
    fi
  done
  return 1
}
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }
# wait_state KEY VALUE: polls the program's state until KEY has VALUE (at most 20 s).
wait_state() {
  local s end=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$end" ]; do
    send state
    s=$(answer @state 5) && [ "$(field "$s" "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# Quits as a user does: the window's close request, then the "Quit" window's OK
# ((210,50)-(270,65) in the window at (300,140), content 15 pixels below its top).
quit_program() {
  send close
  wait_state modal 12 || { fail "$1: closing the window asks to quit"; return 1; }
  send "mouse move 540 212"
  send "mouse ldown 540 212"
  send "mouse lup 540 212"
}
# wait_pid PID: waits (at most 20 s) for the program's end; its status goes to $status.
wait_pid() {
  local end=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$1" 2>/dev/null; do sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    status=running
  else
    wait "$1"
    status=$?
  fi
}

# Started from the unpacked root, with its installation folder given on the command line.
home=$tmp/home
mkdir -p "$home"
channel
HOME=$home XDG_CONFIG_HOME=$home/.config \
  "$root/usr/bin/topolumina" --data-dir "$root/usr/share/topolumina" --control <"$tmp/in" >"$tmp/out" 2>"$tmp/program-errors" &
pid=$!
started+=("$pid")
shot=$(send "shot $tmp/first-frame.png"; answer @shot 30)
expect "the unpacked program draws its first frame" "$shot" "@shot ok $tmp/first-frame.png"
expect "the first frame fills the window" "$(identify -format '%wx%h' "$tmp/first-frame.png" 2>/dev/null)" "1024x700"
# Desktops match the running window to its menu entry by the window's class.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
expect "the menu entry names the window's class" "$wmclass" "Topolumina"
if [ -n "$wmclass" ] && xdotool search --pid "$pid" --class "^$wmclass\$" >/dev/null 2>&1; then
  pass "the program's window has the class the menu entry names"
else
  fail "the program's window has the class the menu entry names"
fi
state=$(send state; answer @state)
expect "it starts with a new diagram and the \"New Diagram\" window" "$(field "$state" mode)/$(field "$state" modal)" "1/4"
if quit_program "unpacked program"; then
  wait_pid "$pid"
  expect "it quits with status 0" "$status" 0
fi
if [ -s "$home/.config/topolumina/user.conf" ]; then pass "it wrote its settings on the way out"; else fail "it wrote its settings on the way out"; fi
if grep -q "Error" "$tmp/program-output" 2>/dev/null; then fail "it reports no error: $(cat "$tmp/program-output")"; fi

# The menu entry's command, run by GLib's launcher on a diagram in a folder with a space, as a
# file manager does for a double-clicked file. The launcher finds "topolumina" on PATH: a
# stand-in there records the arguments and runs the unpacked program with the control channel.
mkdir -p "$tmp/bin" "$tmp/My Plans"
cp "$samples/office.t2d" "$tmp/My Plans/office plan.t2d"
cat >"$tmp/bin/topolumina" <<EOF
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$tmp/launch-arguments"
"$root/usr/bin/topolumina" --control "\$@" <"$tmp/in" >"$tmp/out" 2>>"$tmp/program-errors" &
echo \$! >"$tmp/launched-pid"
wait \$!
echo \$? >"$tmp/launched-status"
EOF
chmod +x "$tmp/bin/topolumina"
channel
rm -f "$tmp/program-output"
HOME=$home XDG_CONFIG_HOME=$home/.config PATH="$tmp/bin:$PATH" \
  gio launch "$desktop" "$tmp/My Plans/office plan.t2d" >"$tmp/launch.log" 2>&1 || fail "gio launch runs the menu entry ($(cat "$tmp/launch.log"))"
for _ in $(seq 100); do [ -s "$tmp/launched-pid" ] && break; sleep 0.1; done
[ -s "$tmp/launched-pid" ] && started+=("$(cat "$tmp/launched-pid")")
expect "the program is given the file's full path, as one argument" "$(cat "$tmp/launch-arguments" 2>/dev/null)" "$tmp/My Plans/office plan.t2d"
if wait_state mode 1; then
  state=$(send state; answer @state)
  expect "it opens the diagram without a message" "$(field "$state" modal)" 0
  elements=$(field "$state" elements)
  if [ "${elements:-0}" -gt 0 ]; then pass "the diagram's $elements elements are there"; else fail "the diagram's elements are there ($state)"; fi
  send "shot $tmp/opened-diagram.png"
  answer @shot 30 >/dev/null || fail "it draws the opened diagram"
  quit_program "launched program"
else
  fail "the launched program reaches the diagram mode"
fi
for _ in $(seq 200); do [ -s "$tmp/launched-status" ] && break; sleep 0.1; done
expect "the launched program quits with status 0" "$(cat "$tmp/launched-status" 2>/dev/null)" 0

[ "$failures" -eq 0 ]
