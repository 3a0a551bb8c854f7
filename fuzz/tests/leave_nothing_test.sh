#!/usr/bin/env bash
# leave_nothing_test.sh CORPORA TARGET...: each fuzz target runs over a copy
# of its seeds twice, once to the end of its run count (libFuzzer ends by
# exit()) and once interrupted half-way (it ends by _Exit() in its signal
# handler); neither run leaves anything in the temporary folder. The
# targets' output is read to its end, which comes once a run has cleaned up.
set -euo pipefail
corpora=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
touch "$work/start"
failed=0

# What a run of `name` (process `pid`) left: in TMPDIR, or in /tmp under a
# name of its own.
left() {
  find "$TMPDIR" -mindepth 1 -maxdepth 1
  find /tmp -maxdepth 1 -newer "$work/start" \( -name "${1}_${2}*" -o -name "product-encrypted-fuzz-*" \) 2>/dev/null || true
}

check() {
  local name=$1 how=$2 rest
  rest=$(left "$name" "$(cat "$work/pid")")
  if [ -n "$rest" ]; then
    echo "$name, $how, left: $rest"
    tail -n 5 "$work/log"
    failed=1
  fi
  # Whatever it left goes, so that the next run starts clean.
  for path in $rest; do rm -rf "$path"; done
}

for target; do
  name=$(basename "$target")
  corpus=$work/corpus-$name
  mkdir "$corpus"
  [ -d "$corpora/$name" ] && cp -r "$corpora/$name"/. "$corpus"/

  (echo "$BASHPID" >"$work/pid" && exec "$target" -runs=50 "$corpus") 2>&1 | cat >"$work/log"
  check "$name" "run to its end"

  (echo "$BASHPID" >"$work/pid" && exec "$target" -max_total_time=600 "$corpus") 2>&1 | cat >"$work/log" &
  reader=$!
  # Once it fuzzes (the seeds are read), it is interrupted; two minutes
  # are a safety net.
  for _ in $(seq 1200); do
    grep -q "INITED" "$work/log" 2>/dev/null && break
    sleep 0.1
  done
  kill -TERM "$(cat "$work/pid")"
  wait "$reader" || true
  check "$name" "interrupted"
done
exit $failed
