#!/usr/bin/env bash
# Installs the Debian packages the build, the program and its tests need, when any is missing.
# Does nothing when everything is there. Runs as root or through sudo, never asks questions.
#
#   install-deps.sh [--tests]
#
# --tests also installs Debian's azure-cli and its Azure DevOps extension (python3-azext-devops),
# whose argument parser a test runs every argument vector of the program through. They are for
# the tests only: the program uses the az the user installed, and Debian's (an old release, some
# of whose command groups fail to load) is never installed for it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libfmt-dev libspdlog-dev libglib2.0-dev libcurl4-openssl-dev libssl-dev
  curl openssl libcpp-httplib-dev
  libre2-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev
  fonts-noto-color-emoji fonts-symbola
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format-14
  xvfb xauth imagemagick libx11-dev
  python3 python3-jmespath python3-yaml dbus libglib2.0-bin gsettings-desktop-schemas
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(azure-cli python3-azext-devops)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# node and npm for the page runtime's tests. A node from elsewhere may bring its own npm, which
# Debian's npm package would conflict with.
if ! command -v node >/dev/null; then
  missing+=(nodejs npm)
elif ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if ((${#missing[@]})); then
  echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  # apt and dpkg's detail goes to a log; the terminal gets what is being done and the outcome.
  log=$(mktemp "${TMPDIR:-/tmp}/zolm-install-deps.XXXXXX.log")
  echo "  apt's output: $log"
  export DEBIAN_FRONTEND=noninteractive
  echo "  reading the package lists"
  "${sudo[@]}" apt-get update >>"$log" 2>&1 || { tail -n 20 "$log" >&2; echo "apt-get update failed; see $log" >&2; exit 1; }
  echo "  downloading and installing (a few minutes on a new machine)"
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1 \
    || { tail -n 20 "$log" >&2; echo "apt-get install failed; see $log" >&2; exit 1; }
  echo "  installed"
fi

# The node packages (D3, built into the program, and the page tests' jsdom), again whenever the
# lock file is newer than the install.
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ ! -e "$root_dir/node_modules/.package-lock.json" ||
      "$root_dir/package-lock.json" -nt "$root_dir/node_modules/.package-lock.json" ]]; then
  echo "Installing the node packages"
  (cd "$root_dir" && npm ci --no-audit --no-fund)
fi
