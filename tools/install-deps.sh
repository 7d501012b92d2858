#!/usr/bin/env bash
# Installs the Debian packages listed in tools/debian-packages.txt that are missing.
#   tools/install-deps.sh         what the desktop game, its tests and benchmarks need
#   tools/install-deps.sh --web   also what the browser build and its test need (the list's "# web:" part)
# Another process's apt or dpkg holding the package manager's lock is waited for (up to GK_APT_WAIT seconds,
# default 600), not taken as a failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
web=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
if [ $web -eq 1 ]; then
  mapfile -t packages < <(grep -v '^\s*#' "$here/debian-packages.txt" | grep -v '^\s*$')
else
  mapfile -t packages < <(sed '/^# web:/,$d' "$here/debian-packages.txt" | grep -v '^\s*#' | grep -v '^\s*$')
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# npm comes with some builds of Node; Debian's own Node needs Debian's npm beside it.
if [ $web -eq 1 ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
[ ${#missing[@]} -eq 0 ] && exit 0

wait_seconds=${GK_APT_WAIT:-600}
# apt-get waits for dpkg's lock itself when given a timeout; the lists' lock (apt-get update) it does not, so a
# failure that names a lock is retried until the wait is over.
apt() {
  local waited=0 log
  log=$(mktemp)
  while true; do
    local status=0
    "$@" -o "DPkg::Lock::Timeout=$wait_seconds" 2>"$log" || status=$?
    cat "$log" >&2
    if [ $status -eq 0 ]; then
      rm -f "$log"
      return 0
    fi
    if ! grep -qiE 'could not get lock|unable to acquire|is another process using it' "$log" ||
       [ "$waited" -ge "$wait_seconds" ]; then
      rm -f "$log"
      return 1
    fi
    echo "Another process holds the package manager's lock; waiting for it." >&2
    sleep 5
    waited=$((waited + 5))
  done
}

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt sudo apt-get update && apt sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
    exit 0
  fi
  echo "Missing Debian packages. Install them as root with:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
apt apt-get update
DEBIAN_FRONTEND=noninteractive apt apt-get install -y "${missing[@]}"
