#!/usr/bin/env bash
# Runs one test command with an X display and a Wine prefix of its own, so
# that test programs run side by side never share cursor, focus, clipboard
# or registry.
#   isolate.sh NAME DEPTH COMMAND [ARGS...]
# The display is a new Xvfb server of 1280 x 1024 at DEPTH bits (8 gives a
# palette screen). The prefix, build/prefixes/NAME, is a fresh copy of the
# one scripts/setup made (WINEPREFIX when it is set, else build/wineprefix);
# the copy shares the template's system DLLs, which Wine only reads.
set -euo pipefail
name=$1 depth=$2
shift 2
build=$(cd "$(dirname "$0")/../build" && pwd)
template=${WINEPREFIX:-$build/wineprefix}
if [ ! -f "$template/system.reg" ]; then
  echo "no Wine prefix at $template: run scripts/setup" >&2
  exit 1
fi
prefix=$build/prefixes/$name
rm -rf "$prefix"
# The system DLLs are shared with the template as hard links (Wine only
# reads them); everything else is copied.
copy_tree() {
  local f
  mkdir -p "$2"
  for f in "$1"/* "$1"/.[!.]*; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    case "${f#"$template"/}" in
      drive_c|drive_c/windows) copy_tree "$f" "$2/${f##*/}" ;;
      drive_c/windows/system32|drive_c/windows/syswow64|drive_c/windows/winsxs) cp -al "$f" "$2/" ;;
      *) cp -a "$f" "$2/" ;;
    esac
  done
}
copy_tree "$template" "$prefix"
export WINEPREFIX=$prefix

# Xvfb picks a free display itself and writes its number once it listens.
run=$(mktemp -d)
xvfb=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
Xvfb -displayfd 3 -nolisten tcp -screen 0 "1280x1024x$depth" 3>"$run/display" 2>"$run/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$run/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then cat "$run/xvfb.log" >&2; exit 1; fi
  sleep 0.05
done
export DISPLAY=:$(head -n1 "$run/display")
set +e
"$@"
rc=$?
set -e
exit $rc
