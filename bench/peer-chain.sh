#!/usr/bin/env bash
# What each built KELVO strip costs beside the chain of Debian's free LV2 plug-ins a user would assemble
# instead (x42 fil4 EQ, LSP Compressor, Calf Deesser, Calf Saturator, LSP Limiter), measured in one run
# through kelvo-host at 48 kHz stereo in 512-sample blocks, each on the strip's own demo signal.
#   bench/peer-chain.sh [BUILD_DIR] [--seconds S]
# Installs the peers (and lv2ls) with apt when they are missing. Prints percent of one core: each strip on
# "Default" and on its busiest setting at 1X..8X, the chain (the sum of its five plug-ins) and strip / chain.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
seconds=20
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--seconds S]" >&2; exit 2 ;;
    *) build=$(cd "$1" && pwd); shift ;;
  esac
done

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
missing=()
for p in calf-plugins lsp-plugins-lv2 x42-plugins lilv-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get install -y -q "${missing[@]}" || { as_root apt-get update -q && as_root apt-get install -y -q "${missing[@]}"; }
fi

host=$(find "$build/tools/host" -type f -name kelvo-host -perm -u+x 2>/dev/null | head -n 1)
[ -n "$host" ] || { echo "no kelvo-host in $build: build it first" >&2; exit 1; }

# The peers by URI as lv2ls lists them: fil4's stereo EQ, and the stereo (not side-chain) LSP plug-ins.
installed=$(lv2ls)
peer() {
  local uri
  uri=$(grep -E "$1" <<<"$installed" | head -n 1) || true
  [ -n "$uri" ] || { echo "no installed LV2 plug-in matches $1 (lv2ls)" >&2; exit 1; }
  echo "$uri"
}
peers=("$(peer '^http://gareus.org/oss/lv2/fil4#stereo$')"
       "$(peer '^http://lsp-plug.in/plugins/lv2/compressor_stereo$')"
       "$(peer '^http://calf.sourceforge.net/plugins/Deesser$')"
       "$(peer '^http://calf.sourceforge.net/plugins/Saturator$')"
       "$(peer '^http://lsp-plug.in/plugins/lv2/limiter_stereo$')")

# What each strip is measured on: its "Default" and the setting that works it hardest, as a label, a tab and
# the kelvo-host options that select it (a program, or for KELVO DRUMS, whose one program is its default, its drum type).
settings() {
  case "$1" in
    "KELVO BASS") printf 'Default\t--program=Default\nMetal Grind\t--program=Metal Grind\n' ;;
    "KELVO VOCALS") printf 'Default\t--program=Default\nRock Scream\t--program=Rock Scream\n' ;;
    "KELVO GUITAR") printf 'Default\t--program=Default\nDjent Chug\t--program=Djent Chug\n' ;;
    "KELVO DRUMS") printf 'Default\t\nROOM\t--param=drum=ROOM\n' ;;
    *) printf 'Default\t\n' ;;
  esac
}

# Percent of a core from each summary line of `kelvo-host bench`, one number per line.
costs() { sed -n 's/.*block 512: *\([0-9.]*\)% of a core.*/\1/p'; }

mapfile -t bundles < <(find "$build" -path '*_artefacts/*/LV2/KELVO *.lv2' -type d -prune | sort)
[ ${#bundles[@]} -gt 0 ] || { echo "no built KELVO LV2 bundle in $build" >&2; exit 1; }

# The chain's five costs on the demo of strip $1, one per line.
chain_costs() {
  local out
  mapfile -t out < <("$host" bench "${peers[@]}" --block 512 --seconds "$seconds" --demo "$1" | costs)
  [ ${#out[@]} -eq 5 ] || { echo "a peer plug-in failed to run" >&2; exit 1; }
  printf '%s\n' "${out[@]}"
}

echo "percent of one core, 48000 Hz stereo, 512-sample blocks, $seconds s per measurement; ratio = strip / chain"
echo "(the chain is measured before and after each strip's rows, on the strip's demo, and averaged)"
printf '%-14s %-16s %8s %8s %8s %8s\n' "strip" "program" 1X 2X 4X 8X
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle" .lv2)
  mapfile -t before < <(chain_costs "$name")
  rows=()
  while IFS=$'\t' read -r label option; do
    line=$label
    for os in 1X 2X 4X 8X; do
      line+=$'\t'$("$host" bench "$bundle" --block 512 --seconds "$seconds" ${option:+"$option"} --param "oversampling=$os" | costs)
    done
    rows+=("$line")
  done < <(settings "$name")
  mapfile -t after < <(chain_costs "$name")
  peer_costs=()
  for i in 0 1 2 3 4; do
    peer_costs+=("$(awk -v a="${before[$i]}" -v b="${after[$i]}" 'BEGIN { printf "%.2f", (a + b) / 2 }')")
  done
  chain=$(printf '%s\n' "${peer_costs[@]}" | awk '{ s += $1 } END { printf "%.3f", s }')
  for line in "${rows[@]}"; do
    IFS=$'\t' read -r label c1 c2 c3 c4 <<<"$line"
    costs_of_row=("$c1" "$c2" "$c3" "$c4")
    ratios=()
    for cost in "${costs_of_row[@]}"; do
      ratios+=("$(awk -v a="$cost" -v b="$chain" 'BEGIN { printf "%.2fx", a / b }')")
    done
    printf '%-14s %-16s %8s %8s %8s %8s\n' "$name" "$label" "${costs_of_row[@]}"
    printf '%-14s %-16s %8s %8s %8s %8s\n' "" "  ratio" "${ratios[@]}"
  done
  printf '%-14s %-16s %8s   (fil4 %s, LSP comp %s, Calf deesser %s, Calf saturator %s, LSP limiter %s)\n' \
    "" "peer chain" "$chain" "${peer_costs[@]}"
done
