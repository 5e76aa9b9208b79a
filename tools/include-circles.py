#!/usr/bin/env python3
"""Circles in the include graph of the programs and the platform.

A room is a source file's stem (x.h and x.cpp together): x depends on y when either of x's files
includes y.h. A circle is a set of rooms each reachable from every other (a strongly connected
component of more than one room). Prints each circle and their count.

    tools/include-circles.py [SOURCE_DIR]
"""
import re
import sys
from pathlib import Path

FOLDERS = ("platform", "serial", "door", "game", "setup")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rooms(root):
    graph = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            room = str(path.relative_to(root).with_suffix(""))
            edges = graph.setdefault(room, set())
            for included in INCLUDE.findall(path.read_text(errors="replace")):
                target = str(Path(included).with_suffix(""))
                if target != room and (root / included).exists():
                    edges.add(target)
    return graph


def circles(graph):
    # Tarjan's strongly connected components, iteratively.
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in graph:
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = circles(rooms(root))
    for circle in found:
        print("circle: " + " -> ".join(circle))
    print(f"{len(found)} include circle(s)")


if __name__ == "__main__":
    main()
