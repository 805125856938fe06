#!/usr/bin/env python3
"""Summary of bench/run.sh results: one table row per (pair, command).

  summarize.py RESULTS_DIR PAIR...

The command "koru" is the program; "koru-*" are diagnostic variants of it; the rest are baselines. Columns: runs, median and min-max of the wall times (s), two ratios, each the
median of the per-round ratios (a round's median against the same round's median) with their min-max:
the command against the pair's baseline (md5sum, or curl+md5sum for a fetch) and koru against the
command; and the peak RSS (/usr/bin/time %M, KiB: median and max over all runs, warm-ups included).
"""
import glob
import json
import os
import re
import statistics
import sys


def load_rounds(results, pair):
    files = sorted(glob.glob(os.path.join(results, pair + "-r*.json")),
                   key=lambda p: int(re.search(r"-r(\d+)\.json$", p).group(1)))
    rounds = []
    for path in files:
        with open(path) as f:
            data = json.load(f)
        rounds.append({r["command"]: r["times"] for r in data["results"]})
    return rounds


def mem(results, pair, name):
    path = os.path.join(results, "%s.%s.mem" % (pair, name))
    if not os.path.exists(path):
        return []
    values = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.isdigit():
                values.append(int(line))
    return values


def round_ratios(rounds, top, bottom):
    return [statistics.median(r[top]) / statistics.median(r[bottom])
            for r in rounds if top in r and bottom in r]


def ratio_text(ratios):
    if not ratios:
        return "-"
    return "%.2f (%.2f-%.2f)" % (statistics.median(ratios), min(ratios), max(ratios))


def main():
    results, pairs = sys.argv[1], sys.argv[2:]
    print("| pair | command | runs | median s | min-max s | command / baseline | koru / command | peak RSS KiB (median, max) |")
    print("|---|---|---|---|---|---|---|---|")
    for pair in pairs:
        rounds = load_rounds(results, pair)
        if not rounds:
            continue
        names = []
        for r in rounds:
            for name in r:
                if name not in names:
                    names.append(name)
        baseline = "md5sum" if "md5sum" in names else "curl+md5sum"
        names.sort(key=lambda n: (n != "koru", n != baseline, n))
        for name in names:
            times = [t for r in rounds for t in r.get(name, [])]
            over_baseline = ratio_text(round_ratios(rounds, name, baseline)) if name != baseline else "-"
            koru_over = ratio_text(round_ratios(rounds, "koru", name)) if name not in ("koru", baseline) else "-"
            m = mem(results, pair, name)
            memtext = "%d, %d" % (statistics.median(m), max(m)) if m else "-"
            print("| %s | %s | %d | %.3f | %.3f-%.3f | %s | %s | %s |" % (
                pair, name, len(times), statistics.median(times), min(times), max(times), over_baseline,
                koru_over, memtext))


if __name__ == "__main__":
    main()
