#!/usr/bin/env python3
"""Fails when a C++ file of the project differs from what clang-format makes of it (.clang-format).
The files are found by walking the tree (build folders, node_modules and hidden folders left out), so
the check needs no git.

Usage: source_format.py CLANG_FORMAT SOURCE_ROOT
"""

import os
import subprocess
import sys

CLANG_FORMAT, ROOT = sys.argv[1], sys.argv[2]
SUFFIXES = (".cpp", ".hpp", ".h", ".cc")


def is_skipped(folder):
    return folder.startswith(".") or folder.startswith("build") or folder == "node_modules"


def source_files():
    files = []
    for folder, subfolders, names in os.walk(ROOT):
        subfolders[:] = sorted(d for d in subfolders if not is_skipped(d))
        files += [os.path.relpath(os.path.join(folder, name), ROOT)
                  for name in sorted(names) if name.endswith(SUFFIXES)]
    return files


def main():
    files = source_files()
    failed = []
    for start in range(0, len(files), 50):
        batch = files[start:start + 50]
        run = subprocess.run([CLANG_FORMAT, "--dry-run", "--Werror", *batch], cwd=ROOT,
                             capture_output=True, text=True)
        if run.returncode != 0:
            failed += sorted({line.split(":", 1)[0] for line in run.stderr.splitlines()
                              if ": error:" in line})
    for name in failed:
        print(f"{name}: differs from .clang-format")
    print(f"{len(files)} files checked, {len(failed)} differ")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
