# shellcheck shell=bash
# Sourced by the tools scripts (after they cd to the checkout's top), not run on its own.

# Builds the preset when any of the given programs is missing from "$build", and then uses the preset's folder.
#   ensure_built PRESET PROGRAM...      programs relative to the build folder, e.g. app/gravekeeper
ensure_built() {
  local preset="$1" missing=0 program
  shift
  for program in "$@"; do
    [ -x "$build/$program" ] || missing=1
  done
  if [ $missing -eq 1 ]; then
    tools/install-deps.sh
    cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "${GK_JOBS:-$(nproc)}"
    build="build/$preset"
  fi
}
