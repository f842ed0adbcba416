#!/usr/bin/env bash
# Runs a GUI test program on a virtual display, with or without a tray host
# and with or without a window manager.
# Usage: gui-test.sh <xvfb-run> <yes|no: tray host> <openbox|none: window manager>
#                    <scratch folder> <program> [arguments...]
# The program learns from ZEMTO_TEST_TRAY whether a tray host runs and from
# ZEMTO_TEST_WM which window manager runs. Its temporary folders go below the
# scratch folder, which is emptied first: the web view's helper processes may
# still write there after the program ended.
set -uo pipefail
xvfb=$1
tray=$2
wm=$3
scratch=$4
shift 4

rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR=$scratch

exec "$xvfb" -a -s "-screen 0 1280x1024x24" bash -c '
  tray=$1; wm=$2; shift 2
  wm_pid=
  if [ "$wm" = openbox ]; then
    # An empty configuration folder: no menu file of the host is read.
    XDG_CONFIG_HOME=$TMPDIR/wm-config openbox >/dev/null 2>&1 &
    wm_pid=$!
    # The window manager owns the screen once it has set its check window.
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
  fi
  tray_pid=
  if [ "$tray" = yes ]; then
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    tray_pid=$!
  fi
  ZEMTO_TEST_TRAY=$tray ZEMTO_TEST_WM=$wm "$@"
  status=$?
  for pid in $tray_pid $wm_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  exit $status' gui-test "$tray" "$wm" "$@"
