#!/usr/bin/env bash
# scripts/build-target.sh TARGET WHAT: builds the target TARGET of the plain
# build (sparlo_system, what ./sparlo-build builds; sparlo_demo, what
# ./sparlo-demo runs) with the build's progress on one line, saying "Building
# WHAT": updated in place on a terminal, else (a log, a pipe) written once,
# its end added when the build is done. A failed build shows the end of its
# output.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1 what=$2
scripts/configure-build
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Ninja says "[done/total] what"; the line shows the counts.
show_progress() {
  local line
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      printf '\rBuilding %s: %s of %s steps' "$what" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    fi
  done
}
# A log or a pipe would keep every update.
if [ ! -t 1 ]; then
  show_progress() { cat >/dev/null; }
  printf 'Building %s... ' "$what"
fi
started=$SECONDS
if ! cmake --build build -j"$(nproc)" --target "$target" 2>&1 | tee "$log" | show_progress; then
  printf '\n'
  tail -n 40 "$log" >&2
  exit 1
fi
if [ -t 1 ]; then
  printf '\rBuilt %s in %d s.%-30s\n' "$what" $((SECONDS - started)) ''
else
  printf 'built in %d s.\n' $((SECONDS - started))
fi
