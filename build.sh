#!/usr/bin/env bash
# build.sh - build, start and test paragon on Debian.
#
#   ./build.sh start [OPTION]...   build, then start paragon against the
#                                  simulated radio (options go to paragon)
#   ./build.sh test                build and run every test
#   ./build.sh build               only build (build/paragon, build/paragon-sim)
#
# Missing Debian packages are installed when run as root with apt-get;
# otherwise the exact apt-get line is printed and nothing else is done.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(g++ make cmake pkg-config libncurses-dev)
TEST_PACKAGES=(libgtest-dev tmux ncurses-term)

need_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "build.sh: installing ${missing[*]}" >&2
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "build.sh: missing Debian packages; install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build build -j "$(jobs)"
}

case "${1:-}" in
    start)
        shift
        need_packages "${BUILD_PACKAGES[@]}"
        build -DBUILD_TESTING=OFF
        exec build/paragon --simulate "$@"
        ;;
    build)
        need_packages "${BUILD_PACKAGES[@]}"
        build
        ;;
    test)
        need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build -DBUILD_TESTING=ON
        ctest --test-dir build --output-on-failure -j "$(jobs)"
        ;;
    *)
        sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
        exit 2
        ;;
esac
