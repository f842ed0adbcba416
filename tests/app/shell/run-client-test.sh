#!/usr/bin/env bash
# scripts/run-client.sh in a stand-in tree: a stub build (cmake, platform
# double and client that only record what they are asked), so that the
# script's own decisions are checked without building or a display.
#  - while a client of the build runs (it holds the data folder's lock), the
#    script cleans, builds, configures and rewrites nothing, starts no double,
#    and only hands over to the running client;
#  - otherwise it configures only a build folder that is not configured yet,
#    points the configuration at the double (account links included), and
#    when the client ends stops the double, waiting until it is gone (one
#    that ignores SIGTERM is killed), and removes the ports file.
# Usage: run-client-test.sh <source folder> <scratch folder>
set -uo pipefail
source=$1
work=$2

fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$work"
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/resources" "$work/bin"
cp "$source/scripts/run-client.sh" "$tree/scripts/"
cp "$source/resources/zemto.client.conf" "$tree/resources/"
printf '#!/bin/sh\nexit 0\n' > "$tree/scripts/install-deps.sh"
log="$work/calls"
# cmake and the client record their calls; the double writes its ports file
# and waits to be stopped.
cat > "$work/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >> "$log"
STUB
mkdir -p "$tree/build/Zemto.app/Contents/MacOS" "$tree/build/tools/platform-double"
cat > "$tree/build/Zemto.app/Contents/MacOS/Zemto" <<STUB
#!/bin/sh
echo "client XDG_DATA_HOME=\$XDG_DATA_HOME" >> "$log"
STUB
cat > "$tree/build/tools/platform-double/platform-double" <<STUB
#!/bin/sh
echo "double \$\$" >> "$log"
printf 'auth=41001\ncloud=41002\nim=41003\nweb=41004\n' > "\$2"
exec sleep 60
STUB
chmod +x "$work/bin/cmake" "$tree/scripts/"*.sh "$tree/build/Zemto.app/Contents/MacOS/Zemto" \
  "$tree/build/tools/platform-double/platform-double"
export PATH="$work/bin:$PATH" DISPLAY=:stub

data="$tree/build/run/data/zemto"
seed() {
  mkdir -p "$data/database/100001"
  echo mirror > "$data/database/public.db"
  echo saved > "$data/database/publicPwd.db"
  echo private > "$data/database/100001/private.db"
  echo "auth=1" > "$tree/build/run/ports"
  echo "running" > "$tree/build/Zemto.app/Contents/MacOS/zemto.client.conf"
  # The script's own lock file, as the run that started the client left it.
  touch "$tree/build/run/run-client.lock"
}
snapshot() { (cd "$tree/build" && find . -printf "%p %s %T@\n" | sort); }

# 1. A client runs on the data folder.
seed
# A holder that is itself the locking process: killing it frees the lock.
hold() { ( flock 8; exec sleep 30 ) 8>> "$1" & }
hold "$data/client.lock"
holder=$!
for _ in $(seq 1 50); do flock -n "$data/client.lock" true || break; sleep 0.05; done
snapshot > "$work/before"
: > "$log"
output=$("$tree/scripts/run-client.sh" 2>&1) || fail "status $? with a client running: $output"
snapshot > "$work/after"
diff "$work/before" "$work/after" || fail "the build folder changed while a client ran"
[ "$(cat "$log")" = "client XDG_DATA_HOME=$tree/build/run/data" ] || fail "calls while a client ran: $(cat "$log")"
grep -qF "already running" <<< "$output" || fail "no notice: $output"

# 2. Another run of the script is under way (its client not started yet).
kill "$holder"; wait "$holder" 2>/dev/null
hold "$tree/build/run/run-client.lock"
holder=$!
for _ in $(seq 1 50); do flock -n "$tree/build/run/run-client.lock" true || break; sleep 0.05; done
: > "$log"
"$tree/scripts/run-client.sh" > /dev/null 2>&1 || fail "status $? beside another run"
[ ! -s "$log" ] || fail "calls beside another run: $(cat "$log")"
diff "$work/before" <(snapshot) || fail "the build folder changed beside another run"
kill "$holder"; wait "$holder" 2>/dev/null

# 3. No client: a configured build is not configured again; the run cleans
# the mirror, keeps the saved login, points the client at the double and
# cleans up after itself.
touch "$tree/build/CMakeCache.txt"
: > "$log"
"$tree/scripts/run-client.sh" > "$work/run.log" 2>&1 || fail "status $?: $(cat "$work/run.log")"
grep -q "^cmake -S" "$log" && fail "a configured build was configured again"
grep -q "^cmake --build build" "$log" || fail "no build: $(cat "$log")"
grep -q "^client XDG_DATA_HOME=$tree/build/run/data$" "$log" || fail "the client did not run"
double=$(sed -n 's/^double //p' "$log")
kill -0 "$double" 2>/dev/null && fail "the double still runs"
[ -e "$tree/build/run/ports" ] && fail "the ports file is left"
[ -e "$data/database/public.db" ] && fail "the mirror of the last run is left"
[ -e "$data/database/100001" ] && fail "the user folder of the last run is left"
[ -e "$data/database/publicPwd.db" ] || fail "the saved login is gone"
conf="$tree/build/Zemto.app/Contents/MacOS/zemto.client.conf"
for line in server.port.authentication=41001 server.port.cloud=41002 server.port.im=41003 \
            isv.gateway.url=http://127.0.0.1:41004/isv/app web.scancode.url=http://127.0.0.1:41004/login \
            web.account.host=http://127.0.0.1:41004 web.wexla.host=http://127.0.0.1:41004; do
  grep -qxF "$line" "$conf" || fail "the configuration lacks $line"
done

# 4. A build folder that is not configured yet is configured.
rm "$tree/build/CMakeCache.txt"
: > "$log"
"$tree/scripts/run-client.sh" > /dev/null 2>&1 || fail "status $? for a new build folder"
grep -q "^cmake -S . -B build" "$log" || fail "a new build folder was not configured"
double=$(sed -n 's/^double //p' "$log")
kill -0 "$double" 2>/dev/null && fail "the double still runs after a new build folder"

# 5. A double that ignores SIGTERM is killed: the script never leaves it behind.
cat > "$tree/build/tools/platform-double/platform-double" <<STUB
#!/bin/sh
trap '' TERM
echo "double \$\$" >> "$log"
printf 'auth=41001\ncloud=41002\nim=41003\nweb=41004\n' > "\$2"
exec sleep 60
STUB
: > "$log"
"$tree/scripts/run-client.sh" > /dev/null 2>&1 || fail "status $? with a double that ignores SIGTERM"
double=$(sed -n 's/^double //p' "$log")
[ -n "$double" ] || fail "the stubborn double did not start"
kill -0 "$double" 2>/dev/null && fail "a double that ignores SIGTERM still runs"
[ -e "$tree/build/run/ports" ] && fail "the ports file is left by a stubborn double"

rm -rf "$work"
echo "run-client.sh: passed"
