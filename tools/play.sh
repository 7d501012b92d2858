#!/usr/bin/env bash
# Installs what is missing, builds, and plays: in a window where there is a display, otherwise a headless
# autoplay that prints its summary. Extra options go to the game.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${GK_JOBS:-$(nproc)}" --target gravekeeper
exec build/release/app/gravekeeper "$@"
