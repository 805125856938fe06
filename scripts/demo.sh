#!/usr/bin/env bash
# The demo: the reference update server with a few hundred software files and a newer signed client,
# and a card as a tool brings it (the program, a saved login, logs, the catalogue of an earlier update,
# stale and missing files). It runs "koru-7 b" from the card: the program fetches the newer client,
# starts it, the new program takes the executable's name and brings the card up to date. Then it
# prints what happened. With a display the windows are yours to answer; without one they run on a
# virtual display, the demo answers the final message and keeps screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Processes running the card's program (the first one, then the one it started in its place).
card_programs() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$card/koru-7" ] && echo "${p#/proc/}"
  done
  return 0
}

# On the virtual display: run the card's program, then answer the replacement's final message (a
# person would read it and press OK) and close its window, keeping a picture of both.
if [ "${1:-}" = "--virtual-run" ]; then
  (cd "$card" && ./koru-7 b)
  pid="" box=""
  for _ in $(seq 600); do
    pid=$(card_programs | head -n1)
    if [ -n "$pid" ]; then
      # The message box carries the program's name as its title; the main window its own title.
      for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "koru-7" ] && box=$w
      done
    fi
    [ -n "$box" ] && break
    sleep 0.2
  done
  if [ -z "$box" ]; then echo "   no final message appeared" >&2; exit 1; fi
  sleep 1
  import -window root "$demo/screenshot.png"
  echo "   the replacement showed its final message; screenshot: $demo/screenshot.png"
  xdotool key --window "$box" Return 2>/dev/null
  sleep 1
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    xdotool key --window "$w" Escape 2>/dev/null  # Escape ends the idle window, as Exit does
  done
  for _ in $(seq 50); do [ -z "$(card_programs)" ] && break; sleep 0.2; done
  exit 0
fi

scripts/install-deps.sh

build=${KORU_BUILD_DIR:-build}
jobs=$(nproc)
echo "== Building"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target koru-7 koru-update-server koru-sign koru-demo-setup >/dev/null
# The newer client: the same sources as version 3.1.1, trusting the same signing key.
key=$(sed -n 's/^#define KORU_SIGNING_PUBLIC_KEY_HEX "\(.*\)"$/\1/p' "$build/generated/BuildConfig.h")
cmake -S . -B "$build-next" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORU_BUILD_TESTS=OFF \
      -DKORU_CLIENT_VERSION=3.1.1 -DKORU_SIGNING_PUBLIC_KEY="$key" >/dev/null
cmake --build "$build-next" -j "$jobs" --target koru-7 >/dev/null

demo="$root/demo"
card="$demo/card"
data="$demo/server-data"
rm -rf "$demo" && mkdir -p "$demo"
cp "$build-next/app/koru-7" "$demo/koru-7-3.1.1"
"$build/tools/koru-sign" --key "$build/dev-signing-key.pem" "$demo/koru-7-3.1.1" >/dev/null
echo "== Laying out the server's data and the card"
"$build/tools/koru-demo-setup" --data "$data" --card "$card" --program "$build/app/koru-7" \
    --client "$demo/koru-7-3.1.1" --manual server/sample-data/manual/manual_en.pdf
card_listing() { (cd "$card" && find . -type f ! -path './logs/*' -exec md5sum {} + | awk '{print $2, $1}' | LC_ALL=C sort); }
card_listing > "$demo/card-before.txt"

port=8780
if curl -s -o /dev/null "http://127.0.0.1:$port/"; then
  echo "Something already listens on port $port; stop it and run the demo again." >&2
  exit 1
fi
"$build/server/koru-update-server" --data "$data" --port "$port" > "$demo/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

echo "== Running koru-7 b from the card"
if [ -n "${DISPLAY:-}" ]; then
  (cd "$card" && ./koru-7 b)
  echo "   The new client runs in its place; close its message and window when you have seen them."
  while [ -n "$(card_programs)" ]; do sleep 0.5; done
else
  card="$card" demo="$demo" xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --virtual-run
fi

echo
echo "== What happened"
card_listing > "$demo/card-after.txt"
if cmp -s "$demo/koru-7-3.1.1" "$card/koru-7"; then
  echo "client:     koru-7 replaced by the signed 3.1.1 client ($("$build/tools/koru-sign" --verify "$card/koru-7" >/dev/null && echo signature valid))"
else
  echo "client:     koru-7 NOT replaced"
fi
ls "$card" | grep -q '^new_koru-7$\|^old_koru-7$' && echo "            leftover executable names on the card!"
fetched=$(LC_ALL=C comm -13 "$demo/card-before.txt" "$demo/card-after.txt" | grep -cv '^./koru-7 \|^./pass.ini \|^./ver.dat ' || true)
echo "software:   $fetched files fetched or refreshed, $(wc -l < "$demo/card-after.txt") files on the card now"
echo "catalogue:  ver.dat holds $(( $(stat -c %s "$card/ver.dat") / 284 )) records ($(stat -c %s "$card/ver.dat") bytes)"
echo "login:      $(sed -n 1p "$card/pass.ini" | tr -d '\r'), password stored protected: $(grep -q '^pass=kp1:' "$card/pass.ini" && echo yes || echo no)"
echo "logs:       $( [ -d "$card/logs" ] && echo "still on the card" || echo "uploaded and cleared from the card"); the server holds:"
(cd "$data" && find logs -type f 2>/dev/null | sed 's/^/              /')
echo "stylesheet: $(grep -l 'border-collapse' -r "$card/Reports" "$card/AppData" 2>/dev/null | sed "s|$card/||" | tr '\n' ' ')"
echo
echo "The server's data: $data; the card: $card"
