#!/usr/bin/env python3
# The layer check of the game code: reads the quoted includes of every source under Game/
# (test files, anything under a "Tests" folder, left out) and names each include that goes up
# the layer order or from one game into another:
#   Game (the files at its top) < Common < Session < Requests < UI < Lobby < Games/Common
#   < each Games/<Game>; a game includes no other game.
# Usage: layer_check.py --root <tree> [--known <list>] [--counts] [--engine] [--list]
#   --known   a list of violations still allowed, one "file included-header" a line ("#" starts
#             a comment): the check then fails on a violation not on the list, and on a listed
#             one that no longer occurs, so the list only shrinks.
#   --counts  prints the violations per folder pair.
#   --list    prints the tree's violations in the list's form instead (to take entries off
#             after a change, or to see them after a merge), and never fails.
#   --engine  also counts (never fails on) includes under Runtime/, Managed/, Platform/ and
#             Classes/ that go up the library order of docs/architecture.md.
# Exit status: 0 when the tree holds (or matches the list), 1 when it does not, 2 on bad use.
import argparse
import os
import re
import sys
from collections import Counter

GAME_LAYERS = ["Game", "Game/Common", "Game/Session", "Game/Requests", "Game/UI", "Game/Lobby",
               "Game/Games/Common"]
GAMES_FOLDER = "Game/Games/"
GAME_RANK = len(GAME_LAYERS)  # every Games/<Game> folder: peers above Games/Common
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ENGINE_TOPS = ("Runtime", "Managed", "Platform", "Classes")
ENGINE_DOC = os.path.join("docs", "architecture.md")


def is_test_path(rel):
    return "Tests" in rel.split("/")


def sources_under(root, top):
    base = os.path.join(root, top)
    for folder, dirs, files in os.walk(base):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                if not is_test_path(rel):
                    yield rel


def includes_of(root, rel):
    """(line number, included path as the tree names it) for each quoted include."""
    try:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
    except OSError as e:
        print(f"{rel}: cannot read: {e}", file=sys.stderr)
        return
    here = os.path.dirname(rel)
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = m.group(1)
        # Includes name the tree's root; one beside the file is read as the compiler would.
        if not os.path.exists(os.path.join(root, target)):
            beside = os.path.normpath(os.path.join(here, target)).replace(os.sep, "/")
            if os.path.exists(os.path.join(root, beside)):
                target = beside
        yield number, target


def game_layer(path):
    """(rank, layer name) of a path under Game/, or None outside it."""
    if not path.startswith("Game/"):
        return None
    if path.startswith(GAMES_FOLDER):
        parts = path[len(GAMES_FOLDER):].split("/")
        if len(parts) < 2:
            return 0, "Game"
        if parts[0] == "Common":
            return GAME_LAYERS.index("Game/Games/Common"), "Game/Games/Common"
        return GAME_RANK, GAMES_FOLDER + parts[0]
    parts = path.split("/")
    if len(parts) == 2:
        return 0, "Game"
    name = "Game/" + parts[1]
    if name in GAME_LAYERS:
        return GAME_LAYERS.index(name), name
    return 0, "Game"  # a folder outside the order (content, data) sits with the base


def game_violations(root):
    """(file, line, included path, from layer, to layer) per include against the order."""
    found = []
    for rel in sources_under(root, "Game"):
        source = game_layer(rel)
        for number, target in includes_of(root, rel):
            dest = game_layer(target)
            if dest is None or is_test_path(target):
                continue
            upward = dest[0] > source[0]
            across = dest[0] == GAME_RANK and source[0] == GAME_RANK and dest[1] != source[1]
            if upward or across:
                found.append((rel, number, target, source[1], dest[1]))
    return found


def read_known(path):
    known = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 2:
                print(f"{path}:{number}: expected \"file included-header\", got: {line}", file=sys.stderr)
                continue
            known.add((fields[0], fields[1]))
    return known


def print_counts(title, pairs):
    print(f"{title}: {sum(pairs.values())} includes")
    for (source, dest), count in sorted(pairs.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f"  {count:5d}  {source} -> {dest}")


# The library order: the rows of the architecture notes' table, in order; each row's folders
# (a bare folder names one under the row's first folder's top) belong to its library.
def library_order(root):
    path = os.path.join(root, ENGINE_DOC)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        print(f"{ENGINE_DOC}: cannot read: {e}", file=sys.stderr)
        return []
    rows = []
    rendering = []
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue
        folders = re.findall(r"`([^`]+)`", cells[0])
        if not folders:
            continue
        top = folders[0].split("/")[0]
        paths = [folders[0]] + [f if f.split("/")[0] in ENGINE_TOPS + ("Game", "Tools") else top + "/" + f
                                for f in folders[1:]]
        if any("<rendering area>" in p for p in paths):
            paths = [p.replace("<rendering area>", r.split("/", 1)[1]) for p in paths for r in rendering]
        if "morva_rendering" in cells[1] and not rendering:
            rendering = list(paths)
        rows.append((len(rows), cells[1].replace("`", ""), paths))
    return rows


def engine_library(rows, path):
    best = None
    for rank, name, folders in rows:
        for folder in folders:
            if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best[2])):
                best = (rank, name, folder)
    return best


def engine_counts(root):
    rows = library_order(root)
    pairs = Counter()
    if not rows:
        return pairs
    for top in ENGINE_TOPS:
        for rel in sources_under(root, top):
            source = engine_library(rows, rel)
            if source is None:
                continue
            for _, target in includes_of(root, rel):
                dest = engine_library(rows, target)
                if dest is not None and dest[0] > source[0] and not is_test_path(target):
                    pairs[(f"{source[2]} ({source[1]})", f"{dest[2]} ({dest[1]})")] += 1
    return pairs


def main(argv):
    parser = argparse.ArgumentParser(description="The game code's layer check.")
    parser.add_argument("--root", required=True, help="the tree to check (holds Game/)")
    parser.add_argument("--known", help="the list of violations still allowed")
    parser.add_argument("--counts", action="store_true", help="print the violations per folder pair")
    parser.add_argument("--engine", action="store_true", help="also count the engine libraries' upward includes")
    parser.add_argument("--list", action="store_true", help="print the violations in the list's form")
    args = parser.parse_args(argv)
    if not os.path.isdir(os.path.join(args.root, "Game")):
        print(f"{args.root}: no Game folder", file=sys.stderr)
        return 2

    found = game_violations(args.root)
    if args.list:
        for rel, target in sorted({(v[0], v[2]) for v in found}):
            print(f"{rel} {target}")
        return 0
    known = read_known(args.known) if args.known else set()
    seen = set()
    failed = False
    for rel, number, target, source, dest in found:
        seen.add((rel, target))
        if (rel, target) in known:
            continue
        failed = True
        print(f"{rel}:{number}: includes {target} ({source} -> {dest})")
    for rel, target in sorted(known - seen):
        failed = True
        print(f"{args.known}: listed {rel} {target} no longer occurs: take it off the list")

    if args.counts:
        print_counts("Game layer violations", Counter((v[3], v[4]) for v in found))
    if args.engine:
        print_counts("Engine includes up the library order (not enforced)", engine_counts(args.root))
    if failed:
        print(f"layer check failed: {len(found)} violations, {len(known)} listed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
