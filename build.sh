#!/usr/bin/env bash
# build.sh - build, start and test paragon on Debian.
#
#   ./build.sh start [OPTION]...   build, then start paragon against the
#                                  simulated radio (options go to paragon)
#   ./build.sh test                build and run every test, then run them
#                                  all again under AddressSanitizer and
#                                  UndefinedBehaviorSanitizer (build-asan/),
#                                  and each fuzz target for a short while;
#                                  checks the Debian package on the way
#   ./build.sh build               only build (build/paragon, build/paragon-sim,
#                                  and the tests where GoogleTest is installed)
#   ./build.sh bench               release build (build-release/), then the
#                                  benchmarks: a table of figures, each with
#                                  the command that measured it
#   ./build.sh package             release build (build-package/), then the
#                                  Debian package build-package/paragon_*.deb
#
# Missing Debian packages are installed when run as root with apt-get;
# otherwise the exact apt-get line is printed and nothing else is done.
set -euo pipefail
cd "$(dirname "$0")"

# libasound2-dev and libopus-dev: the radio's receive audio, captured and encoded for the page.
BUILD_PACKAGES=(g++ make cmake pkg-config libncurses-dev libmicrohttpd-dev libwslay-dev libgnutls28-dev nlohmann-json3-dev
    libasound2-dev libopus-dev)
TEST_PACKAGES=(libgtest-dev tmux ncurses-term chromium-headless-shell)
# The sanitizer and fuzzing run: clang with its fuzzer runtime (on Debian 12
# clang 14's runtime libraries are a package of their own).
SANITIZER_PACKAGES=(clang libclang-rt-14-dev)
BENCH_PACKAGES=(tmux bsdutils procps iproute2)
# CPack's DEB generator: dpkg-shlibdeps and dpkg-buildflags (dpkg-dev)
# give the library dependencies and Debian's compiler flags; fakeroot gives
# the files root as owner (also in the package check's scratch
# installation); lintian checks the package; iproute2 and curl give the
# check its network namespaces and the browser that asks for the page there.
PACKAGE_PACKAGES=(dpkg-dev fakeroot lintian iproute2 curl)
# Seconds each fuzz target of tests/fuzz/ runs, one after the other.
FUZZ_SECONDS=${FUZZ_SECONDS:-8}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

need_packages() {
    local missing=()
    local p
    for p in "$@"; do
        installed "$p" || missing+=("$p")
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

# Parallel build and test jobs: one per processor. (Not called "jobs",
# which would hide the shell's own command of that name.)
parallel_jobs() { nproc 2>/dev/null || echo 2; }

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build build -j "$(parallel_jobs)"
}

# The packages can be there and the fuzzer runtime still missing (another
# clang as the default one): a tiny fuzz target tells for certain.
check_fuzzer_toolchain() {
    local dir
    dir=$(mktemp -d)
    printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
        'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
        >"$dir/probe.cpp"
    if ! clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" 2>"$dir/log"; then
        cat "$dir/log" >&2
        echo "build.sh: clang++ cannot build a fuzz target; install its runtime with:" >&2
        echo "  sudo apt-get install libclang-rt-14-dev" >&2
        rm -rf "$dir"
        exit 1
    fi
    rm -rf "$dir"
}

# The whole test suite once more, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer; the same tree holds the fuzz targets, so the
# libraries are built only once for both. Any report ends the test program
# with a failure, a leak included.
sanitizer_tests() {
    cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=ON -DPARAGON_SANITIZE=ON -DPARAGON_FUZZ=ON >/dev/null
    cmake --build build-asan -j "$(parallel_jobs)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan --output-on-failure -j "$(parallel_jobs)"
}

