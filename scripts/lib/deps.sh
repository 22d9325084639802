# Installs the packages the build and the tests need, when any is missing.
# Sourced by scripts/test and scripts/demo.

QX_APT_PACKAGES="cmake ninja-build g++ pkg-config git
 zlib1g-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
 libtomlplusplus-dev libcli11-dev libpng-dev libfreetype-dev fonts-dejavu-core libssl-dev
 g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev binutils-source
 wine wine32:i386 wine64 xvfb xauth xdotool x11-apps imagemagick
 clang libclang-rt-14-dev libpixman-1-dev nsis
 icoutils osslsigncode openssl librsvg2-bin libxml2-utils"

qx_install_deps() {
  local missing="" p
  for p in $QX_APT_PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "installing:$missing"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
