#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with. Quiet and quick when
# everything is already there. Sourced by the other scripts.
set -euo pipefail

QUORVALE_PACKAGES=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-dev lld
    libsdl2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra
    libpugixml-dev libvorbisidec-dev libvorbis-dev libogg-dev
    libpng-dev libjpeg-dev zlib1g-dev librsvg2-dev
    libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libboost-graph-dev
    libx11-dev xvfb xfonts-base xauth sox ccache rsync jq
)

quorvale_install_deps() {
    local missing=()
    for p in "${QUORVALE_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Compiles are cached by ccache (when installed) under paths relative to the checkout, so a second
# clone or build folder reuses them.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# The test programs precompile their shared headers; without this ccache refuses every compile that
# uses the precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Hits come only from the compiler's own list of the files read, never from preprocessed text: a
# precompiled header found by its preprocessed text could have been made from a header that differs
# only in its comments, and the compiler, which checks a header against the checksum the
# precompiled header keeps, would then read that header a second time. The entries made before
# this rule are kept apart by the namespace.
export CCACHE_DEPEND=1
export CCACHE_NAMESPACE=depend
