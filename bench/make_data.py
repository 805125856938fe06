#!/usr/bin/env python3
"""Benchmark data: a reference-server data folder and the cards that go with it.

  make_data.py build --kind large|small|smallcat --out DIR [--check 0|1]
      DIR/server/         the data folder (users.json, software.json, software/...), see server/README.md
      DIR/card-good/      a card equal to the server's tree: every listed file, good, no ver.dat (for
                          records with catalogueCheck 1 bench/run.sh remakes this card with a real
                          fetch of the program, which writes ver.dat)
      DIR/card-good.md5   md5sum lines of those files, relative to the card, in list order
      DIR/files.txt       the card paths ('/' separators) in list order, one a line

  make_data.py curl-config --out DIR --url BASE --card CARD
      prints a curl config (curl -K) that makes get.php "f=<i>" for every index in list order on one
      connection, with the cookie jar DIR/jar, writing each reply to CARD/<path> (folders created).

Kinds: "large" is 200 files of 1 to 4 MB (about 500 MB) in 10 folders; "small" is 20,000 files of 256 to
8191 bytes (about 84 MB) in 200 folders of 100 (two levels); "smallcat" is "small" with catalogueCheck 1
on every record (the default of --check: 1 for smallcat, else 0). Contents are pseudo-random bytes from a fixed
seed, so every build of a kind is the same.
"""
import argparse
import hashlib
import json
import os
import random
import shutil
import sys

USER = {"serial": "123456789", "password": "demo", "state": "registered"}


def layout(kind):
    """(card path with backslashes, size) for every file, in list order."""
    rng = random.Random(7 if kind == "large" else 11)  # smallcat: the same files as small
    files = []
    if kind == "large":
        for i in range(200):
            path = "Software\\Vehicles\\Group%02d\\module_%03d.bin" % (i // 20, i)
            files.append((path, rng.randint(1_000_000, 4_000_000)))
    elif kind in ("small", "smallcat"):
        for i in range(20_000):
            folder, part = divmod(i // 100, 10)
            path = "Data\\Set%02d\\Part%02d\\rec_%05d.dat" % (folder, part, i)
            files.append((path, rng.randint(256, 8191)))
    else:
        raise SystemExit("unknown kind " + kind)
    return files


def build(args):
    out = os.path.abspath(args.out)
    server = os.path.join(out, "server")
    card = os.path.join(out, "card-good")
    for d in (server, card):
        if os.path.exists(d):
            shutil.rmtree(d)
    os.makedirs(os.path.join(server, "software"))
    os.makedirs(card)
    rng = random.Random(1234 if args.kind == "large" else 5678)
    check = args.check if args.check is not None else (1 if args.kind == "smallcat" else 0)
    listed, sums, paths = [], [], []
    total = 0
    for index, (path, size) in enumerate(layout(args.kind)):
        rel = path.replace("\\", "/")
        content = rng.randbytes(size)
        for root in (os.path.join(server, "software"), card):
            target = os.path.join(root, rel)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(content)
        listed.append({"path": path, "stamp": "20240101%07d" % index, "catalogueCheck": check})
        sums.append("%s  %s\n" % (hashlib.md5(content).hexdigest(), rel))
        paths.append(rel + "\n")
        total += size
    with open(os.path.join(server, "users.json"), "w") as f:
        json.dump({"users": [USER]}, f)
    with open(os.path.join(server, "software.json"), "w") as f:
        json.dump({"files": listed}, f, indent=0)
    with open(os.path.join(out, "card-good.md5"), "w") as f:
        f.writelines(sums)
    with open(os.path.join(out, "files.txt"), "w") as f:
        f.writelines(paths)
    print("%s: %d files, %d bytes, catalogueCheck %d" % (out, len(listed), total, check))


def curl_config(args):
    out = os.path.abspath(args.out)
    jar = os.path.join(out, "jar")
    with open(os.path.join(out, "files.txt")) as f:
        paths = [line.rstrip("\n") for line in f]
    lines = []
    for index, rel in enumerate(paths):
        if index:
            lines.append("next")
        lines += [
            'url = "%s/script/get.php"' % args.url,
            'user-agent = "qmr-updater/1.0"',
            'cookie = "%s"' % jar,
            'data = "f=%d"' % index,
            'output = "%s"' % os.path.join(args.card, rel),
            "create-dirs",
            "fail",
        ]
    sys.stdout.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    b = sub.add_parser("build")
    b.add_argument("--kind", required=True, choices=["large", "small", "smallcat"])
    b.add_argument("--out", required=True)
    b.add_argument("--check", type=int, default=None, choices=[0, 1])
    c = sub.add_parser("curl-config")
    c.add_argument("--out", required=True)
    c.add_argument("--url", required=True)
    c.add_argument("--card", required=True)
    args = parser.parse_args()
    build(args) if args.command == "build" else curl_config(args)


if __name__ == "__main__":
    main()
