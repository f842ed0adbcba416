#!/usr/bin/env bash
# Runs a command as a Wayland client of a headless compositor (sway on
# wlroots' headless backend, drawing with pixman, without input devices but
# with a seat, as a desktop has) and stops the compositor after it.
# Usage: wayland-run.sh <scratch folder> <command> [arguments...]
# The command runs with WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK (the
# compositor's control socket, for swaymsg) set, DISPLAY unset and
# GDK_BACKEND=wayland. Ends with the command's status, or with 77 (a
# skip for ctest) after saying why when no compositor can run here.
#
# sway refuses to run as root: run by root, it runs as the unprivileged user
# nobody, owner of the runtime folder; root's client still reaches its socket.
set -uo pipefail
scratch=$1
shift

skip() { echo "SKIPPED: $*"; exit 77; }
command -v sway >/dev/null || skip "no Wayland compositor here (sway is not installed)"
runtime=$scratch/wayland-runtime
rm -rf "$runtime"
mkdir -p "$runtime" && chmod 700 "$runtime"
# One headless output the size of the X runs' screen.
printf 'output HEADLESS-1 resolution 1280x1024\n' > "$runtime/config"
as=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "sway does not run as root, and setpriv is missing to run it as nobody"
  chown -R 65534:65534 "$runtime"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${as[@]}" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/config" > "$scratch/sway.log" 2>&1 &
compositor=$!
# It names its socket itself (wayland-1 or the like) in its runtime folder.
socket=
for _ in $(seq 1 100); do
  for each in "$runtime"/wayland-*; do
    [ -S "$each" ] && socket=${each##*/}
  done
  [ -n "$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$socket" ]; then
  kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null
  echo "the compositor's output:"; cat "$scratch/sway.log"
  skip "the headless Wayland compositor did not start"
fi
# Its control socket, for swaymsg in the tests.
ipc=
for each in "$runtime"/sway-ipc.*.sock; do
  [ -S "$each" ] && ipc=$each
done
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" GDK_BACKEND=wayland "$@"
status=$?
kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null
exit $status
