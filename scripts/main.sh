#!/usr/bin/env bash
# Installs what is missing, builds, and runs the workbench on the first
# antenna problem from the answers file examples/pbm1.answers, in run/ with
# the engine VRX1500 beside it. Results stay in run/: the report PBM_1.DAT,
# the dialog transcript PBM_1.transcript, the progress lines PBM_1.progress
# and the plots in run/plots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
mkdir -p run
cp -f build/engine/VRX1500 run/VRX1500
status=0
(cd run && ../build/workbench/probebench --answers ../examples/pbm1.answers \
   --transcript PBM_1.transcript --plots plots > PBM_1.progress) || status=$?
echo "Workbench finished with status $status. Results in $(pwd)/run:"
echo "  report      run/PBM_1.DAT"
echo "  transcript  run/PBM_1.transcript"
echo "  progress    run/PBM_1.progress"
echo "  plots       run/plots/"
exit "$status"
