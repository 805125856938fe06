#!/usr/bin/env bash
# The update-run benchmark (bench/README.md): the program's verify pass and full fetch against the
# reference server on loopback, each timed side by side with its baseline by hyperfine, in rounds whose
# command order rotates, so that the load of a busy machine hits every command alike.
#
#   bench/run.sh [--work DIR] [--rounds N] [--pairs "verify-large verify-small fetch-large fetch-small"]
#                [--verify-runs N] [--fetch-runs N] [--no-build]
#
# Pairs: verify-<kind>, fetch-<kind> or digest-<kind> (the card checks alone, koru-bench-digest), kind
# large, small or smallcat (make_data.py describes them).
#
# --work      where data, cards and results go (default /tmp/koru-bench; needs about 2.5 GB free)
# --rounds    hyperfine invocations per pair (default 5); the order of the commands rotates each round
# --*-runs    timed runs of each command per round (defaults: verify 3 after 1 warm-up, fetch 1)
#
# Results: DIR/results/<pair>-r<round>.json (hyperfine), DIR/results/<pair>.<command>.mem (peak RSS in
# KiB of every run, from /usr/bin/time), and the summary table bench/summarize.py prints at the end.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=/tmp/koru-bench
ROUNDS=5
PAIRS="verify-large verify-small fetch-large fetch-small"
VERIFY_RUNS=3
FETCH_RUNS=1
BUILD=1
while [ $# -gt 0 ]; do
  case "$1" in
    --work) WORK=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --pairs) PAIRS=$2; shift 2 ;;
    --verify-runs) VERIFY_RUNS=$2; shift 2 ;;
    --fetch-runs) FETCH_RUNS=$2; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

for tool in hyperfine curl md5sum eatmydata /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "installing what is missing (hyperfine curl coreutils eatmydata time)" >&2
    SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get install -y hyperfine curl coreutils eatmydata time >/dev/null
    break
  fi
done

