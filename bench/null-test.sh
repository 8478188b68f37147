#!/usr/bin/env bash
# Proves that a change leaves the sound alone: renders every factory starting point of every built KELVO LV2
# bundle (programs; KELVO DRUMS: its eight drum types) at 1X and 4X on the plug-in's demo, 48 kHz, 512-sample
# blocks, through kelvo-host.
#   bench/null-test.sh save DIR [BUILD_DIR]    renders of this build into DIR (the fixtures: run before the change)
#   bench/null-test.sh check DIR [BUILD_DIR]   renders again and compares each with its fixture in DIR
# check prints the difference RMS of each pair in dBFS and its latency, and exits 2 when a difference reaches
# -100 dBFS, a latency differs or a fixture is missing. The renders are latency-compensated 32-bit float WAVs
# (about 3 MB each), so DIR belongs outside the source tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] && { [ "$1" = save ] || [ "$1" = check ]; } || { echo "usage: $0 save|check DIR [BUILD_DIR]" >&2; exit 2; }
mode=$1
dir=$2
build=${3:-$root/build}
limit_db=-100

host=$(find "$build/tools/host" -type f -name kelvo-host -perm -u+x 2>/dev/null | head -n 1)
[ -n "$host" ] || { echo "no kelvo-host in $build: build it first" >&2; exit 1; }
mapfile -t bundles < <(find "$build" -path '*_artefacts/*/LV2/KELVO *.lv2' -type d -prune | sort)
[ ${#bundles[@]} -gt 0 ] || { echo "no built KELVO LV2 bundle in $build" >&2; exit 1; }

# The kelvo-host option that selects starting point $2 (0..7) of plug-in $1.
starting_point() {
  case "$1" in
    "KELVO DRUMS") echo "--param=drum=$2" ;;
    *) echo "--program=$2" ;;
  esac
}

mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle" .lv2)
  for index in 0 1 2 3 4 5 6 7; do
    for os in 1X 4X; do
      base="${name// /_}-$index-$os"
      out=$dir/$base.wav
      [ "$mode" = check ] && out=$work/$base.wav
      summary=$("$host" render "$bundle" "$out" "$(starting_point "$name" "$index")" --param "oversampling=$os" \
                  --rate 48000 --block 512)
      latency=$(sed -n 's/.*latency \([0-9]*\).*/\1/p' <<<"$summary")
      if [ "$mode" = save ]; then
        echo "$latency" > "$dir/$base.latency"
        echo "saved $base (latency $latency)"
        continue
      fi
      if [ ! -f "$dir/$base.wav" ]; then
        echo "$base: no fixture in $dir"
        failed=1
        continue
      fi
      db=$("$host" compare "$dir/$base.wav" "$out")
      saved_latency=$(cat "$dir/$base.latency" 2>/dev/null || echo "?")
      verdict=ok
      if [ "$saved_latency" != "$latency" ] || awk -v d="$db" -v l="$limit_db" 'BEGIN { exit !(d >= l) }'; then
        verdict=CHANGED
        failed=1
      fi
      printf '%-26s difference %9s dBFS RMS   latency %s (was %s)   %s\n' "$base" "$db" "$latency" "$saved_latency" "$verdict"
    done
  done
done
[ "$failed" = 0 ] || exit 2
