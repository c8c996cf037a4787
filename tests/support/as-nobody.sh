#!/bin/sh
# Runs the cases of a test program that permissions decide as the user "nobody": as root they
# skip, since permissions do not stop root. The program runs from a copy in a folder of its
# own, so that nobody needs no access to the build. Fails when a case is skipped there too, or
# when the filter names none.
# Usage: as-nobody.sh <test program> <gtest filter>
set -eu
program=$1
filter=$2
if [ "$(id -u)" != 0 ]; then
  run() { "$@"; }
else
  run() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
cp "$program" "$dir/program"
mkdir "$dir/home"
chown "$(id -u nobody):$(id -g nobody)" "$dir/home" 2>/dev/null || true
status=0
run env HOME="$dir/home" TMPDIR="$dir/home" "$dir/program" --gtest_filter="$filter" \
  >"$dir/output" 2>&1 || status=$?
cat "$dir/output"
if [ "$status" != 0 ]; then
  exit "$status"
fi
if grep -q '^\[  SKIPPED \]' "$dir/output"; then
  echo "as-nobody.sh: a case was skipped as $(run id -un)" >&2
  exit 1
fi
if ! grep -q '^\[  PASSED  \] [1-9]' "$dir/output"; then
  echo "as-nobody.sh: no case of \"$filter\" passed" >&2
  exit 1
fi
