#!/bin/sh
# runtest.sh <env-root> <test-name> <executable> [args...]
# Runs one test with a home and a fresh temporary folder of its own, so tests running
# side by side never share a settings file.
root=$1; name=$2; shift 2
home="$root/home/$name"
tmp="$root/tmp/$name"
run="$root/run/$name"
rm -rf "$tmp" "$home" "$run"
mkdir -p "$home/.config" "$tmp" "$root/run"
# The runtime folder holds the program's single-instance lock and command block; it is the
# user's own and closed to others, as a login's is.
mkdir -m 0700 "$run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" TMPDIR="$tmp" XDG_RUNTIME_DIR="$run"
export QT_QPA_PLATFORM=offscreen
# The help site and the update check point at a closed loopback port unless a test
# sets its own stub, so no test (nor a program it starts) reaches beyond this machine.
export VELMORA_SITE_URL="http://127.0.0.1:9/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$@"
