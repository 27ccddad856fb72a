#!/bin/sh
# Installs a build into a scratch folder and checks what a desktop reads from it: the menu
# entry, the software-centre entry, the icons, the manual page. With "package", also builds the Debian
# package and has lintian check it.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
share="$scratch/root/usr/share"
test -x "$scratch/root/usr/bin/sonelka"
test -s "$share/icons/hicolor/scalable/apps/sonelka.svg"
test -s "$share/icons/hicolor/256x256/apps/sonelka.png"
desktop-file-validate "$share/applications/sonelka.desktop"
appstreamcli validate --no-net "$share/metainfo/jp.tavur.sonelka.metainfo.xml"
# Lint clean down to style messages (lines over 80 bytes among them).
mandoc -T lint -W style "$share/man/man1/sonelka.1.gz"
if [ "${2:-}" = package ]; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
  lintian --fail-on error "$scratch"/package/sonelka_*.deb
  # A Japanese face comes with the program, beside the libraries it links.
  depends=$(dpkg-deb --field "$scratch"/package/sonelka_*.deb Depends)
  case "$depends" in
    *"fonts-ipafont-gothic | fonts-noto-cjk"*libqt6*) ;;
    *) echo "the package does not depend on a Japanese face and its libraries: $depends" >&2; exit 1 ;;
  esac
fi
