#!/usr/bin/env bash
# Runs a GUI test program on a virtual display, with or without a tray host.
# Usage: gui-test.sh <xvfb-run> <yes|no: tray host> <scratch folder> <program> [arguments...]
# The program learns from ZEMTO_TEST_TRAY whether a tray host runs. Its
# temporary folders go below the scratch folder, which is emptied first: the
# web view's helper processes may still write there after the program ended.
set -uo pipefail
xvfb=$1
tray=$2
scratch=$3
shift 3

rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR=$scratch

exec "$xvfb" -a -s "-screen 0 1280x1024x24" bash -c '
  tray=$1; shift
  tray_pid=
  if [ "$tray" = yes ]; then
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    tray_pid=$!
  fi
  ZEMTO_TEST_TRAY=$tray "$@"
  status=$?
  if [ -n "$tray_pid" ]; then kill "$tray_pid" 2>/dev/null; wait "$tray_pid" 2>/dev/null; fi
  exit $status' gui-test "$tray" "$@"