BUILD_DIR=$ROOT/build-bench
if [ $BUILD -eq 1 ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD_DIR" -j2 --target koru-bench-update koru-bench-digest koru-update-server >/dev/null
fi
DRIVER=$BUILD_DIR/bench/koru-bench-update
DIGEST=$BUILD_DIR/bench/koru-bench-digest
SERVER=$BUILD_DIR/server/koru-update-server

mkdir -p "$WORK/results" "$WORK/cmds"
avail_kb=$(df -Pk "$WORK" | awk 'NR==2 {print $4}')
if [ "$avail_kb" -lt 3000000 ]; then
  echo "$WORK: less than 3 GB free" >&2
  exit 1
fi

declare -A SERVER_PID=()
declare -A URL=()
stop_servers() {
  for k in "${!SERVER_PID[@]}"; do kill "${SERVER_PID[$k]}" 2>/dev/null || true; wait "${SERVER_PID[$k]}" 2>/dev/null || true; done
}
trap stop_servers EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Data folder and cards of one kind, made once; a server on a free loopback port.
prepare_kind() {
  local k=$1
  [ -n "${URL[$k]:-}" ] && return
  if [ ! -f "$WORK/$k/files.txt" ]; then
    python3 "$ROOT/bench/make_data.py" build --kind "$k" --out "$WORK/$k"
  fi
  local port; port=$(free_port)
  "$SERVER" --data "$WORK/$k/server" --port "$port" >"$WORK/$k/server.log" 2>&1 &
  SERVER_PID[$k]=$!
  URL[$k]=http://127.0.0.1:$port
  for _ in $(seq 100); do grep -q serving "$WORK/$k/server.log" && break; sleep 0.1; done
  grep -q serving "$WORK/$k/server.log" || { cat "$WORK/$k/server.log" >&2; exit 1; }
  python3 "$ROOT/bench/make_data.py" curl-config --out "$WORK/$k" --url "${URL[$k]}" --card "$WORK/$k/card-base" >"$WORK/$k/get.curl"
  # The closing notice, as the program sends it.
  printf 'next\nurl = "%s/script/get.php"\ncookie = "%s"\nuser-agent = "qmr-updater/1.0"\ndata = "f=-1"\noutput = "/dev/null"\n' \
    "${URL[$k]}" "$WORK/$k/jar" >>"$WORK/$k/get.curl"
  # Records with catalogueCheck 1 are good only with a matching "ver.dat": the program writes it, so the
  # verify card of such a kind is made by a fetch of the program onto an empty card (fsync skipped: setup).
  if grep -q '"catalogueCheck": 1' "$WORK/$k/server/software.json" && [ ! -f "$WORK/$k/card-good/ver.dat" ]; then
    rm -rf "$WORK/$k/card-good" && mkdir -p "$WORK/$k/card-good"
    eatmydata "$DRIVER" --server "${URL[$k]}" --card "$WORK/$k/card-good" --expect complete
    sync
  fi
  # The program's card checks must find the verify card good, file for file.
  (cd "$WORK/$k/card-good" && md5sum --quiet -c ../card-good.md5)
}

LOGIN="serial=123456789&pwd=demo&clientversion=310"

# One command script per (pair, command): every command runs as /usr/bin/time -> sh script -> exec.
write_cmd() {  # name, body
  printf '#!/bin/sh\nset -e\n%s\n' "$2" >"$WORK/cmds/$1.sh"
}

run_pair() {
  local pair=$1 k=${1#*-} kind=${1%-*}
  prepare_kind "$k"
  local url=${URL[$k]} dir=$WORK/$k
  local names=() prepare=() runs warmup
  if [ "$kind" = digest ]; then
    # The card checks alone (length query and FileDigest of every file), no server, window or threads.
    write_cmd "$pair.koru" "exec $DIGEST --card $dir/card-good --list $dir/files.txt --mode product"
    write_cmd "$pair.koru-lean" "exec $DIGEST --card $dir/card-good --list $dir/files.txt --mode lean"
    write_cmd "$pair.md5sum" "cd $dir/card-good && exec md5sum --quiet -c ../card-good.md5"
    names=(koru md5sum koru-lean)
    runs=$VERIFY_RUNS; warmup=1
  elif [ "$kind" = verify ]; then
    write_cmd "$pair.koru" "exec $DRIVER --server $url --card $dir/card-good --expect up-to-date"
    write_cmd "$pair.md5sum" "cd $dir/card-good && exec md5sum --quiet -c ../card-good.md5"
    write_cmd "$pair.list+md5sum" "curl -s -f -o /dev/null -A qmr-updater/1.0 -d '$LOGIN' $url/script/update.php
cd $dir/card-good && exec md5sum --quiet -c ../card-good.md5"
    names=(koru md5sum list+md5sum)
    runs=$VERIFY_RUNS; warmup=1
  else
    write_cmd "$pair.prepare" "rm -rf $dir/card-fetch $dir/card-base $dir/jar
mkdir -p $dir/card-fetch $dir/card-base
sync"
    write_cmd "$pair.koru" "exec $DRIVER --server $url --card $dir/card-fetch --expect complete"
    write_cmd "$pair.curl+md5sum" "curl -s -f -o /dev/null -c $dir/jar -A qmr-updater/1.0 -d '$LOGIN' $url/script/update.php
curl -s -K $dir/get.curl
cd $dir/card-base && xargs -a ../files.txt -d '\\n' md5sum >/dev/null"
    write_cmd "$pair.koru-nofsync" "exec eatmydata $DRIVER --server $url --card $dir/card-fetch --expect complete"
    # The baseline, then its files flushed to the device as the program flushes what it writes.
    write_cmd "$pair.curl+md5sum+sync" "curl -s -f -o /dev/null -c $dir/jar -A qmr-updater/1.0 -d '$LOGIN' $url/script/update.php
curl -s -K $dir/get.curl
cd $dir/card-base && xargs -a ../files.txt -d '\\n' md5sum >/dev/null && exec sync -f ."
    names=(koru curl+md5sum koru-nofsync curl+md5sum+sync)
    prepare=(--prepare "sh $WORK/cmds/$pair.prepare.sh")
    runs=$FETCH_RUNS; warmup=0
  fi
  rm -f "$WORK/results/$pair".*.mem "$WORK/results/$pair"-r*.json
  local n=${#names[@]}
  for round in $(seq "$ROUNDS"); do
    local args=()
    for i in $(seq 0 $((n - 1))); do
      local name=${names[$(((i + round - 1) % n))]}
      args+=(-n "$name" "/usr/bin/time -f %M -a -o $WORK/results/$pair.$name.mem sh $WORK/cmds/$pair.$name.sh")
    done
    echo "== $pair, round $round of $ROUNDS ($(cut -d' ' -f1-3 /proc/loadavg) load)"
    hyperfine -N --style basic --warmup "$warmup" --runs "$runs" "${prepare[@]}" \
      --export-json "$WORK/results/$pair-r$round.json" "${args[@]}" | grep -E '^Benchmark|Time \('
  done
  if [ "$kind" = fetch ]; then
    # What the last runs wrote: the program's card good file for file, the baseline's all there.
    sh "$WORK/cmds/$pair.prepare.sh"
    "$DRIVER" --server "$url" --card "$dir/card-fetch" --expect complete
    (cd "$dir/card-fetch" && md5sum --quiet -c ../card-good.md5)
    sh "$WORK/cmds/$pair.curl+md5sum.sh"
    [ "$(find "$dir/card-base" -type f | wc -l)" -eq "$(wc -l <"$dir/files.txt")" ]
    echo "$pair: cards checked"
  fi
}

echo "load before: $(cat /proc/loadavg); cores: $(nproc)"
for pair in $PAIRS; do run_pair "$pair"; done
echo "load after: $(cat /proc/loadavg)"
python3 "$ROOT/bench/summarize.py" "$WORK/results" $PAIRS
