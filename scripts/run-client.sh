#!/usr/bin/env bash
# Runs the client against the platform double on loopback, with demo data.
#  - installs missing Debian packages and builds (build/);
#  - starts the platform double on free loopback ports and points the bundle's
#    zemto.client.conf (the demo configuration of resources/) at them;
#  - starts the client: on your display when DISPLAY is set, otherwise under
#    Xvfb for a few seconds, saving a screenshot to build/screenshots/run-client.png.
# Demo account: 18800000001, password demo-Passw0rd. The client's data for this
# run live in build/run/data (XDG_DATA_HOME).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target Zemto platform-double -j "$(nproc)"

bundle="$root/build/Zemto.app"
run="$root/build/run"
mkdir -p "$run/data" "$root/build/screenshots"
# Every run starts a fresh double, whose data versions begin anew: the mirror
# of an earlier run would hold rows the double no longer reports. The saved
# login (publicPwd.db) stays, so the remembered account outlives the run.
rm -rf "$run/data/zemto/database/public.db" "$run/data/zemto/database"/[0-9]*

# The ports of an earlier run must not be taken for this double's.
rm -f "$run/ports"
"$root/build/tools/platform-double/platform-double" \
  --port-file "$run/ports" > "$run/platform-double.log" 2>&1 &
double_pid=$!
trap 'kill "$double_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -s "$run/ports" ] && break
  kill -0 "$double_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$run/ports" ] || { echo "the platform double did not start:"; cat "$run/platform-double.log"; exit 1; }
echo "platform double on loopback: $(tr '\n' ' ' < "$run/ports")"

# The shipped demo configuration (same public key as the double's demo key),
# with the server ports the double chose.
port() { sed -n "s/^$1=//p" "$run/ports"; }
sed -e "s/^server.port.authentication=.*/server.port.authentication=$(port auth)/" \
    -e "s/^server.port.cloud=.*/server.port.cloud=$(port cloud)/" \
    -e "s/^server.port.im=.*/server.port.im=$(port im)/" \
    -e "s|^isv.gateway.url=.*|isv.gateway.url=http://127.0.0.1:$(port web)/isv/app|" \
    -e "s|^web.scancode.url=.*|web.scancode.url=http://127.0.0.1:$(port web)/login|" \
    "$root/resources/zemto.client.conf" > "$bundle/Contents/MacOS/zemto.client.conf"

export XDG_DATA_HOME="$run/data"
client="$bundle/Contents/MacOS/Zemto"
if [ -n "${DISPLAY:-}" ]; then
  echo "starting the client; sign in with 18800000001 / demo-Passw0rd"
  echo "scan-code login: open the QR address in a browser, or run"
  echo "  build/tools/platform-double/platform-double confirm --port-file build/run/ports"
  "$client"
else
  echo "no display: running the client under Xvfb and saving a screenshot"
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" & pid=$!
    sleep 6
    import -window root "$2" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' _ "$client" "$root/build/screenshots/run-client.png"
  echo "screenshot: build/screenshots/run-client.png"
fi
