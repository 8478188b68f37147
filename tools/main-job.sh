#!/usr/bin/env bash
# The main job: renders the built-in demo through every built plug-in bundle (VST3 and LV2) with
# kelvo-host into out/ at the top of the repository (or $KELVO_OUT_DIR), twice per bundle: at "Default", which passes the
# audio almost unchanged, and at one coloured program, which shows the chain at work. One summary line
# per render: input and output peak and RMS, and the output's DC.
set -euo pipefail
build=${1:?usage: main-job.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
host="$build/tools/host/kelvo-host_artefacts/Release/kelvo-host"
[ -x "$host" ] || { echo "main-job: no kelvo-host in $build (build it first)" >&2; exit 1; }

out=${KELVO_OUT_DIR:-$root/out}
mkdir -p "$out"

# The coloured setting of each plug-in, as kelvo-host options; the drums' one program is the default and they take
# their ROOM drum instead.
coloured() {
  case "$1" in
    "KELVO BASS") echo "--program|Metal Grind" ;;
    "KELVO VOCALS") echo "--program|Rock Scream" ;;
    "KELVO GUITAR") echo "--program|Djent Chug" ;;
    "KELVO DRUMS") echo "--param|drum=ROOM" ;;
    *) echo "" ;;
  esac
}

mapfile -t bundles < <(find "$build" -path '*_artefacts/Release/*' \( -name '*.vst3' -o -name '*.lv2' \) -prune -print | sort)
[ ${#bundles[@]} -gt 0 ] || { echo "main-job: no plug-in bundles in $build" >&2; exit 1; }

renders=0
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle")
  product=${name%.*}
  # "KELVO BASS.vst3" -> kelvo-bass-vst3-default.wav
  stem=$(echo "$product-${name##*.}" | tr '[:upper:] ' '[:lower:]-')
  "$host" render "$bundle" "$out/$stem-default.wav"
  renders=$((renders + 1))

  setting=$(coloured "$product")
  if [ -n "$setting" ]; then
    option=${setting%%|*}
    value=${setting#*|}
    label=$(echo "${value#*=}" | tr '[:upper:] ' '[:lower:]-')
    "$host" render "$bundle" "$out/$stem-$label.wav" "$option" "$value"
    renders=$((renders + 1))
  fi
done
echo "rendered ${#bundles[@]} bundles ($renders renders) into $out"
