#!/usr/bin/env bash
# The main job: lists every built plug-in bundle with its path.
set -euo pipefail
build=${1:?usage: main-job.sh BUILD_DIR}
find "$build" -path '*_artefacts/Release/*' \( -name '*.vst3' -o -name '*.lv2' \) -prune -print | sort
