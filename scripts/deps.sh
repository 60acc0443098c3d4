#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need
# (python3 and python3-ezdxf: the DXF round-trip test reads the kit's files with ezdxf;
# libxml2-utils: xmllint checks the customization files the program writes;
# python3-matplotlib: the picture comparison draws the corpus with ezdxf's drawing add-on).
set -euo pipefail
packages=(cmake ninja-build ccache g++ lld pkg-config
          qtbase5-dev qtbase5-private-dev libqt5svg5-dev qttools5-dev-tools
          libboost-dev libboost-container-dev libmsgsl-dev doctest-dev libssl-dev xvfb xauth libxml2-utils
          python3 python3-ezdxf python3-matplotlib)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
