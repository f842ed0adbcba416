#!/usr/bin/env bash
# Runs a GUI test program through gui-test.sh and fails when the toolkit
# reported a GTK critical or warning on standard error, even if every test
# passed. Usage: run-gui-test.sh <gui-test.sh> <its arguments...>
set -uo pipefail
script=$1
shift
errors=$(mktemp)
bash "$script" "$@" 2> >(tee "$errors" >&2)
status=$?
wait
if grep -E "Gtk-CRITICAL|GLib-GObject-CRITICAL|Gtk-WARNING|GLib-CRITICAL" "$errors" >/dev/null; then
  echo "toolkit criticals or warnings on standard error:" >&2
  grep -E "CRITICAL|Gtk-WARNING" "$errors" >&2
  status=1
fi
rm -f "$errors"
exit $status
