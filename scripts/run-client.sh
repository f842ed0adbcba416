#!/usr/bin/env bash
# Runs the client against the platform double on loopback, with demo data.
#  - installs missing Debian packages and builds (build/; CMake configures it
#    on the first run only, later builds re-run CMake themselves when needed);
#  - starts the platform double on free loopback ports and points the bundle's
#    zemto.client.conf (the demo configuration of resources/) at them;
#  - starts the client: on your display when DISPLAY is set, otherwise under
#    Xvfb for a few seconds, saving a screenshot to build/screenshots/run-client.png;
#  - when the client ends, stops the double (waiting until it is gone) and
#    removes its ports file.
# Demo account: 18800000001, password demo-Passw0rd. The client's data for this
# run live in build/run/data (XDG_DATA_HOME).
#
# One client per data folder: while a client of this build runs (or another
# run of this script is under way), the script cleans, rebuilds and rewrites
# nothing; it only asks the running client to bring its window to the front.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bundle="$root/build/Zemto.app"
client="$bundle/Contents/MacOS/Zemto"
run="$root/build/run"
data="$run/data"
# The client holds an flock(2) lock on this file for as long as it runs.
client_lock="$data/zemto/client.lock"

client_runs() {
  [ -e "$client_lock" ] && ! flock -n "$client_lock" true
}

# This run's own lock, held on descriptor 9 until the script ends; the
# processes it starts do not inherit it (9>&-).
mkdir -p "$run"
exec 9>> "$run/run-client.lock"
if ! flock -n 9 || client_runs; then
  echo "a client of this build is already running (data in build/run/data):"
  echo "nothing is cleaned, rebuilt or rewritten"
  if client_runs && [ -x "$client" ]; then
    XDG_DATA_HOME="$data" exec "$client" 9>&-
  fi
  exit 0
fi

scripts/install-deps.sh 9>&-
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja > /dev/null 9>&-
fi
cmake --build build --target Zemto platform-double -j "$(nproc)" 9>&-

mkdir -p "$data" "$root/build/screenshots"
# Every run starts a fresh double, whose data versions begin anew: the mirror
# of an earlier run would hold rows the double no longer reports. The saved
# login (publicPwd.db) stays, so the remembered account outlives the run.
rm -rf "$data/zemto/database/public.db" "$data/zemto/database"/[0-9]*

# The ports of an earlier run must not be taken for this double's.
rm -f "$run/ports"
"$root/build/tools/platform-double/platform-double" \
  --port-file "$run/ports" > "$run/platform-double.log" 2>&1 9>&- &
double_pid=$!
# Stops the double and waits until it is gone, so that its ports are free when
# the script returns. A double that has not ended 5 s after SIGTERM is killed.
# Until it is reaped, an ended double is a zombie (state Z), which kill -0
# still finds; its state is read from /proc instead.
stop_double() {
  kill "$double_pid" 2>/dev/null || true
  local state gone=
  for _ in $(seq 1 50); do
    state=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$double_pid/status" 2>/dev/null || true)
    if [ -z "$state" ] || [ "$state" = Z ]; then
      gone=1
      break
    fi
    sleep 0.1
  done
  # Only a double that outlived the wait is killed: once it is gone, its
  # process id may already belong to another process.
  [ -n "$gone" ] || kill -KILL "$double_pid" 2>/dev/null || true
  wait "$double_pid" 2>/dev/null || true
  rm -f "$run/ports"
}
trap stop_double EXIT
trap 'exit 130' INT TERM HUP
for _ in $(seq 1 100); do
  [ -s "$run/ports" ] && break
  kill -0 "$double_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$run/ports" ] || { echo "the platform double did not start:"; cat "$run/platform-double.log"; exit 1; }
echo "platform double on loopback: $(tr '\n' ' ' < "$run/ports")"

# The shipped demo configuration (same public key as the double's demo key),
# with the server ports the double chose; the account links of the login
# window (用户注册, 忘记密码) open the double's pages too.
port() { sed -n "s/^$1=//p" "$run/ports"; }
web="http://127.0.0.1:$(port web)"
sed -e "s/^server.port.authentication=.*/server.port.authentication=$(port auth)/" \
    -e "s/^server.port.cloud=.*/server.port.cloud=$(port cloud)/" \
    -e "s/^server.port.im=.*/server.port.im=$(port im)/" \
    -e "s|^isv.gateway.url=.*|isv.gateway.url=$web/isv/app|" \
    -e "s|^web.scancode.url=.*|web.scancode.url=$web/login|" \
    -e "s|^web.account.host=.*|web.account.host=$web|" \
    -e "s|^web.wexla.host=.*|web.wexla.host=$web|" \
    "$root/resources/zemto.client.conf" > "$bundle/Contents/MacOS/zemto.client.conf"

export XDG_DATA_HOME="$data"
if [ -n "${DISPLAY:-}" ]; then
  echo "starting the client; sign in with 18800000001 / demo-Passw0rd"
  echo "scan-code login: open the QR address in a browser, or run"
  echo "  build/tools/platform-double/platform-double confirm --port-file build/run/ports"
  "$client" 9>&-
  # The client's log lines open their own lines: end its last one.
  echo
else
  echo "no display: running the client under Xvfb and saving a screenshot"
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" & pid=$!
    sleep 6
    import -window root "$2" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' _ "$client" "$root/build/screenshots/run-client.png" 9>&-
  echo
  echo "screenshot: build/screenshots/run-client.png"
fi
