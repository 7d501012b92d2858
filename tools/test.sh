#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   tools/test.sh              release build and tests
#   tools/test.sh --sanitize   also the AddressSanitizer + UndefinedBehaviorSanitizer build and tests
#   tools/test.sh --ci         warnings as errors, both builds, benchmarks in a short mode, a clang compile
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
tools/install-deps.sh
jobs=$(nproc)

release=release sanitized=debug
if [ $ci -eq 1 ]; then release=ci sanitized=ci-sanitize; fi

cmake --preset "$release" >/dev/null
cmake --build --preset "$release" -j "$jobs"
ctest --preset "$release" -j "$jobs"

if [ $ci -eq 1 ]; then
  tools/bench.sh --short "build/$release"
  tools/crash_test.sh 25 1 "build/$release"
  tools/smoke.sh "build/$release"
fi

if [ $sanitize -eq 1 ]; then
  cmake --preset "$sanitized" >/dev/null
  cmake --build --preset "$sanitized" -j "$jobs"
  ctest --preset "$sanitized" -j "$jobs"
fi

if [ $ci -eq 1 ]; then
  # The whole suite compiles with clang too; compiling is enough, the two builds above run it.
  cmake --preset clang >/dev/null
  cmake --build --preset clang -j "$jobs"
  tools/soak.sh 3 "build/$sanitized"
  tools/fuzz.sh 20
fi
