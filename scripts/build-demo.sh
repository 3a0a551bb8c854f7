#!/usr/bin/env bash
# Builds what ./sparlo-demo runs (the target sparlo_demo: its programs and
# libraries, no tests, fuzz targets or benchmarks), with the build's progress
# on one line; a failed build shows the end of its output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/configure-build
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Ninja says "[done/total] what"; the line shows the counts.
show_progress() {
  local line
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      printf '\rBuilding the demo: %s of %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    fi
  done
}
started=$SECONDS
if ! cmake --build build -j"$(nproc)" --target sparlo_demo 2>&1 | tee "$log" | show_progress; then
  printf '\n'
  tail -n 40 "$log" >&2
  exit 1
fi
printf '\rBuilt the demo in %d s.%-30s\n' $((SECONDS - started)) ''
