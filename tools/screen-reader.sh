#!/usr/bin/env bash
# Runs the keyboard journey of a screen reader user under Orca and prints what Orca spoke after
# each step. Everything runs on a virtual display with a private D-Bus session and accessibility
# bus, so nothing of the desktop it is started from is touched.
#   tools/screen-reader.sh [path/to/zorvik5]
set -euo pipefail
cd "$(dirname "$0")/.."
app=$(realpath "${1:-build/bin/zorvik5}")
[ -x "$app" ] || { echo "screen-reader.sh: no program at $app (build first)" >&2; exit 2; }
for tool in Xvfb xdotool orca dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "screen-reader.sh: $tool missing (tools/dev.sh screen-reader installs it)" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${SCREEN_READER_KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# A display number Xvfb picks itself: other virtual displays may run on this machine.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# Orca's settings, and the app's tile cache, start empty each run.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/orca-prefs" && chmod 700 "$XDG_RUNTIME_DIR"

export ZORVIK_APP="$app" ZORVIK_WORK="$work"
dbus-run-session -- bash -c '
  set -euo pipefail
  work=$ZORVIK_WORK
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
  bus=$!
  sleep 1
  # No speech server: Orca logs every utterance all the same, and one with no audio device can
  # stall it.
  orca --replace --disable speech --disable braille --user-prefs "$work/orca-prefs" \
    --debug-file "$work/orca.log" >"$work/orca.out" 2>&1 &
  orca=$!
  sleep 4
  # Tiles are asked of a port where nothing listens: the journey needs no network.
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    "$ZORVIK_APP" --tile-url "http://127.0.0.1:1/{z}/{x}/{y}.png" >"$work/app.log" 2>&1 &
  app=$!
  stop() { kill "$app" "$orca" "$bus" 2>/dev/null || true; }
  trap stop EXIT
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$app" --onlyvisible 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "screen-reader.sh: the app showed no window" >&2; cat "$work/app.log" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 3

  mark=0
  # Runs one step of keys and prints the speech Orca logged while it ran.
  step() {
    local title=$1; shift
    "$@"
    sleep "${PAUSE:-3}"
    echo "== $title"
    local size
    size=$(stat -c %s "$work/orca.log")
    tail -c +"$((mark + 1))" "$work/orca.log" | head -c "$((size - mark))" |
      grep -a "SPEECH OUTPUT:" | sed -e "s/^.*SPEECH OUTPUT: /  /" || echo "  (nothing)"
    mark=$size
  }
  keys() { xdotool key --delay 150 "$@"; }
  type_() { xdotool type --delay 200 "$1"; }

  step "Start" true
  step "Ctrl+F" keys ctrl+f
  step "Type rey" type_ rey
  step "Down" keys Down
  step "Enter" keys Return
  for i in 1 2 3 4 5 6 7 8 9; do step "Tab $i" keys Tab; done
  step "Shift+Tab back to Historia, then Space" keys shift+Tab
  step "Space" keys space
  step "Escape (card closes)" keys Escape
  step "Ctrl+F, clear the field" keys ctrl+f ctrl+a BackSpace
  step "Down (into the unfiltered list)" keys Down
  step "End" keys End
  step "Where am I (keypad Enter)" keys KP_Enter
  step "Escape (drawer closes)" keys Escape
  step "Tab (to the map)" keys Tab
  step "Right (pan)" keys Right
  step "Enter on the map" keys Return
  step "Escape (card closes, back to the map)" keys Escape
  step "Ctrl+F, type zzz" bash -c "xdotool key ctrl+f ctrl+a BackSpace && xdotool type --delay 200 zzz"
' 2>&1
