#!/usr/bin/env bash
# The demo's jobs, run beside its print service (CUPS_SERVER names it): the
# system installed into the machine root and joined to the print service,
# then each document printed with `lp` and followed until the queue has
# handed it over (the print service then follows it at its printer).
# SPARLO_DEMO_BIN names the built programs, SPARLO_DEMO_DOCUMENTS where the
# sample documents go (the machine root's demo-documents when unset).
set -euo pipefail
bin=$SPARLO_DEMO_BIN
"$bin/sparlo-install" --cups --backend-folder "$SPARLO_DEMO_BACKENDS" >/dev/null

settings='HKCU\SOFTWARE\Ulmer\Sparlo'
"$bin/reg" add "$settings" /v SavingsPercentage /t REG_DWORD /d 50 /f >/dev/null
"$bin/reg" add "$settings" /v ShowDialog /t REG_DWORD /d 0 /f >/dev/null
"$bin/reg" add "$settings" /v EnhancedMicrLineQuality /t REG_DWORD /d 1 /f >/dev/null
"$bin/reg" add "$settings" /v AdvUsageStat /t REG_DWORD /d 1 /f >/dev/null
"$bin/reg" add "$settings" /v TargetPrinterName /t REG_SZ /d Sparlo_Printer /f >/dev/null
# Under a print service run by root the jobs of root run as its service
# account, which then needs the machine root.
[ "$(id -u)" -eq 0 ] && chown -R lp: "$SPARLO_ROOT"

jobs=()
if [ $# -eq 0 ]; then
  documents=${SPARLO_DEMO_DOCUMENTS:-$SPARLO_ROOT/demo-documents}
  mkdir -p "$documents"
  "$bin/sparlo-demo-documents" "$documents"
  jobs=("$documents/sample.ps|Sample Document" "$documents/check.ps|Check Document")
else
  for file in "$@"; do jobs+=("$file|$(basename "$file")"); done
fi

status=0
for job in "${jobs[@]}"; do
  file=${job%%|*}
  name=${job#*|}
  request=$(lp -d Tovik_Sparlo -t "$name" "$file") || { status=1; continue; }
  id=${request#request id is Tovik_Sparlo-}
  id=${id%% *}
  echo -n "lp -d Tovik_Sparlo -t \"$name\" $file (job $id, 50 % savings): "
  "$bin/sparlo-demo-print-service" follow "$id" || status=1
done
exit $status
