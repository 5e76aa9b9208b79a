#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The programs stand on each other in one order (game -> door -> serial -> platform, and setup ->
platform), and the platform is a stack of floors of its own. Each layer below lists what it may
include besides itself; anything else is a call upward and is reported with its file and line.
Tests, fuzz targets and benchmarks may include anything and are not looked at.

Usage: check-layers.py [SOURCE_DIR]
"""

import pathlib
import re
import sys

# A folder is the layer named after it; the platform's root files are the floor "platform".
# Layers below a name are all it may include (its own headers always).
PROGRAM_PLATFORM = ["platform/dos", "platform/console", "platform"]
MAY_INCLUDE = {
    # The platform's floors, lowest first.
    "platform": [],
    "platform/dos": ["platform"],
    "platform/console": ["platform"],
    "platform/lines": ["platform"],
    "platform/fossil": ["platform/lines", "platform"],
    "platform/hardware": ["platform/fossil", "platform/lines", "platform"],
    # The programs on top of it. Only the port layer reaches the lines, the emulated hardware
    # and the FOSSIL service; the door reaches the caller through serial/port.h.
    "serial": ["platform/*"],
    "door": ["serial"] + PROGRAM_PLATFORM,
    "game": ["door", "serial"] + PROGRAM_PLATFORM,
    "setup": PROGRAM_PLATFORM,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer a project path belongs to, or None for files outside the layered code."""
    parts = pathlib.PurePosixPath(path).parts
    if not parts or parts[0] not in {"platform", "serial", "door", "game", "setup"}:
        return None
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def allowed(source_layer, target_layer):
    if target_layer == source_layer:
        return True
    for rule in MAY_INCLUDE[source_layer]:
        if rule == target_layer:
            return True
        if rule.endswith("/*") and (target_layer == rule[:-2] or
                                    target_layer.startswith(rule[:-1])):
            return True
    return False


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    checked = 0
    for top in ("platform", "serial", "door", "game", "setup"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            relative = file.relative_to(root).as_posix()
            source_layer = layer_of(relative)
            if source_layer not in MAY_INCLUDE:
                problems.append(f"{relative}: layer {source_layer} has no place in the order")
                continue
            checked += 1
            text = file.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target_layer = layer_of(match.group(1))
                if target_layer is None:
                    continue  # a header beside the file, not a project path
                if target_layer not in MAY_INCLUDE:
                    problems.append(f"{relative}:{number}: includes {match.group(1)}, "
                                    f"which belongs to no layer")
                elif not allowed(source_layer, target_layer):
                    problems.append(f"{relative}:{number}: {source_layer} may not include "
                                    f"{match.group(1)} ({target_layer})")
    if checked == 0:
        print(f"check-layers: no sources under {root}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer order",
              file=sys.stderr)
        return 1
    print(f"check-layers: {checked} files, every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
