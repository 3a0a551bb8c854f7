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

export SPARLO_ROOT=${SPARLO_DEMO_ROOT:-$(mktemp -d /tmp/sparlo-demo-XXXXXX)}
# The user who prints is the one whose settings the jobs read.
SPARLO_USER=$(id -un)
export SPARLO_USER
# The demo's launchers stay in its root, out of the user's menu.
export XDG_DATA_HOME=$SPARLO_ROOT/home/.local/share XDG_CONFIG_HOME=$SPARLO_ROOT/home/.config
echo "Machine root: $SPARLO_ROOT"
output=$SPARLO_ROOT/Printed
documents=()
for file in "$@"; do documents+=("$(realpath "$file")"); done
status=0
"$bin/sparlo-demo-print-service" "$output" -- scripts/sparlo-demo-jobs.sh "${documents[@]}" || status=1
echo
echo "Thinned output (the documents \"Sparlo Printer\" received):"
printed=$(ls -1 "$output" 2>/dev/null || true)
if [ -n "$printed" ]; then sed "s|^|  $output/|" <<<"$printed"; else echo "  none"; fi
log="$SPARLO_ROOT/Users/$SPARLO_USER/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"
echo "Processor log: $log"
database="$SPARLO_ROOT/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf"
echo -n "Usage statistics: "
"$bin/sparlo-demo-statistics" "$database" || status=1
exit $status
