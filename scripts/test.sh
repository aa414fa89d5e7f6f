#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the
# same tests with AddressSanitizer and UndefinedBehaviorSanitizer, the
# threaded parts (engine, folder reader, export job, tile service) with
# ThreadSanitizer, and the fuzz targets for a bounded time. GUI tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

xvfb() { xvfb-run -a -s "-screen 0 1600x1200x24" "$@"; }
status=0
run_suite() {
  local name=$1; shift
  echo "=== $name ==="
  if ! xvfb ctest --output-on-failure --no-tests=error "$@"; then
    echo "=== $name: FAILED ==="
    status=1
  fi
}

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "tests" --test-dir build

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DORVANA_SANITIZE=address,undefined
# The GL vendor and driver stay loaded to the leak check (keep_gl_loaded.c);
# a preload comes before the sanitizer's runtime, which is then told not to
# mind.
LD_PRELOAD="$PWD/build-asan/bin/keep_gl_loaded.so" \
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0:verify_asan_link_order=0" \
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_suite "tests with AddressSanitizer and UndefinedBehaviorSanitizer" --test-dir build-asan

bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=Debug -DORVANA_SANITIZE=thread --target engine_stress_test
bash scripts/build.sh build-tsan --target drives_folder_reader_test
bash scripts/build.sh build-tsan --target export_job_test
bash scripts/build.sh build-tsan --target tile_service_test
bash scripts/build.sh build-tsan --target tile_store_test
# The notification threads are ours there: real playback threads run in the
# two builds above. The folder reader's thread, its holds and cancels, with
# the demuxer linked.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" \
  run_suite "folder reader with ThreadSanitizer" --test-dir build-tsan -R 'make_fixtures|drives_folder_reader'
# The export's thread, its reports, cancels and end.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" \
  run_suite "export job with ThreadSanitizer" --test-dir build-tsan -R 'export_job'
# The tile service's reader, network and writer threads, and the store's
# two connections.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" \
  run_suite "tile service with ThreadSanitizer" --test-dir build-tsan -R 'tile_service|tile_store'
GTEST_FILTER='*NotificationThreads*' \
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" \
  run_suite "engine stress test with ThreadSanitizer" --test-dir build-tsan -R 'make_fixtures|engine_stress'

CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANA_GUI=OFF -DORVANA_TESTS=OFF -DORVANA_FUZZ=ON
# One fuzzer a core: each runs for its time whatever the machine.
run_suite "fuzz targets (bounded time)" --test-dir build-fuzz -j "$(nproc)"

# The failures again at the end, where a short tail of this output shows
# them: each failed test's name and its failed checks.
if [ $status -ne 0 ]; then
  echo "=== what failed ==="
  for dir in build build-asan build-tsan build-fuzz; do
    failed=$dir/Testing/Temporary/LastTestsFailed.log
    [ -s "$failed" ] || continue
    echo "--- $dir: $(cut -d: -f2 "$failed" | tr '\n' ' ')"
    grep -E -A4 ': Failure$|^\[  FAILED  \]|ERROR: (Address|Thread|Leak)Sanitizer|runtime error:|Timeout|Exception:' \
      "$dir/Testing/Temporary/LastTest.log" | grep -v '^\[  FAILED  \].*listed below' | head -n 80 || true
  done
fi

exit $status
