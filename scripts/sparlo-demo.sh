#!/usr/bin/env bash
# The main job on an embedded default: a fresh machine root, joined to a print
# service of the demo's own (a CUPS scheduler in a temporary folder; the
# machine's print service is not touched) as the queue Tovik_Sparlo, and each
# FILE (or the sample document and the sample check) printed with `lp` to it.
# The thinned pages go to the printer "Sparlo Printer" of that print service,
# whose device keeps them as documents in the output folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-target.sh sparlo_demo "the demo"
bin=$PWD/build/bin

# The demo's folder keeps what the demo shows: the sample documents it
# prints, the documents its printer received, the processor log and the
# usage statistics. The machine root in it, with the installation (some
# 40 MB), goes at the end, however the demo ends; one that SPARLO_DEMO_ROOT
# names instead stays.
demo=$(mktemp -d /tmp/sparlo-demo-XXXXXX)
chmod 755 "$demo"  # under a print service run by root, its service account works in the machine root
if [ -n "${SPARLO_DEMO_ROOT:-}" ]; then
  export SPARLO_ROOT=$SPARLO_DEMO_ROOT
  echo "Machine root: $SPARLO_ROOT"
else
  export SPARLO_ROOT=$demo/machine-root
  trap 'rm -rf -- "$SPARLO_ROOT"' EXIT
  echo "Machine root: $SPARLO_ROOT (removed at the end)"
fi
# The user who prints is the one whose settings the jobs read.
SPARLO_USER=$(id -un)
export SPARLO_USER
# The demo's launchers stay in its root, out of the user's menu.
export XDG_DATA_HOME=$SPARLO_ROOT/home/.local/share XDG_CONFIG_HOME=$SPARLO_ROOT/home/.config
output=$demo/Printed
export SPARLO_DEMO_DOCUMENTS=$demo/documents
documents=()
for file in "$@"; do documents+=("$(realpath "$file")"); done
status=0
"$bin/sparlo-demo-print-service" "$output" -- scripts/sparlo-demo-jobs.sh "${documents[@]}" || status=1
echo
echo "Thinned output (the documents \"Sparlo Printer\" received):"
printed=$(ls -1 "$output" 2>/dev/null || true)
if [ -n "$printed" ]; then sed "s|^|  $output/|" <<<"$printed"; else echo "  none"; fi
log="$SPARLO_ROOT/Users/$SPARLO_USER/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"
if [ -f "$log" ]; then
  cp "$log" "$demo/Sparlo.log"
  echo "Processor log: $demo/Sparlo.log"
fi
# The database with its log, which may hold rows not yet in it.
database="$SPARLO_ROOT/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf"
[ -f "$database" ] && cp "$database" "$demo/"
[ -s "$database-wal" ] && cp "$database-wal" "$demo/"
echo -n "Usage statistics: "
if [ -f "$demo/Sparlo.sdf" ]; then
  "$bin/sparlo-demo-statistics" "$demo/Sparlo.sdf" || status=1
  # What reading it left beside it, when it holds nothing.
  [ -s "$demo/Sparlo.sdf-wal" ] || rm -f "$demo/Sparlo.sdf-wal" "$demo/Sparlo.sdf-shm"
else
  echo "none"
fi
echo "The documents, the log and the statistics stay in $demo; rm -r $demo removes them."
exit $status
