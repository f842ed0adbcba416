#!/usr/bin/env bash
# Starts the bundle executable twice on one data folder, on a virtual display
# with or without a window manager, or as a Wayland client of a headless
# compositor. The second start must hand over to the first and end: the first
# client keeps running with its window and its data folder exactly as they
# were, and hears the request for its window with the activation token the
# second start had from its launcher (XDG_ACTIVATION_TOKEN on Wayland,
# DESKTOP_STARTUP_ID on X11), which it presents its window with. Neither
# start may log a GTK critical or warning.
# Usage: second-start-test.sh <xvfb-run> <openbox|none|wayland> <bundle folder> <scratch folder>
# On Wayland, where no compositor can run the test is skipped (status 77).
set -uo pipefail
xvfb=$1
wm=$2
bundle=$3
work=$4

rm -rf "$work"
mkdir -p "$work/home" "$work/data"
cp -r "$bundle" "$work/Zemto.app"

body='
  wm=$1; work=$2
  client="$work/Zemto.app/Contents/MacOS/Zemto"
  export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
  unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID
  fail() { echo "FAILED: $*"; echo "--- first client:"; cat "$work/first.log"; exit 1; }
  if [ "$wm" = openbox ]; then
    openbox >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
  fi

  "$client" > "$work/first.log" 2>&1 &
  first=$!
  trap "kill $first 2>/dev/null" EXIT
  if [ "$wm" = wayland ]; then
    # A Wayland client cannot see other windows: the login window is up once
    # its start-up has logged the resource folder and the socket exists.
    for _ in $(seq 1 200); do
      grep -qF "documentPah" "$work/first.log" && [ -S "$work/data/zemto/client.sock" ] && break
      sleep 0.1
    done
    grep -qF "documentPah" "$work/first.log" || fail "the first client did not start"
    geometry() { :; }
  else
    window=
    for _ in $(seq 1 200); do
      window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"用户登录\"" | awk "{print \$1}" | head -n 1)
      [ -n "$window" ] && xwininfo -id "$window" | grep -q "IsViewable" && break
      window=
      sleep 0.1
    done
    [ -n "$window" ] || fail "the first client showed no login window"
    geometry() { xwininfo -id "$window" | grep -E "Absolute|Width|Height|Map State"; }
  fi
  # Its start-up (databases, resource copies) is over once the window shows;
  # a moment more for any late write.
  sleep 1

  files() { (cd "$work/data" && find . -printf "%y %p %s %T@\n" | sort); }
  files > "$work/files-before"
  geometry > "$work/window-before"

  # The launcher gives each start a token of its own; X11 launchers carry
  # the time of the click that started it.
  if [ "$wm" = wayland ]; then
    token=zemto-test-activation-1
    second_output=$(XDG_ACTIVATION_TOKEN=$token timeout 30 "$client" 2>&1)
  else
    token=zemto-test-launch_TIME12345
    second_output=$(DESKTOP_STARTUP_ID=$token timeout 30 "$client" 2>&1)
  fi
  status=$?
  printf "%s\n" "$second_output"
  [ "$status" -eq 0 ] || fail "the second start ended with status $status"
  grep -qF "already running" <<< "$second_output" || fail "the second start did not say that a client runs"
  grep -qF "documentPah" <<< "$second_output" && fail "the second start ran the data start-up"

  kill -0 "$first" 2>/dev/null || fail "the first client is gone"
  for _ in $(seq 1 50); do
    grep -qF "asked for the window" "$work/first.log" && break
    sleep 0.1
  done
  grep -qF "asked for the window" "$work/first.log" || fail "the first client did not hear the request"
  grep -qF "activation token $token" "$work/first.log" || fail "the token $token did not reach the first client"
  # A moment for the presentation with it.
  sleep 0.5
  files > "$work/files-after"
  geometry > "$work/window-after"
  diff "$work/files-before" "$work/files-after" || fail "the data folder changed"
  diff "$work/window-before" "$work/window-after" || fail "the first window moved or changed"
  if [ "$wm" != wayland ]; then
    count=$(xwininfo -root -tree | grep -cF "\"用户登录\"")
    [ "$count" -eq 1 ] || fail "$count login windows"
  fi
  toolkit="(Gtk|Gdk|GLib|GLib-GObject|GLib-GIO|GdkPixbuf|Pango)-(CRITICAL|WARNING)"
  if { cat "$work/first.log"; printf "%s\n" "$second_output"; } | grep -E "$toolkit"; then
    fail "the toolkit reported criticals or warnings"
  fi
  echo "the second start handed over its token; the first client, its window and its files are as they were"
'

if [ "$wm" = wayland ]; then
  exec bash "$(dirname "$0")/../support/wayland-run.sh" "$work" bash -c "$body" second-start "$wm" "$work"
fi
exec "$xvfb" -a -s "-screen 0 1280x1024x24" bash -c "$body" second-start "$wm" "$work"
