#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need
# (python3 and python3-ezdxf: the DXF round-trip test reads the kit's files with ezdxf;
# libxml2-utils: xmllint checks the customization files the program writes;
# python3-matplotlib: the picture comparison draws the corpus with ezdxf's drawing add-on;
# libocct-*-dev and libtbb-dev: the modeler's OpenCASCADE, whose CMake targets link TBB;
# locales: a comma-decimal locale (de_DE.UTF-8) for the tests of C-locale numbers;
# xdotool: the screen test types into velmc on the virtual X server;
# libzip-dev: the packed customization files, read through platform/zip;
# dbus-daemon, libglib2.0-bin, python3-dbus and python3-gi: the automation
# tests run a private session bus and call velmc with gdbus and dbus-python;
# libqt5printsupport5: plots to a device print through Qt's print support,
# whose CUPS plugin it holds;
# poppler-utils: the tests render plotted and exported PDF files with
# pdftoppm to compare their pictures with the drawing view's).
set -euo pipefail
packages=(cmake ninja-build ccache g++ lld pkg-config
          qtbase5-dev qtbase5-private-dev libqt5svg5-dev libqt5printsupport5 qttools5-dev-tools
          libboost-dev libboost-container-dev libmsgsl-dev doctest-dev libssl-dev libzip-dev xvfb xauth xdotool libxml2-utils dbus-daemon fonts-dejavu-core
          python3 python3-ezdxf python3-matplotlib libglib2.0-bin python3-dbus python3-gi poppler-utils
          libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev libtbb-dev
          locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# The comma-decimal locale of the stored-form tests (skipped without it).
make_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
}
if [ ${#missing[@]} -eq 0 ]; then
  make_locale
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
make_locale