# Each fuzz target of tests/fuzz runs for FUZZ_SECONDS from its seed corpus;
# what it finds new goes to a scratch corpus in the build tree, never into the
# committed seeds. A crash, a sanitizer report, a leak or an input that
# takes more than 10 s fails the command and leaves the input in
# build-asan/fuzz/<target>/.
fuzz_targets() {
    local source name binary work
    local sources=(tests/fuzz/*.cpp)
    echo "fuzzing ${#sources[@]} targets for ${FUZZ_SECONDS} s each"
    for source in "${sources[@]}"; do
        name=$(basename "$source" .cpp)
        binary=build-asan/fuzz_$name
        if [ ! -x "$binary" ]; then
            echo "build.sh: fuzz target $binary was not built" >&2
            exit 1
        fi
        work=build-asan/fuzz/$name
        mkdir -p "$work/corpus" "$work/crash"
        echo "fuzzing $name for ${FUZZ_SECONDS} s"
        if ! "$binary" -max_total_time="$FUZZ_SECONDS" -timeout=10 -print_final_stats=1 \
                -artifact_prefix="$work/crash/" "$work/corpus" "tests/fuzz/corpus/$name" \
                >"$work/log" 2>&1; then
            tail -n 60 "$work/log" >&2
            echo "build.sh: fuzz target $name failed; the input is in $work/crash/" >&2
            exit 1
        fi
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' "$work/log" | sed "s/^/  /" || true
    done
}

# The .deb from the install rules, in build-package/, built with the
# compiler and linker flags of a Debian package build (hardening included);
# prints its path.
make_package() {
    local cxxflags ldflags
    cxxflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
    cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPARAGON_DEVELOPER_TOOLS=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
    cmake --build build-package -j "$(parallel_jobs)" >&2
    rm -f build-package/paragon_*.deb
    (cd build-package && cpack -G DEB >&2)
    ls build-package/paragon_*.deb
}

# Every package the dpkg database holds, with its version and state.
package_list() { dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort; }

# The package checked as a user gets it (packaging/check-package.sh), with
# a stand-in for a machine where the operator has installed paragon: a dpkg
# database of its own (DPKG_ADMINDIR) holding an older paragon, which every
# dpkg command of the check that names no database of its own would act on.
# The stand-in's paragon must be there afterwards as it was, and the
# machine's own package list the same as before.
package_check() {
    local deb stand_in before
    deb=$(make_package)
    before=$(package_list)
    stand_in=$(mktemp -d)
    mkdir -p "$stand_in/var/lib/dpkg/info" "$stand_in/var/lib/dpkg/updates"
    : >"$stand_in/var/lib/dpkg/available"
    printf '%s\n' 'Package: paragon' 'Status: install ok installed' 'Priority: optional' \
        'Section: hamradio' 'Architecture: all' 'Version: 0.9-1' 'Maintainer: an operator <op@example.org>' \
        'Description: the paragon the operator installed' >"$stand_in/var/lib/dpkg/status"
    : >"$stand_in/var/lib/dpkg/info/paragon.list"
    local kept
    DPKG_ADMINDIR=$stand_in/var/lib/dpkg packaging/check-package.sh "$deb"
    kept=$(dpkg-query --admindir="$stand_in/var/lib/dpkg" -W -f='${Version} ${db:Status-Abbrev}' paragon 2>&1 || true)
    rm -rf "$stand_in"
    if [ "$kept" != "0.9-1 ii " ]; then
        echo "build.sh: the package check changed an installed paragon 0.9-1 to: $kept" >&2
        exit 1
    fi
    if [ "$(package_list)" != "$before" ]; then
        diff <(echo "$before") <(package_list) >&2 || true
        echo "build.sh: the package check changed the machine's installed packages (above)" >&2
        exit 1
    fi
    echo "package check: the installed packages are as they were"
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
        # The programs need nothing of the tests; without GoogleTest they
        # are built alone rather than not at all.
        if installed libgtest-dev; then
            build -DBUILD_TESTING=ON
        else
            echo "build.sh: GoogleTest (libgtest-dev) is not installed: building the programs" \
                "without the tests (./build.sh test installs it)" >&2
            build -DBUILD_TESTING=OFF
        fi
        ;;
    test)
        need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SANITIZER_PACKAGES[@]}"
        check_fuzzer_toolchain
        build -DBUILD_TESTING=ON
        ctest --test-dir build --output-on-failure -j "$(parallel_jobs)"
        need_packages "${PACKAGE_PACKAGES[@]}"
        package_check
        sanitizer_tests
        fuzz_targets
        ;;
    package)
        need_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
        make_package
        ;;
    bench)
        need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
        cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
        cmake --build build-release -j "$(parallel_jobs)"
        exec bench/run.sh build-release
        ;;
    *)
        sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
        exit 2
        ;;
esac
