#!/usr/bin/env bash
# The demo: builds everything, starts the reference update server with its sample data, lays out a
# demo card (the program in the card's root, a saved login of the sample user) and runs an update of
# that card in batch mode. Without a display the program runs on a virtual one (Xvfb) and a screenshot
# of its window is written next to the card.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${KORU_BUILD_DIR:-build}
root=$(pwd)
card="$root/demo-card"
port=8780

rm -rf "$card" && mkdir -p "$card/logs/2026/12"
cp "$build/app/koru-7" "$card/koru-7"
# A login as an older card holds it (plain password); the program protects it when it saves it again.
printf 'serial=123456789\r\r\npass=demo\r\r\n' > "$card/pass.ini"
printf 'engine log of the demo tool\n' > "$card/logs/2026/12/session-01.log"

# The server records uploads and registrations in its data folder: it gets a copy of the samples.
rm -rf "$root/demo-server-data" && cp -r server/sample-data "$root/demo-server-data"
"$build/server/koru-update-server" --data "$root/demo-server-data" --port "$port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

if [ -n "${DISPLAY:-}" ]; then
  (cd "$card" && ./koru-7 -b)
else
  export card
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    (cd "$card" && ./koru-7 -b) &
    program=$!
    for _ in $(seq 100); do
      window=$(xdotool search --name "KORU-7" 2>/dev/null | head -n1) && [ -n "$window" ] && break
      sleep 0.1
    done
    sleep 1
    [ -n "${window:-}" ] && import -window root "$card/../demo-screenshot.png" 2>/dev/null || true
    wait $program'
fi

echo
echo "Card after the update ($card):"
(cd "$card" && find . -type f | sort)
echo
echo "Logs the server received (demo-server-data/logs):"
(cd "$root/demo-server-data" && find logs -type f 2>/dev/null | sort)
