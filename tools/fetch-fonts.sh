#!/usr/bin/env bash
# Fetches the four embedded TrueType fonts (and their OFL licences) from pinned npm packages
# into DEST, checked by sha256. Does nothing when DEST already holds the verified files.
set -euo pipefail
dest=${1:?usage: fetch-fonts.sh DEST}
mkdir -p "$dest"

# file name | package | path in tarball | sha256
fonts="BarlowCondensed-ExtraBold.ttf|@expo-google-fonts/barlow-condensed@0.4.1|package/800ExtraBold/BarlowCondensed_800ExtraBold.ttf|68c1829975557e57997c8c2e98b18312b110c46d85cecee9e700262f74c9d49d
BarlowCondensed-SemiBold.ttf|@expo-google-fonts/barlow-condensed@0.4.1|package/600SemiBold/BarlowCondensed_600SemiBold.ttf|571bbdabf1bca470ee84d51b77fe02ed3b9efa26d75799ef3dd8dd87b38ba9e0
ChakraPetch-SemiBold.ttf|@expo-google-fonts/chakra-petch@0.4.1|package/600SemiBold/ChakraPetch_600SemiBold.ttf|e0e258884d8693693c1476e2457c558117658b4b0ee606268724f91aa3b8e113
RobotoCondensed-Bold.ttf|@expo-google-fonts/roboto-condensed@0.4.2|package/700Bold/RobotoCondensed_700Bold.ttf|b5144f9355fa2a666404583399b7ccffda4c9491a201e9740cd5b00656281611"

verified() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export npm_config_cache="$scratch/npm-cache" npm_config_update_notifier=false npm_config_fund=false npm_config_audit=false

while IFS='|' read -r file pkg inner sum; do
  licence="$dest/LICENSE-$(basename "${pkg%@*}").txt"
  if verified "$dest/$file" "$sum" && [ -f "$licence" ]; then continue; fi
  work="$scratch/$(basename "${pkg%@*}")"
  if [ ! -d "$work" ]; then
    mkdir -p "$work"
    if ! (cd "$work" && npm pack --silent "$pkg" >/dev/null 2>"$work/npm.log"); then
      echo "fetch-fonts: could not download $pkg from the npm registry:" >&2
      cat "$work/npm.log" >&2
      exit 1
    fi
    tar -xzf "$work"/*.tgz -C "$work"
  fi
  if [ ! -f "$work/$inner" ]; then
    echo "fetch-fonts: $pkg does not contain $inner" >&2
    exit 1
  fi
  got=$(sha256sum "$work/$inner" | cut -d' ' -f1)
  if [ "$got" != "$sum" ]; then
    echo "fetch-fonts: checksum mismatch for $file from $pkg (expected $sum, got $got)" >&2
    exit 1
  fi
  cp "$work/$inner" "$dest/$file.tmp" && mv "$dest/$file.tmp" "$dest/$file"
  cp "$work/package/LICENSE_FONT" "$licence"
done <<< "$fonts"
echo "fonts ready in $dest"
