#!/usr/bin/env python3
"""Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format).

Usage: source_format.py CLANG_FORMAT SOURCE_ROOT
"""

import subprocess
import sys

CLANG_FORMAT, ROOT = sys.argv[1], sys.argv[2]
PATTERNS = ["*.cpp", "*.hpp", "*.h", "*.cc"]


def main():
    listed = subprocess.run(["git", "ls-files", "-z", "--", *PATTERNS], cwd=ROOT, check=True,
                            capture_output=True, text=True).stdout
    files = [name for name in listed.split("\0") if name]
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
