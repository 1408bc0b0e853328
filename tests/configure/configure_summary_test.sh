#!/usr/bin/env bash
# The configure step's summary: a scratch configure of the project for each
# row below, whose summary must give each named part the state shown, every
# line "yes" or "no (REASON)". Arguments: the source folder, a scratch folder,
# the generator and the C++ compiler, then PART STATE pairs that a configure
# with the defaults must give too (the parts this machine can build).
set -euo pipefail
source=$1 scratch=$2 generator=$3 compiler=$4
shift 4

fail() { echo "configure_summary_test: $*" >&2; exit 1; }

# expect "OPTIONS" PART STATE [PART STATE...]
expect() {
  local options=$1 output summary part state got
  shift
  rm -rf "$scratch"
  # shellcheck disable=SC2086  # the options are words
  output=$(cmake -S "$source" -B "$scratch" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" $options 2>&1) \
    || { echo "$output" >&2; fail "configure with '$options' failed"; }
  # The lines after the heading, as PART<tab>STATE: the state starts after
  # the first run of two or more spaces.
  summary=$(sed -n '/^-- The build makes:$/,/^-- [^ ]/{s/^--   \([^ ]\( \?[^ ]\)*\)  \+\(.*\)$/\1\t\3/p}' <<<"$output")
  [ -n "$summary" ] || { echo "$output" >&2; fail "no summary with '$options'"; }
  while IFS=$'\t' read -r part state; do
    [[ $state =~ ^(yes|no\ \(.+\))$ ]] || fail "'$part' is '$state', neither yes nor no (REASON)"
  done <<<"$summary"
  while [ $# -gt 0 ]; do
    part=$1 state=$2
    shift 2
    got=$(awk -F '\t' -v part="$part" '$1 == part { print $2 }' <<<"$summary")
    [ "$got" = "$state" ] || { echo "$summary" >&2; fail "with '$options', '$part' is '$got', not '$state'"; }
  done
}

front_ends_off="no (CORVANE_FRONT_ENDS=OFF)"
expect "-DCORVANE_FRONT_ENDS=OFF -DCORVANE_PYTHON=OFF -DCORVANE_TESTS=OFF" \
  dat2asc "$front_ends_off" "desktop program" "$front_ends_off" fuzzing "$front_ends_off" \
  "Python module" "no (CORVANE_PYTHON=OFF)" tests "no (CORVANE_TESTS=OFF)"
expect "-DCORVANE_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON" \
  dat2asc yes "desktop program" "no (no GTK 3 development files: scripts/install-deps desktop)" \
  fuzzing "no (CORVANE_FUZZ=OFF: the fuzz targets only replay their seeds)" \
  "Python module" "no (no Python 3 development files or pybind11: scripts/install-deps python)"
expect "-DCORVANE_FRONT_ENDS=OFF -DCORVANE_TESTS=OFF -DCORVANE_SANITIZE=ON" \
  "Python module" "no (a sanitizer build: the interpreter cannot load the sanitizer runtime)"
# FORMAT_LIBRARY_DIRS: where libmatio's and HDF5's headers and libraries
# were found, ':'-separated; ignored, the formats have no library.
if [ -n "${FORMAT_LIBRARY_DIRS:-}" ]; then
  ignored="-DCMAKE_IGNORE_PATH=${FORMAT_LIBRARY_DIRS//:/;}"
  expect "-DCORVANE_FRONT_ENDS=OFF -DCORVANE_PYTHON=OFF -DCORVANE_TESTS=OFF $ignored" \
    "CSV output" yes \
    "MAT-file output" "no (no libmatio development files: scripts/install-deps build)" \
    "HDF5 output" "no (no HDF5 development files: scripts/install-deps build)"
fi
expect "" dat2asc yes tests yes "$@"
rm -rf "$scratch"
