#!/usr/bin/env bash
# Runs the suite while stress-ng keeps every core busy, each test repeated
# until it fails (three runs at most): a test that holds only on a quiet
# machine shows here. Further arguments go to ctest (-R, -L, ...).
set -uo pipefail
build_dir=${1:-build}
shift || true
repeat=${STRESS_REPEAT:-3}

command -v stress-ng >/dev/null || { echo "run-stress-tests: stress-ng is missing (make deps)" >&2; exit 1; }
stress-ng --cpu "$(nproc)" --quiet &
stress_pid=$!
# The load ends with the run, however the run ends.
trap 'kill "$stress_pid" 2>/dev/null; wait "$stress_pid" 2>/dev/null' EXIT INT TERM

"$(dirname "$0")/run-tests.sh" "$build_dir" --repeat "until-fail:$repeat" "$@"
