#!/usr/bin/env python3
"""Fails when a file of a layer includes a header of a layer above it.

The layers and what each may use are read from the table in ARCHITECTURE.md: the first column
names the layer's folders, the last the layers below it that it uses ("everything above": all of
them), and through them the layers those use. A file may always include the headers of its own
layer.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

# The folder of a layer, and the first path component its headers are included by.
INCLUDE_ROOTS = {"zolm-chain": "graph"}
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.MULTILINE)


def layer_name(folder):
    """`src/records/` -> records, `zolm-chain/` -> zolm-chain."""
    parts = folder.strip("/").split("/")
    return parts[1] if parts[0] == "src" and len(parts) > 1 else parts[0]


def layer_folder(folder):
    """`src/features/<view>/` -> `src/features/`: the folder that holds the layer's files."""
    return folder.split("<", 1)[0]


def read_table():
    """Each layer's folder: the layers its files may include."""
    text = (ROOT / "ARCHITECTURE.md").read_text(encoding="utf-8")
    rows = [line for line in text.splitlines() if line.startswith("| `")]
    direct = {}
    folders_of = {}
    for row in rows:
        cells = [cell.strip() for cell in row.strip().strip("|").split("|")]
        folders = [layer_folder(f) for f in re.findall(r"`([^`]+/)`", cells[0])]
        may_use = re.sub(r"\([^)]*\)", "", cells[-1])
        for folder in folders:
            direct[layer_name(folder)] = [word.strip() for word in may_use.split(",")]
            folders_of[layer_name(folder)] = folder
    names = set(direct)
    for name, words in direct.items():
        direct[name] = names if "everything above" in words else {w for w in words if w in names}

    def below(name, seen):
        for used in direct[name] - seen:
            seen.add(used)
            below(used, seen)
        return seen

    return {folders_of[name]: below(name, {name}) for name in names}


def include_root_to_layer(allowed):
    layers = {layer_name(folder) for folder in allowed}
    roots = {layer: layer for layer in layers}
    for layer, root in INCLUDE_ROOTS.items():
        roots[root] = layer
    return roots


def main():
    allowed = read_table()
    layer_of_root = include_root_to_layer(allowed)
    faults = []
    for folder, may_use in sorted(allowed.items()):
        path = ROOT / folder
        if not path.is_dir():
            faults.append(f"{folder}: named in ARCHITECTURE.md's table but not there")
            continue
        for source in sorted(path.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES:
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for root in INCLUDE.findall(text):
                layer = layer_of_root.get(root)
                if layer is not None and layer not in may_use:
                    faults.append(f"{source.relative_to(ROOT)}: includes {root}/, a layer "
                                  f"{folder} may not use")
    for fault in faults:
        print(fault)
    print(f"{len(allowed)} folders checked, {len(faults)} includes against the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
