#!/usr/bin/env bash
# Installs what is missing, builds, and runs the engine on a small example deck
# in run/. The listing is run/EXAMPLE.OUT.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
mkdir -p run
cp examples/dipole.zor run/EXAMPLE.ZOR
printf 'EXAMPLE.ZOR\r\nEXAMPLE.OUT\r\n' > run/INFILE.DAT
(cd run && ../build/engine/VRX1500)
echo "Listing written to $(pwd)/run/EXAMPLE.OUT"
