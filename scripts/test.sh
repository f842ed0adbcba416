#!/usr/bin/env bash
# The project's one test command: installs what is missing, then
#  1. builds everything and runs every test (build/),
#  2. builds the core again with AddressSanitizer and UBSan and runs its tests,
#     and the window tests of the login window, the sign-in roads, the
#     bordered dialogs and the desktop (build-san/),
#  3. builds the core with ThreadSanitizer and runs the suites labelled "tsan" (build-tsan/),
#  4. builds the libFuzzer targets with clang and runs each for a bounded time (build-fuzz/),
#     starting from its seed corpus in tests/fuzz/seeds/<target>/.
# Stages 2, 3 and 4 build only the programs they run (targets tests_core,
# tests_san_windows, tests_tsan and fuzz_targets) and what those need: the
# first stage already builds the whole tree.
# The sanitizer stages run each test program as one CTest test, all its cases
# in one process (ZEMTO_TEST_PER_PROGRAM): a sanitized process costs about a
# third of a CPU-second to start and end, more than most cases. The first
# stage keeps one process per case.
# FUZZ_SECONDS sets the time per fuzz target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}
# The test builds keep line tables, which is what the sanitizers' reports and
# a backtrace need, but not the full debug information (local variables and
# types): it costs about a quarter of every compile and nothing here reads it.
debug_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# The sanitizer and fuzz builds compile at -O1, the level the sanitizers are
# made for: their checks find the same faults, and the compiles are cheaper.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

scripts/install-deps.sh

echo "== build and test =="
cmake -S . -B build -G Ninja -DZEMTO_WERROR=ON "${debug_flags[@]}" > /dev/null
cmake --build build -j "$jobs"
if ! (cd build && ctest --output-on-failure -j "$jobs"); then
  # The window tests drive a virtual display and a window manager; on a
  # loaded machine one of them can miss a repaint or a focus change. A failed
  # window test (name ending in _gui) is run once more, alone; any other
  # failure, or a window test failing twice, fails the run.
  failed=$(cut -d: -f2 build/Testing/Temporary/LastTestsFailed.log)
  if grep -qv '_gui$' <<< "$failed"; then
    exit 1
  fi
  (cd build && ctest --output-on-failure --rerun-failed)
  echo "window tests that passed when run again: $(echo $failed)"
fi

echo "== sanitizer build (ASan + UBSan) =="
cmake -S . -B build-san -G Ninja -DZEMTO_SANITIZE=ON -DZEMTO_TEST_PER_PROGRAM=ON -DZEMTO_BENCH=OFF -DZEMTO_WERROR=ON \
  "${sanitizer_flags[@]}" > /dev/null
cmake --build build-san -j "$jobs" --target tests_core tests_san_windows
(cd build-san && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -L core)
# The window tests of the login window, the sign-in roads, the bordered
# dialogs and the desktop, bare and under openbox (label "sanwindow"). The
# leak check passes by what fontconfig and the web view's JavaScript engine
# keep for the life of the process; GTK's accessibility bridge, which has no
# session bus here and leaks while it looks for one, stays out. As in the
# first stage, a window test that fails is run once more, alone.
san_windows() {
  (cd build-san && NO_AT_BRIDGE=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     LSAN_OPTIONS="suppressions=$root/tests/app/support/lsan-toolkit.supp" \
     ctest --output-on-failure -j "$jobs" -L sanwindow "$@")
}
if ! san_windows; then
  failed=$(cut -d: -f2 build-san/Testing/Temporary/LastTestsFailed.log)
  san_windows --rerun-failed
  echo "sanitized window tests that passed when run again: $(echo $failed)"
fi

echo "== thread sanitizer build (TSan) =="
cmake -S . -B build-tsan -G Ninja -DZEMTO_TEST_PER_PROGRAM=ON -DZEMTO_GUI=OFF -DZEMTO_BENCH=OFF -DZEMTO_WERROR=ON "${sanitizer_flags[@]}" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread > /dev/null
cmake --build build-tsan -j "$jobs" --target tests_tsan
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
   ctest --output-on-failure -j "$jobs" -L tsan)

echo "== fuzz targets (${fuzz_seconds}s each) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZEMTO_FUZZ=ON -DZEMTO_TESTS=OFF \
  -DZEMTO_GUI=OFF -DZEMTO_BENCH=OFF "${sanitizer_flags[@]}" > /dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
shopt -s nullglob
for target in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/seeds/$name" ] && seeds=("tests/fuzz/seeds/$name")
  echo "-- $name"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" \
    > "build-fuzz/$name.log" 2>&1 || { tail -n 60 "build-fuzz/$name.log"; exit 1; }
  grep -E '^#[0-9]+ +DONE' "build-fuzz/$name.log" || tail -n 2 "build-fuzz/$name.log"
done
echo "== all tests passed =="
