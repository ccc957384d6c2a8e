#!/usr/bin/env bash
# The one list of Debian packages Ostrane needs to build, run and test.
# Idempotent: when everything is installed it does nothing and needs no network.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ ccache pkg-config
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins
  qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-webengine-dev qt6-multimedia-dev qt6-svg-dev qt6-shadertools-dev
  qt6-quick3d-dev qt6-declarative-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-image-formats-plugins libqt6opengl6-dev libgl-dev
  qtkeychain-qt6-dev
  # libraries
  libopencv-dev libopencv-contrib-dev libsqlite3-dev zlib1g-dev libzstd-dev
  libusb-1.0-0-dev libpolyclipping-dev libboost-dev libzint-dev libpotrace-dev
  libqrcodegencpp-dev liblouis-dev liblouis-data libexif-dev libzip-dev
  libfmt-dev nlohmann-json3-dev libcgal-dev libssl-dev
  # fonts shipped in place of the UI fonts Debian lacks
  fonts-dejavu-core
  # fc-query names the families of the shipped UI font files in the tests
  fontconfig
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth socat zip unzip dbus-daemon zbar-tools liblouis-bin python3-numpy
  # loads the machine while the timing-sensitive tests run (scripts/test-under-load.sh)
  stress
  # the zstd program reads the packed undo data as a standard frame
  zstd
  # localedef sources for locale tests (a decimal-comma locale is compiled at run time)
  locales
  # discovery peers: cipher checks, DNS messages, a service publisher in a private namespace
  openssl python3-dnslib python3-zeroconf iproute2 util-linux
  # LinuxCNC's stand-alone G-code interpreter rs274 checks our G-code
  linuxcnc-uspace
  # xmllint checks the nesting tool's SVG drawings
  libxml2-utils
  # icon checks: a python3-pil model of the recolouring, rsvg-convert and
  # ImageMagick's compare against the toolkit's SVG renderer, jq for theme
  # files, nm and readelf for the plug-in's exports and links
  python3-pil librsvg2-bin imagemagick jq binutils
  # an outside reading of SVG path data (arc geometry) for the import tests
  python3-svgelements
  # inkscape draws the SVG exports beside rsvg-convert and wrote the SVG test data
  inkscape
  # GNU units checks the unit arithmetic of typed numbers
  units
  # inkscape measures the tool drawings rendered to SVG
  inkscape
  # scripts/tour.sh waits for the window with xwininfo (and screenshots with ImageMagick)
  x11-utils
  # fuzz targets (libFuzzer, sanitizers)
  clang-16 libclang-rt-16-dev
  # ezdxf reads and writes DXF for the import and export checks
  python3-ezdxf
  # drawings of a parts library that the DXF import reads as ezdxf bounds them
  librecad-data
  # a CAD program draws our DXF exports to PDF; pdftoppm turns that into pixels
  librecad poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Other apt runs may hold the lock for a while; wait rather than fail.
$SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
