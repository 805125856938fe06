#!/usr/bin/env bash
# Screenshots of the main window, in English and in Japanese, as PNG files in the given folder
# (default: build/screenshots). Runs the real program on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORU_BUILD_DIR:-build}
out=${1:-$build/screenshots}
mkdir -p "$out"
program=$(realpath "$build/app/koru-7")
out=$(realpath "$out")

shoot() {  # locale, file name
  local card
  card=$(mktemp -d)
  cp "$program" "$card/koru-7"
  (cd "$card" && env -u LC_ALL -u LC_MESSAGES LANG="$1" ./koru-7) &
  local pid=$! window=""
  for _ in $(seq 300); do  # the first start with CJK fonts may build the font cache
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window for $1" >&2; kill $pid; return 1; }
  sleep 1  # let the window draw itself completely
  # Without a window manager the window has no frame: the screen cut to the window's geometry.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$2"
  local title
  title=$(xdotool getwindowname "$window")
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  rm -rf "$card"
  echo "$out/$2 (window title: $title)"
}

# A fixed theme and font, as the window tests use, so that screenshots compare across machines; the
# program's own per-user data goes to a throwaway folder with it.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
cp -r tests/platform/ui/gtk/gtk-settings/. "$config/"
export XDG_CONFIG_HOME="$config" GSETTINGS_BACKEND=memory

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
shoot en_US.UTF-8 main-window-en.png
shoot ja_JP.UTF-8 main-window-ja.png
