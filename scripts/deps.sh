# Installs the Debian packages the project needs, only those that are missing.
# Sourced by the other scripts: ensure_packages PKG...
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and testing the core needs.
CORE_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pil)

# What the dialog needs: Qt 6 Widgets (with Qt Test) and the Ming-style
# Traditional Chinese font the dialog falls back to.
APP_PACKAGES=(qt6-base-dev fonts-arphic-uming)

# What the Win32 dialog's end-to-end test needs besides the cross-build and
# Wine: a virtual display for its windows.
WIN32_DIALOG_PACKAGES=(xvfb)
