#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_seconds=${SPARLO_FUZZ_SECONDS:-5}
passed=0
failed=0

# ctest prints "N% tests passed, F tests failed out of T"; keep the counts.
run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  set +e
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600) 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  elif [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
  fi
  rm -f "$log"
}

# lld links much faster than the default linker; line tables are all the
# debug information a failing test's backtrace needs.
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
     -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)

# The test programs share one precompiled header; the plain build compiles
# them unoptimised (the code they test stays optimised), which halves their
# share of the build. The targets on Qt Widgets precompile its headers too.
tests_fast=(-DSPARLO_TEST_PCH=ON -DSPARLO_QT_PCH=ON)

# The compilers and the linker fault their heaps in page by page; with
# transparent huge pages for malloc's heap (glibc 2.35 and later; older ones
# ignore it) they need about a quarter less CPU.
build_tunables=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1

# What is the machine's own: its installation of the system and its print
# service (the backends and their records, the scheduler's cache, the
# queues), and the tester's own installation and profile. Every test keeps
# to folders and a print service of its own, so the tests leave these as
# they found them, whatever runs beside them: their names, kinds, sizes,
# times, modes and owners before the tests and after.
machine_paths=(/var/cache/cups /usr/lib/cups/backend /etc/tovik-sparlo /etc/cups/printers.conf /etc/cups/ppd
               "${XDG_DATA_HOME:-${HOME:-}/.local/share}/tovik-sparlo" "${HOME:-}/.local/share/tovik-sparlo-profile")
machine_state() {
  local path
  for path in "${machine_paths[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
      find "$path" -printf '%p %y %s %T@ %m %U:%G\n' 2>/dev/null || true
    else
      echo "$path absent"
    fi
  done | LC_ALL=C sort
}
machine_before=$(mktemp)
machine_state >"$machine_before"

echo "== build =="
scripts/configure-build
GLIBC_TUNABLES=$build_tunables cmake --build build -j"$jobs"
echo "== tests =="
run_ctest build

# One clang build serves the sanitizers and the fuzz targets: the tests run
# under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets
# beside them link the same libraries. The system's code is optimised a
# little (-O1, as the sanitizers advise), which makes the tests a quarter
# faster; the test programs compile unoptimised.
echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets =="
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSPARLO_SANITIZE=ON "${lld[@]}" \
  "${tests_fast[@]}" -DSPARLO_TEST_COMPILE_OPTIONS=-O0 \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_UNITY_BUILD=ON >/dev/null
GLIBC_TUNABLES=$build_tunables cmake --build build-san -j"$jobs"
echo "== tests under the sanitizers =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-san

echo "== fuzz targets =="
# Each target runs for a few seconds over a copy of its seeds, as many at once
# as there are cores; the results are reported in name order.
results=$(mktemp -d)
fuzz_one() {
  local target=$1 name work
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name"/. "$work"/
  if "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -artifact_prefix="$work/" "$work" >"$work.log" 2>&1; then
    echo "fuzz $name: ok ($(grep -Eo '#[0-9]+' "$work.log" | tail -n 1 | tr -d '#') runs)" >"$results/$name.ok"
  else
    { echo "fuzz $name: FAILED"; tail -n 40 "$work.log"; } >"$results/$name.failed"
  fi
  rm -rf "$work" "$work.log"
}
for target in build-san/fuzz/*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait
for result in "$results"/*; do
  [ -e "$result" ] || continue
  cat "$result"
  case $result in
    *.ok) passed=$((passed + 1)) ;;
    *) failed=$((failed + 1)) ;;
  esac
done
rm -rf "$results"

machine_after=$(mktemp)
machine_state >"$machine_after"
if ! cmp -s "$machine_before" "$machine_after"; then
  echo "== the machine's own installation and print service =="
  echo "The tests changed what is the machine's own (or its print service did, if it worked meanwhile):"
  diff "$machine_before" "$machine_after" | sed -n 's/^< /  before: /p; s/^> /  after:  /p'
  failed=$((failed + 1))
fi
rm -f "$machine_before" "$machine_after"

echo
if compgen -G "build/screenshots/*.png" >/dev/null; then
  echo "== screenshots (build/screenshots) =="
  ls -1 build/screenshots/*.png
fi
echo "run-tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
