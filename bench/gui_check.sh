#!/usr/bin/env bash
# Cross-check of the driver (bench/README.md): the real koru-7 in batch mode ("koru-7 b", GTK window on
# Xvfb, the program in the card's root, credentials from the card's pass.ini) beside the driver and the
# baseline, against the same reference server, in rounds whose command order rotates.
#
#   bench/gui_check.sh [--work DIR] [--rounds N] [--runs N] [--pairs "verify-large verify-small fetch-large"]
#                      [--port N]
#
# The program's server address is a build setting, so a koru-7 is built for it in build-bench/gui with
# KORU_SERVER_URL=http://127.0.0.1:PORT (default 18790, which must be free). Data and cards come from
# bench/run.sh's work folder (made by make_data.py when missing). Results go to DIR/results/gui-<pair>*
# and are summarized by bench/summarize.py.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=/tmp/koru-bench
ROUNDS=3
RUNS=2
PAIRS="verify-large verify-small fetch-large"
PORT=18790
while [ $# -gt 0 ]; do
  case "$1" in
    --work) WORK=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --pairs) PAIRS=$2; shift 2 ;;
    --port) PORT=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

BUILD_DIR=$ROOT/build-bench
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j2 --target koru-bench-update koru-update-server >/dev/null
cmake -S "$ROOT" -B "$BUILD_DIR/gui" -DCMAKE_BUILD_TYPE=Release -DKORU_BUILD_TESTS=OFF \
  -DKORU_SERVER_URL=http://127.0.0.1:$PORT >/dev/null
cmake --build "$BUILD_DIR/gui" -j2 --target koru-7 >/dev/null
DRIVER=$BUILD_DIR/bench/koru-bench-update
SERVER=$BUILD_DIR/server/koru-update-server
GUI=$BUILD_DIR/gui/app/koru-7
URL=http://127.0.0.1:$PORT
LOGIN="serial=123456789&pwd=demo&clientversion=310"

python3 -c "import socket; s=socket.socket(); s.bind(('127.0.0.1', $PORT))" 2>/dev/null ||
  { echo "port $PORT is in use" >&2; exit 1; }
mkdir -p "$WORK/results" "$WORK/cmds"

SERVER_PID=
stop_server() { [ -n "$SERVER_PID" ] && { kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; }; SERVER_PID=; }
trap stop_server EXIT

write_cmd() { printf '#!/bin/sh\nset -e\n%s\n' "$2" >"$WORK/cmds/$1.sh"; }
# A card with the program in its root and the saved login, as a user's card.
gui_card() {  # folder [copy of]
  rm -rf "$1"
  if [ -n "${2:-}" ]; then cp -a "$2" "$1"; else mkdir -p "$1"; fi
  printf 'serial=123456789\r\r\npass=demo\r\r\n' >"$1/pass.ini"
  cp "$GUI" "$1/koru-7"
}

for pair in $PAIRS; do
  k=${pair#*-}; kind=${pair%-*}; dir=$WORK/$k; name=gui-$pair
  [ -f "$dir/files.txt" ] || python3 "$ROOT/bench/make_data.py" build --kind "$k" --out "$dir"
  "$SERVER" --data "$dir/server" --port "$PORT" >"$dir/server-gui.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do grep -q serving "$dir/server-gui.log" && break; sleep 0.1; done
  prepare=()
  if [ "$kind" = verify ]; then
    gui_card "$dir/gui-card-good" "$dir/card-good"
    write_cmd "$name.koru-7-gui" "cd $dir/gui-card-good && exec ./koru-7 b"
    write_cmd "$name.koru" "exec $DRIVER --server $URL --card $dir/card-good --expect up-to-date"
    write_cmd "$name.md5sum" "cd $dir/card-good && exec md5sum --quiet -c ../card-good.md5"
    names=(koru-7-gui koru md5sum); warmup=1
  else
    python3 "$ROOT/bench/make_data.py" curl-config --out "$dir" --url "$URL" --card "$dir/card-base" >"$dir/get-gui.curl"
    printf 'next\nurl = "%s/script/get.php"\ncookie = "%s"\nuser-agent = "qmr-updater/1.0"\ndata = "f=-1"\noutput = "/dev/null"\n' \
      "$URL" "$dir/jar" >>"$dir/get-gui.curl"
    write_cmd "$name.prepare" "rm -rf $dir/card-fetch $dir/card-base $dir/gui-card-fetch/Software $dir/gui-card-fetch/Data $dir/gui-card-fetch/ver.dat $dir/jar
mkdir -p $dir/card-fetch $dir/card-base
sync"
    gui_card "$dir/gui-card-fetch"
    write_cmd "$name.koru-7-gui" "cd $dir/gui-card-fetch && exec ./koru-7 b"
    write_cmd "$name.koru" "exec $DRIVER --server $URL --card $dir/card-fetch --expect complete"
    write_cmd "$name.curl+md5sum" "curl -s -f -o /dev/null -c $dir/jar -A qmr-updater/1.0 -d '$LOGIN' $URL/script/update.php
curl -s -K $dir/get-gui.curl
cd $dir/card-base && xargs -a ../files.txt -d '\\n' md5sum >/dev/null"
    names=(koru-7-gui koru curl+md5sum); warmup=0
    prepare=(--prepare "sh $WORK/cmds/$name.prepare.sh")
  fi
  rm -f "$WORK/results/$name".*.mem "$WORK/results/$name"-r*.json
  for round in $(seq "$ROUNDS"); do
    args=()
    for i in 0 1 2; do
      c=${names[$(((i + round - 1) % 3))]}
      args+=(-n "$c" "/usr/bin/time -f %M -a -o $WORK/results/$name.$c.mem sh $WORK/cmds/$name.$c.sh")
    done
    echo "== $name, round $round of $ROUNDS ($(cut -d' ' -f1-3 /proc/loadavg) load)"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      hyperfine -N --style basic --warmup "$warmup" --runs "$RUNS" "${prepare[@]}" \
      --export-json "$WORK/results/$name-r$round.json" "${args[@]}" | grep -E '^Benchmark|Time \('
  done
  if [ "$kind" = fetch ]; then
    # The last timed run may have been another command's: one more run of the program, then its card.
    sh "$WORK/cmds/$name.prepare.sh"
    xvfb-run -a -s "-screen 0 1280x1024x24" sh "$WORK/cmds/$name.koru-7-gui.sh"
    (cd "$dir/gui-card-fetch" && md5sum --quiet -c ../card-good.md5)
    echo "$name: the program's card checked"
  fi
  stop_server
done
python3 "$ROOT/bench/summarize.py" "$WORK/results" $(for p in $PAIRS; do echo "gui-$p"; done)
