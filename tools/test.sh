#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   tools/test.sh              release build and tests
#   tools/test.sh --sanitize   also the AddressSanitizer + UndefinedBehaviorSanitizer build and tests
#   tools/test.sh --ci         warnings as errors, both builds, benchmarks in a short mode, a clang compile,
#                              the browser build and its test in chromium
# GK_JOBS caps the parallel jobs of the builds and tests (default: every processor).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
sanitize=0 ci=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --ci) ci=1 sanitize=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
if [ $ci -eq 1 ]; then tools/install-deps.sh --web; else tools/install-deps.sh; fi
jobs=${GK_JOBS:-$(nproc)}
export GK_JOBS=$jobs

# Without a display the tests that open a window skip themselves; they run again on a virtual display, one at a
# time: windows side by side on one display take each other's focus, and a game without focus pauses.
run_tests() {
  local preset=$1 log status=0
  log=$(mktemp)
  ctest --preset "$preset" -j "$jobs" | tee "$log" || status=$?
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    local skipped
    skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | sed 's/[][\.*^$()+?{}|]/\\&/g' | paste -sd '|')
    if [ -n "$skipped" ]; then
      echo "Running the tests that need a display on a virtual one"
      # LeakSanitizer reports the display libraries' own leaks at exit (see the platform notes).
      ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} xvfb-run -a -s "-screen 0 1280x720x24" \
        ctest --preset "$preset" -j 1 -R "^($skipped)\$" || status=$?
    fi
  fi
  rm -f "$log"
  return $status
}

release=release sanitized=debug
if [ $ci -eq 1 ]; then release=ci sanitized=ci-sanitize; fi

cmake --preset "$release" >/dev/null
cmake --build --preset "$release" -j "$jobs"
run_tests "$release"

if [ $ci -eq 1 ]; then
  tools/bench.sh --short "build/$release"
  tools/crash_test.sh 25 1 "build/$release"
  tools/kill_sweep.sh 12 60 "build/$release"
  tools/full_disk_test.sh "build/$release"
  tools/smoke.sh "build/$release"
  # The browser build, played in chromium against the native build's autoplay.
  tools/web.sh --build
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  node tests/web/browser_test.js --native "build/$release/app/gravekeeper"
fi

if [ $sanitize -eq 1 ]; then
  cmake --preset "$sanitized" >/dev/null
  cmake --build --preset "$sanitized" -j "$jobs"
  run_tests "$sanitized"
fi

if [ $ci -eq 1 ]; then
  # The whole suite compiles with clang too; compiling is enough, the two builds above run it.
  cmake --preset clang >/dev/null
  cmake --build --preset clang -j "$jobs"
  tools/soak.sh 3 "build/$sanitized"
  tools/fuzz.sh 20
fi
