#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A packager's build: configured where GoogleTest cannot be found, as a Release build with
# warnings as errors, it leaves the tests out (said in one line) and builds zarnik-cli; asking
# for the tests there stops the configuration and names the package to install. The build
# folder is kept between runs, so only the first one compiles everything.
# Arguments: CMAKE_COMMAND SOURCE_DIR WORK_DIR
set -euo pipefail
cmake_command=$1
source_dir=$2
work=$3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

options=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DZARNIK_GUI=OFF -DCMAKE_BUILD_TYPE=Release -DZARNIK_WERROR=ON)
command -v ninja >/dev/null 2>&1 && options+=(-G Ninja)
command -v ccache >/dev/null 2>&1 && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# A fresh configuration each run; the compiled objects stay.
mkdir -p "$work/build" "$work/asked"
rm -f "$work/build/CMakeCache.txt" "$work/asked/CMakeCache.txt"
"$cmake_command" -S "$source_dir" -B "$work/build" "${options[@]}" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "the configuration without GoogleTest failed"; }
said=$(grep -c 'Tests: not built (GoogleTest not found: install libgtest-dev' "$work/configure.log" || true)
[ "$said" = 1 ] || { cat "$work/configure.log" >&2; fail "the missing GoogleTest was said $said times, not once"; }
[ ! -e "$work/build/tests" ] || fail "the tests were configured without GoogleTest"

"$cmake_command" --build "$work/build" --target zarnik-cli >"$work/build.log" 2>&1 ||
    { tail -n 60 "$work/build.log" >&2; fail "zarnik-cli did not build without GoogleTest"; }
"$work/build/bin/zarnik-cli" --version >/dev/null || fail "the zarnik-cli built there does not run"

# Tests asked for by name and GoogleTest missing: the configuration stops and says what to install.
if "$cmake_command" -S "$source_dir" -B "$work/asked" "${options[@]}" -DZARNIK_TESTS=ON >"$work/asked.log" 2>&1; then
    fail "-DZARNIK_TESTS=ON went on without GoogleTest"
fi
grep -q 'ZARNIK_TESTS is ON but GoogleTest was not found: install libgtest-dev' "$work/asked.log" ||
    { cat "$work/asked.log" >&2; fail "the stopped configuration does not say what to install"; }
echo "packager build passed"
