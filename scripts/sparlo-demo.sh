#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/bin/sparlo-install ] || [ ! -x build/bin/PelnorRun ]; then
  echo "sparlo-demo: the processor and the virtual printer are not built yet; only the platform and the support library are."
  exit 0
fi
