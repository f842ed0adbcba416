#!/usr/bin/env bash
# Starts the bundle executable with a configuration that lacks a required key.
# Start-up must stop with the configuration error and a failure status, before
# any window: a client that reached its main loop would still be running when
# the time limit ends it (status 124).
# Usage: startup-test.sh <bundle folder> <scratch folder>; XVFB_RUN names xvfb-run.
set -uo pipefail
bundle=$1
work=$2

rm -rf "$work"
mkdir -p "$work/home"
cp -r "$bundle" "$work/Zemto.app"
conf="$work/Zemto.app/Contents/MacOS/zemto.client.conf"
grep -v '^server.port.cloud=' "$bundle/Contents/MacOS/zemto.client.conf" > "$conf"

output=$(cd "$work" && env HOME="$work/home" XDG_DATA_HOME= timeout 60 \
  "${XVFB_RUN:-xvfb-run}" -a "$work/Zemto.app/Contents/MacOS/Zemto" 2>&1)
status=$?
printf '%s\n' "$output"
echo "exit status: $status"

fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -ne 0 ] || fail "start-up went on without the key"
[ "$status" -ne 124 ] || fail "the client kept running: it reached its main loop"
grep -qF 'map::at:  key not found' <<< "$output" || fail "no configuration error in the output"
grep -qF 'documentPah -> ' <<< "$output" || fail "the login window's start-up did not run"
rm -rf "$work"
