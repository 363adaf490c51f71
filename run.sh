#!/usr/bin/env bash
# Installs what is missing, builds Velmora (Release) and starts it on a sample
# Veyra400 database in the user's data folder (written on the first run).
#
#   ./run.sh            the editor on the sample database
#   ./run.sh FILE.dat   the editor on another database
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build/release

bin=build/release/bin
data="${XDG_DATA_HOME:-$HOME/.local/share}/velmora"
sample="$data/sample-veyra400.dat"
if [ ! -f "$sample" ]; then
  mkdir -p "$data"
  "$bin/velmora-sampledb" --target Veyra400 "$sample"
  echo "Wrote the sample database $sample" >&2
fi

db="${1:-$sample}"
if [ -x "$bin/velmora" ]; then
  exec "$bin/velmora" "$db"
fi
# Without the editor (a build without Qt), show what the database holds.
"$bin/velmora-sampledb" --summary "$db"
