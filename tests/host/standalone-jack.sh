#!/usr/bin/env bash
# A built Standalone program on JACK: it does not link the JACK library (so it starts where JACK is not installed),
# it starts and quits cleanly with JACK chosen but no server running, and on a private dummy JACK server it opens
# the JACK device its settings choose and passes a click from its input to its output.
# Needs an X display (CTest runs it under xvfb-run). Exits 77 (skipped) when the JACK server is not installed.
#   standalone-jack.sh STANDALONE_PROGRAM
set -euo pipefail
app=${1:?usage: standalone-jack.sh STANDALONE_PROGRAM}
name=$(basename "$app")  # the product name: the JACK client's name and the settings file's

for tool in jackd jack_wait jack_lsp jack_connect jack_metro jack_rec; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (Debian: jackd2)"
    exit 77
  fi
done

if ldd "$app" | grep -q libjack; then
  echo "FAIL: $name links the JACK library; it must load it only when it looks for JACK devices:" >&2
  ldd "$app" | grep libjack >&2
  exit 1
fi

scratch=$(mktemp -d)
pids=()
# One at a time, the clients before the server: a server stopped while a client goes takes seconds to end.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A home of its own: the program keeps its settings in ~/.config/NAME.settings.
export HOME="$scratch/home"
settings="$HOME/.config/$name.settings"
mkdir -p "$HOME/.config"
choose_jack() {
  cat >"$settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF
}

# Interrupting the program makes its message loop quit; it then saves its settings (window position included).
quit_and_check() {
  local pid=$1 what=$2
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: $name ended by itself $what" >&2; cat "$scratch/app.log" >&2; exit 1; }
  kill -INT "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { echo "FAIL: $name exited with $status $what" >&2; cat "$scratch/app.log" >&2; exit 1; }
  sed "s/^/  $name: /" "$scratch/app.log"
  grep -q 'name="windowX"' "$settings" || { echo "FAIL: $name saved no window position $what" >&2; exit 1; }
}

# No server of this name runs, as on a machine without JACK running.
export JACK_DEFAULT_SERVER="kelvo-none-$$"
choose_jack
"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
# It has looked for JACK devices once libjack reports the missing server; on a JACK library that does not
# say so, the wait runs out and the check goes on.
for _ in $(seq 75); do
  grep -q "server is not running" "$scratch/app.log" && break
  sleep 0.2
done
sleep 0.5
quit_and_check "$app_pid" "with JACK chosen and no JACK server"
echo "starts and quits with JACK chosen and no JACK server"

export JACK_DEFAULT_SERVER="kelvo-test-$$"
# A long client timeout: on a loaded test machine a client that misses the default 500 ms is thrown out of the
# graph and goes silent, which would look like a plug-in passing no audio.
jackd -n "$JACK_DEFAULT_SERVER" -r -t 10000 -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 20 >/dev/null 2>"$scratch/jack_wait.log" || { echo "FAIL: the dummy JACK server did not start" >&2; cat "$scratch/jackd.log" >&2; exit 1; }

choose_jack
"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
for _ in $(seq 150); do
  jack_lsp 2>/dev/null | grep -qx "$name:out_1" && break
  sleep 0.2
done
if ! jack_lsp | grep -qx "$name:in_1" || ! jack_lsp | grep -qx "$name:out_2"; then
  echo "FAIL: $name opened no JACK ports; the server has:" >&2
  jack_lsp >&2
  cat "$scratch/app.log" >&2
  exit 1
fi
if ! jack_lsp -c "$name:out_1" | grep -q "system:playback_1"; then
  echo "FAIL: $name:out_1 is not connected to the output device its settings chose" >&2
  jack_lsp -c >&2
  exit 1
fi

jack_metro -n kelvo-click -b 600 -f 200 -D 50 -A 0.5 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  jack_lsp 2>/dev/null | grep -q "^kelvo-click:" && break
  sleep 0.2
done
jack_connect "$(jack_lsp | grep '^kelvo-click:' | head -n 1)" "$name:in_1"
# A second of silence is all zero bytes after the file's header; the clicks through the processor are not. The
# program's audio may start a moment after its ports appear, so a silent second is recorded again, a few times.
audible=0
for _ in 1 2 3 4 5; do
  timeout 30 jack_rec -f "$scratch/out.wav" -d 1 -b 32 "$name:out_1" "$name:out_2" >/dev/null 2>&1
  audible=$(tail -c +4097 "$scratch/out.wav" | tr -d '\000' | wc -c)
  [ "$audible" -lt 1000 ] || break
done
if [ "$audible" -lt 1000 ]; then
  echo "FAIL: $name passed no audio on JACK ($audible non-zero bytes in a second of output)" >&2
  exit 1
fi
quit_and_check "$app_pid" "on the dummy JACK server"
grep -q 'deviceType="JACK"' "$settings" || { echo "FAIL: $name did not keep JACK as its device type" >&2; cat "$settings" >&2; exit 1; }
echo "runs on JACK: ports opened and connected, clicks passed ($audible non-zero bytes in a second)"
