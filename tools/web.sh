#!/usr/bin/env bash
# The game in the browser: fetches the sources of the libraries it links from Debian's source packages once,
# builds them and the game with emscripten, and serves build/web/ on this machine's network.
#   tools/web.sh             build and serve (GK_WEB_PORT, default 8080)
#   tools/web.sh --build     build only
# The dependency cache lives outside the tree: GK_WEB_CACHE, else ~/.cache/gravekeeper-web.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
serve=1
for arg in "$@"; do
  case "$arg" in
    --build) serve=0 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
jobs=${GK_JOBS:-$(nproc)}
cache=${GK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gravekeeper-web}
prefix=$cache/prefix
mkdir -p "$cache/src" "$prefix/lib" "$prefix/include"

tools/install-deps.sh --web

# Debian's emscripten runs on the machine's Node, which does not look where Debian installs Node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Source packages through a private apt configuration: the machine's own sources stay as they are.
apt_opts=()
fetch() { # fetch SOURCE-PACKAGE: unpacks it under $cache/src once and prints its folder
  local package=$1 folder
  folder=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)
  if [ -z "$folder" ]; then
    if [ ${#apt_opts[@]} -eq 0 ]; then
      mkdir -p "$cache/apt/lists/partial"
      # The machine's own archive and suite, as a source line.
      local uri suite
      uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
      suite=$(sed -n 's/^Suites: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
      if [ -z "$uri" ]; then
        read -r uri suite < <(awk '$1 == "deb" && $2 !~ /^\[/ {print $2, $3; exit}' /etc/apt/sources.list)
      fi
      echo "deb-src $uri ${suite:-bookworm} main" > "$cache/apt/sources.list"
      apt_opts=(-o "Dir::Etc::sourcelist=$cache/apt/sources.list" -o Dir::Etc::sourceparts=-
                -o "Dir::State::Lists=$cache/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
      apt-get "${apt_opts[@]}" update >&2
    fi
    (cd "$cache/src" && apt-get "${apt_opts[@]}" source --only-source "$package" >&2)
    folder=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)
  fi
  echo "$folder"
}

# Each library is built once into $prefix; a stamp names the source folder it was built from.
built() { [ -f "$prefix/.$1" ] && [ "$(cat "$prefix/.$1")" = "$2" ]; }
stamp() { echo "$2" > "$prefix/.$1"; }
flags=(-O2 -fexceptions)

sdl=$(fetch libsdl2)
if ! built sdl2 "$sdl"; then
  echo "Building SDL2 for the browser"
  rm -rf "$cache/build/sdl2"
  emcmake cmake -S "$sdl" -B "$cache/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF \
    -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$cache/build/sdl2" -j "$jobs" >/dev/null
  cmake --install "$cache/build/sdl2" >/dev/null
  stamp sdl2 "$sdl"
fi

bullet=$(fetch bullet)
if ! built bullet "$bullet"; then
  echo "Building Bullet's collision detection for the browser"
  mkdir -p "$cache/build/bullet"
  for unit in btLinearMathAll btBulletCollisionAll; do
    em++ "${flags[@]}" -w -I "$bullet/src" -c "$bullet/src/$unit.cpp" -o "$cache/build/bullet/$unit.o"
  done
  rm -f "$prefix/lib/libBullet.a"
  emar rcs "$prefix/lib/libBullet.a" "$cache/build/bullet"/*.o
  rm -rf "$prefix/include/bullet" && mkdir -p "$prefix/include/bullet"
  (cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  stamp bullet "$bullet"
fi

sqlite=$(fetch sqlite3)
if ! built sqlite "$sqlite"; then
  echo "Building SQLite for the browser"
  rm -rf "$cache/build/sqlite" && mkdir -p "$cache/build/sqlite"
  # The source package is the full tree; its own build generates the single-file amalgamation (with tcl).
  (cd "$cache/build/sqlite" && "$sqlite/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA -w \
    -c "$cache/build/sqlite/sqlite3.c" -o "$cache/build/sqlite/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$cache/build/sqlite/sqlite3.o"
  cp "$cache/build/sqlite/sqlite3.h" "$cache/build/sqlite/sqlite3ext.h" "$prefix/include/"
  stamp sqlite "$sqlite"
fi

sqlitecpp=$(fetch sqlitecpp)
if ! built sqlitecpp "$sqlitecpp"; then
  echo "Building SQLiteCpp for the browser"
  rm -rf "$cache/build/sqlitecpp" && mkdir -p "$cache/build/sqlitecpp"
  for source in "$sqlitecpp"/src/*.cpp; do
    em++ "${flags[@]}" -std=c++20 -w -I "$sqlitecpp/include" -I "$prefix/include" -c "$source" \
      -o "$cache/build/sqlitecpp/$(basename "$source" .cpp).o"
  done
  rm -f "$prefix/lib/libSQLiteCpp.a"
  emar rcs "$prefix/lib/libSQLiteCpp.a" "$cache/build/sqlitecpp"/*.o
  cp -r "$sqlitecpp/include/SQLiteCpp" "$prefix/include/"
  stamp sqlitecpp "$sqlitecpp"
fi

imgui=$(fetch imgui)
if ! built imgui "$imgui"; then
  echo "Building Dear ImGui for the browser"
  rm -rf "$cache/build/imgui" && mkdir -p "$cache/build/imgui"
  for source in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    em++ "${flags[@]}" -std=c++20 -w -DIMGUI_IMPL_OPENGL_ES3 -I "$imgui" -I "$prefix/include/SDL2" \
      -c "$imgui/$source.cpp" -o "$cache/build/imgui/$(basename "$source").o"
  done
  rm -f "$prefix/lib/libimgui.a"
  emar rcs "$prefix/lib/libimgui.a" "$cache/build/imgui"/*.o
  rm -rf "$prefix/include/imgui" && mkdir -p "$prefix/include/imgui/backends"
  cp "$imgui"/*.h "$prefix/include/imgui/"
  cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3.h "$prefix/include/imgui/backends/"
  stamp imgui "$imgui"
fi

# stb's image writer: Debian ships the header, whose implementation the desktop takes from libstb.
if ! built stb /usr/include/stb; then
  mkdir -p "$cache/build/stb"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image_write.h>\n#include <stb_image.h>\n' \
    > "$cache/build/stb/stb.c"
  emcc -O2 -w -I /usr/include/stb -c "$cache/build/stb/stb.c" -o "$cache/build/stb/stb.o"
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "$cache/build/stb/stb.o"
  stamp stb /usr/include/stb
fi

# Header-only libraries come from the installed -dev packages, each through a folder of its own, so that the
# machine's C library headers never reach the browser build.
for header in glm nlohmann CLI spdlog fmt tweeny stb; do
  ln -sfn "/usr/include/$header" "$prefix/include/$header"
done

echo "Building the game for the browser"
export GK_WEB_PREFIX=$prefix
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "The page is in build/web/ (index.html, index.js, index.wasm, index.data)"
[ $serve -eq 1 ] || exit 0

# Serves the page to this machine and to phones on the same network.
port=${GK_WEB_PORT:-8080}
address=$(hostname -I 2>/dev/null | awk '{print $1}')
[ -n "$address" ] || address="ADDRESS-OF-THIS-MACHINE"
echo "Open http://localhost:$port/ here, or http://$address:$port/ on a phone on the same network."
exec node tests/web/serve.js build/web "$port" 0.0.0.0
