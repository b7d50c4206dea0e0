#!/usr/bin/env python3
"""The folders' layering, read from the sources: includes between folders and
the links between the plug-in's libraries form no cycle, no plug-in folder
reads the host stand-ins or the command-line host, and the OrCAD reader
depends on nothing but the platform layer, the SDK and the common helpers.

usage: layering_test.py SOURCE_DIR
"""
import os
import re
import sys

PLUGIN = {"clientapi", "common", "entry", "mapping", "orcad", "pcbmodel", "report", "translate"}
READER_MAY_USE = {"common", "platform", "tarsel"}
SKIP = {"tests", "bench", "fuzz", "tools", "build", "examples", "docs", "cmake"}


def folder_of(path):
    """The folder a source or an include path belongs to (host/<name> counts apart)."""
    parts = path.split("/")
    if parts[0] == "host" and len(parts) > 2:
        return "host/" + parts[1]
    if parts[0] == "sdk" and len(parts) > 2:
        return parts[1]
    return parts[0]


def include_graph(root):
    graph = {}
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        first = rel.split(os.sep)[0]
        if rel != "." and (first in SKIP or first.startswith(("build", "."))):
            dirs[:] = []
            continue
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(rel, name).replace(os.sep, "/")
            source = folder_of(path)
            with open(os.path.join(top, name), encoding="latin-1") as f:
                for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M):
                    if "/" not in inc:
                        continue
                    target = folder_of(inc)
                    if target != source:
                        graph.setdefault(source, {}).setdefault(target, path)
    return graph


def link_graph(root):
    """imp_* library -> the imp_* libraries it links, from the CMake files."""
    graph = {}
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        first = rel.split(os.sep)[0]
        if rel != "." and (first in SKIP or first.startswith(("build", "."))):
            dirs[:] = []
            continue
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(top, "CMakeLists.txt")) as f:
            text = f.read()
        for target, body in re.findall(r"target_link_libraries\(\s*(imp_\w+)([^)]*)\)", text):
            graph.setdefault(target, {})
            for lib in re.findall(r"\bimp_\w+", body):
                graph[target].setdefault(lib, os.path.join(rel, "CMakeLists.txt"))
    return graph


def cycles(graph):
    found, state = [], {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, {})):
            if state.get(nxt) == 1:
                found.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return found


def main():
    root = sys.argv[1]
    faults = []
    includes = include_graph(root)
    for cycle in cycles(includes):
        faults.append("include cycle between folders: " + " -> ".join(cycle))
    for source, targets in sorted(includes.items()):
        for target, where in sorted(targets.items()):
            if source in PLUGIN and (target.startswith("host/") or target == "app"):
                faults.append(f"{where}: the plug-in folder {source}/ includes {target}/")
            if source == "orcad" and target not in READER_MAY_USE:
                faults.append(f"{where}: the reader includes {target}/")
    links = link_graph(root)
    if not links:
        faults.append("no imp_* library links found: the CMake files moved?")
    for cycle in cycles(links):
        faults.append("link cycle between libraries: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    if not includes.get("entry"):
        print("no includes found under entry/: wrong SOURCE_DIR?")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
