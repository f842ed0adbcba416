#!/usr/bin/env bash
# Runs a GUI test program on a virtual display, with or without a tray host
# and with or without a window manager.
# Usage: gui-test.sh <xvfb-run> <yes|no: tray host> <openbox|none|wayland: window manager>
#                    <scratch folder> <program> [arguments...]
# The program learns from ZEMTO_TEST_TRAY whether a tray host runs and from
# ZEMTO_TEST_WM which window manager runs. "wayland" runs the program as a
# Wayland client (GDK_BACKEND=wayland, no X server) of a headless compositor
# (wayland-run.sh); where none can run, the run says why and ends with status
# 77, which ctest counts as skipped. Under openbox a compositing manager
# (xcompmgr) runs too, as on the desktops that composite every window; the
# program learns it from ZEMTO_TEST_COMPOSITOR (xcompmgr or none). Its
# temporary folders go below the scratch folder, which is emptied first: the
# web view's helper processes may still write there after the program ended.
#
# The run fails when the toolkit reported a critical or a warning on the
# program's standard error, even if every test passed: such a report means a
# call on a widget in the wrong state, whose effect (a window not painted, a
# colour lost) the tests may not see. The lines are printed at the end.
set -uo pipefail
xvfb=$1
tray=$2
wm=$3
scratch=$4
shift 4

rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR=$scratch

if [ "$wm" = wayland ]; then
  # In place of xvfb-run, whose arguments it drops.
  run_display() { shift 3; bash "$(dirname "$0")/wayland-run.sh" "$scratch" "$@"; }
else
  run_display() { "$xvfb" "$@"; }
fi

run_display -a -s "-screen 0 1280x1024x24" bash -c '
  tray=$1; wm=$2; shift 2
  wm_pid=
  compositor=none
  compositor_pid=
  if [ "$wm" = openbox ]; then
    # An empty configuration folder: no menu file of the host is read.
    XDG_CONFIG_HOME=$TMPDIR/wm-config openbox >/dev/null 2>&1 &
    wm_pid=$!
    # The window manager owns the screen once it has set its check window.
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
    # The compositing manager owns the screen once its own window, named
    # after it, is there; GTK then draws windows with an alpha channel.
    if command -v xcompmgr >/dev/null; then
      xcompmgr >/dev/null 2>&1 &
      compositor_pid=$!
      compositor=xcompmgr
      for _ in $(seq 1 100); do
        xwininfo -root -tree 2>/dev/null | grep -qF "\"xcompmgr\"" && break
        sleep 0.05
      done
    fi
  fi
  tray_pid=
  if [ "$tray" = yes ]; then
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    tray_pid=$!
  fi
  ZEMTO_TEST_TRAY=$tray ZEMTO_TEST_WM=$wm ZEMTO_TEST_COMPOSITOR=$compositor "$@"
  status=$?
  for pid in $tray_pid $compositor_pid $wm_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  exit $status' gui-test "$tray" "$wm" "$@" 2> >(tee "$scratch/stderr.log" >&2)
status=$?
# The tee behind the process substitution has written everything once it ends.
wait $! 2>/dev/null

toolkit='(Gtk|Gdk|GLib|GLib-GObject|GLib-GIO|GdkPixbuf|Pango)-(CRITICAL|WARNING)'
if grep -qE "$toolkit" "$scratch/stderr.log"; then
  echo "FAILED: the toolkit reported criticals or warnings on standard error:" >&2
  grep -E "$toolkit" "$scratch/stderr.log" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit $status
