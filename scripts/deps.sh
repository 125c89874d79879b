# Installs the Debian packages the project needs, only those that are missing.
# Sourced by the other scripts: ensure_packages PKG..., and build_jobs.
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

# How many jobs a build or test run takes: TESSARY_JOBS when set, else the
# processors up to 8, so that a shared machine keeps cores for others.
build_jobs() {
  if [ -n "${TESSARY_JOBS:-}" ]; then
    echo "$TESSARY_JOBS"
  else
    local n
    n=$(nproc)
    echo $((n < 8 ? n : 8))
  fi
}

# What building the core and tessary-cli needs (zlib for the PDF's and PNG's
# streams, libjpeg-turbo for the JPEG images of a Garmin custom map): all
# that running them takes (scripts/run).
RUN_PACKAGES=(cmake ninja-build g++ zlib1g-dev libjpeg62-turbo-dev)

# What the tests and benchmarks need beyond that: GoogleTest and Google
# Benchmark, the checkers the tests run on the desktop entry, the AppStream
# metainfo, the manual page, the command line's completion and the PDF
# (qpdf, poppler's pdfinfo, pdfimages, pdftoppm and pdftotext, with
# poppler-data's character maps and the Ming font for a sheet's Chinese text,
# and GDAL's gdalinfo for its georeference), Pillow for the bitmaps, and
# PROJ, the reference the grid's tests hold the projection to (the programs
# do not use it).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pil desktop-file-utils
               appstream groff-base bash-completion libproj-dev qpdf poppler-utils poppler-data
               fonts-arphic-uming gdal-bin)
# The magnetic model's tests hold it to an npm package: node and npm, from
# Debian when the machine has none.
command -v npm >/dev/null 2>&1 || TEST_PACKAGES+=(nodejs npm)

# Building and testing the core.
CORE_PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

# What the dialog needs: Qt 6 Widgets (with Qt Test), the Ming-style
# Traditional Chinese font the dialog falls back to, and Qt's own translations
# so that its file choosers and buttons speak Traditional Chinese too.
APP_PACKAGES=(qt6-base-dev fonts-arphic-uming qt6-translations-l10n)

# What building the Debian package needs beyond that: dpkg-shlibdeps, and
# lintian, which must accept the package.
PACKAGING_PACKAGES=(dpkg-dev lintian)

# What the Windows cross-build needs: MinGW-w64 with the posix thread model,
# its tools (windres), zlib built for it (linked statically), GoogleTest's sources to build for Windows, Wine to run
# the tests, the Traditional Chinese locale's sources for a Big5 system under
# Wine, a virtual display for the dialog's tests, and a Traditional Chinese
# face that Wine finds among the system's fonts, so the dialog under Wine
# draws its labels in a Big5 face as Windows does.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev googletest wine wine64 fonts-arphic-uming
  locales xvfb python3)
