#!/bin/sh
# runtest.sh <env-root> <test-name> [--share K/N] <executable> [args...]
# Runs one test with a home and a fresh temporary folder of its own, so tests running
# side by side never share a settings file.
#
# With --share K/N it runs the K-th of N shares of the program's test rows, so that a long
# test can run as N tests side by side. The program lists its rows (-datatags), and they are
# dealt out in turn: row i goes to share (i mod N) + 1. A function without data rows goes
# whole, and so does one whose rows share a tag, since a tag names only its first row.
root=$1; name=$2; shift 2
share=
if [ "$1" = --share ]; then
  share=$2; shift 2
  case $share in
    *[!0-9/]* | */*/* | 0* | */0*) ok=no ;;
    [1-9]*/[1-9]*) ok=yes ;;
    *) ok=no ;;
  esac
  if [ "$ok" = no ] || [ "${share%/*}" -gt "${share#*/}" ]; then
    echo "runtest.sh: --share takes K/N with K from 1 to N, as 2/4, not \"$share\"" >&2
    exit 2
  fi
fi
home="$root/home/$name"
tmp="$root/tmp/$name"
run="$root/run/$name"
# fresh: an empty home, temporary and runtime folder.
fresh() {
  rm -rf "$tmp" "$home" "$run"
  mkdir -p "$home/.config" "$tmp" "$root/run"
  # The runtime folder holds the program's single-instance lock and command block; it is
  # the user's own and closed to others, as a login's is.
  mkdir -m 0700 "$run"
}
fresh
export HOME="$home" XDG_CONFIG_HOME="$home/.config" TMPDIR="$tmp" XDG_RUNTIME_DIR="$run"
export QT_QPA_PLATFORM=offscreen
# The help site and the update check point at a closed loopback port unless a test
# sets its own stub, so no test (nor a program it starts) reaches beyond this machine.
export VELMORA_SITE_URL="http://127.0.0.1:9/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [ -z "$share" ]; then
  exec "$@"
fi

rows="$root/tmp/$name.rows"
picked="$root/tmp/$name.picked"
# unlisted WHY: the share fails, saying why, rather than run no row or the wrong ones.
unlisted() {
  echo "runtest.sh: $name: $1" >&2
  rm -f "$rows" "$rows.err" "$picked"
  exit 1
}
if ! "$@" -datatags >"$rows" 2>"$rows.err"; then
  cat "$rows.err" >&2
  unlisted "the program could not list its test rows (-datatags)"
fi
# "Class function [tag]" per row, every line of the one class; no test here has global data
# rows.
if ! awk 'NR == 1 { class = $1 } NF < 2 || $1 != class { exit 1 }' "$rows"; then
  unlisted "its list of test rows (-datatags) holds other lines"
fi
if grep -q ' __global__ ' "$rows"; then
  unlisted "global data rows cannot be shared; run the test whole"
fi
awk -v k="${share%/*}" -v n="${share#*/}" '
  { fn = $2; tag = $0; sub(/^[^ ]+ [^ ]+ ?/, "", tag)
    if (!(fn in rows)) { order[++fns] = fn; rows[fn] = 0 }
    if (tag == "" || (fn SUBSEP tag) in seen) whole[fn] = 1
    seen[fn, tag] = 1; rowTag[fn, ++rows[fn]] = tag }
  END {
    for (f = 1; f <= fns; f++) {
      fn = order[f]
      if (fn in whole) { if (i++ % n == k - 1) print fn; continue }
      for (r = 1; r <= rows[fn]; r++) if (i++ % n == k - 1) print fn ":" rowTag[fn, r]
    } }' "$rows" >"$picked"
if [ ! -s "$picked" ]; then
  unlisted "share $share holds no test row"
fi
rm -f "$rows" "$rows.err"
while IFS= read -r item; do
  set -- "$@" "$item"
done <"$picked"
rm -f "$picked"
# Listing the rows started the program once; the test itself starts from fresh folders.
fresh
exec "$@"
