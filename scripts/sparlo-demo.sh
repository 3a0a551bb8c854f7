#!/usr/bin/env bash
# The main job on an embedded default: a fresh machine root, the virtual
# printer "Tovik Sparlo" and a PDF target printer, then each FILE (or the
# sample document and the sample check) printed through the spooler.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
bin=$PWD/build/bin

export SPARLO_ROOT=${SPARLO_DEMO_ROOT:-$(mktemp -d /tmp/sparlo-demo-XXXXXX)}
export SPARLO_USER=${SPARLO_USER:-demo}
# The demo's launchers stay in its root, out of the user's menu.
export XDG_DATA_HOME=$SPARLO_ROOT/home/.local/share XDG_CONFIG_HOME=$SPARLO_ROOT/home/.config
echo "Machine root: $SPARLO_ROOT"
"$bin/sparlo-install"

settings='HKCU\SOFTWARE\Ulmer\Sparlo'
"$bin/reg" add "$settings" /v SavingsPercentage /t REG_DWORD /d 50 /f >/dev/null
"$bin/reg" add "$settings" /v ShowDialog /t REG_DWORD /d 0 /f >/dev/null
"$bin/reg" add "$settings" /v EnhancedMicrLineQuality /t REG_DWORD /d 1 /f >/dev/null
"$bin/reg" add "$settings" /v AdvUsageStat /t REG_DWORD /d 1 /f >/dev/null

jobs=()
if [ $# -eq 0 ]; then
  documents=$SPARLO_ROOT/demo-documents
  mkdir -p "$documents"
  "$bin/sparlo-demo-documents" "$documents"
  jobs=("$documents/sample.ps|Sample Document" "$documents/check.ps|Check Document")
else
  for file in "$@"; do jobs+=("$(realpath "$file")|$(basename "$file")"); done
fi

status=0
for job in "${jobs[@]}"; do
  file=${job%%|*}
  name=${job#*|}
  echo "Printing \"$name\" ($file) on Tovik Sparlo at 50 % savings..."
  "$bin/spool" print -p "Tovik Sparlo" -d "$name" -u "$SPARLO_USER" "$file" || status=1
done

output="$SPARLO_ROOT/Printers/Sparlo PDF"
echo
echo "Thinned output (PDF documents of the target printer \"Sparlo PDF\"):"
ls -1 "$output" | sed "s|^|  $output/|"
log="$SPARLO_ROOT/Users/$SPARLO_USER/AppData/Roaming/Ulmer/Sparlo/Sparlo.log"
echo "Processor log: $log"
database="$SPARLO_ROOT/Users/Public/Documents/Ulmer/Sparlo/Sparlo.sdf"
echo -n "Usage statistics: "
"$bin/sparlo-demo-statistics" "$database" || status=1
exit $status
