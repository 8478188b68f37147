#!/usr/bin/env bash
# The main job: renders the built-in demo through every built plug-in bundle (VST3 and LV2) with
# kelvo-host into out/ at the top of the repository, one summary line per bundle.
set -euo pipefail
build=${1:?usage: main-job.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
host="$build/tools/host/kelvo-host_artefacts/Release/kelvo-host"
[ -x "$host" ] || { echo "main-job: no kelvo-host in $build (build it first)" >&2; exit 1; }

out="$root/out"
mkdir -p "$out"

mapfile -t bundles < <(find "$build" -path '*_artefacts/Release/*' \( -name '*.vst3' -o -name '*.lv2' \) -prune -print | sort)
[ ${#bundles[@]} -gt 0 ] || { echo "main-job: no plug-in bundles in $build" >&2; exit 1; }

for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle")
  # "KELVO BASS.vst3" -> kelvo-bass-vst3.wav
  wav=$(echo "${name%.*}-${name##*.}" | tr '[:upper:] ' '[:lower:]-').wav
  "$host" render "$bundle" "$out/$wav"
done
echo "rendered ${#bundles[@]} bundles into $out"
