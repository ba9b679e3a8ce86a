#!/usr/bin/env python3
"""Checks that includes run one way: no two modules (a header and its source) reach each other
through their includes, and no two targets (the folders of platform/db and platform/ui,
drivers/firebird, data, dialog, library, host) include each other's headers back. Prints the target graph;
exits 1 on a cycle."""
import os
import re
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
include_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def target_of(path):
    parts = path.split('/')
    if parts[0] == 'platform' and parts[1] in ('ui', 'db') and len(parts) > 3:
        return parts[1] + '/' + parts[2]
    if parts[0] == 'platform':
        return parts[1]
    if parts[0] == 'drivers':
        return 'firebird'
    return parts[0]


# Every header of the product by the path it is included as, and every module by its files.
headers = {}
files = []
for top in ('platform', 'drivers', 'data', 'dialog', 'library', 'host'):
    for dirpath, _, names in os.walk(os.path.join(root, top)):
        for name in names:
            if name.endswith(('.h', '.cpp', '.c')):
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                files.append(rel)
                if name.endswith('.h'):
                    m = re.search(r'/include/(.+)$', rel)
                    headers[m.group(1) if m else name] = rel


def module_of(path):
    return (target_of(path), os.path.splitext(os.path.basename(path))[0])


module_edges = {}
target_edges = {}
for rel in files:
    text = open(os.path.join(root, rel), encoding='utf-8').read()
    for inc in include_re.findall(text):
        dep = headers.get(inc) or headers.get(os.path.basename(inc))
        if dep is None:
            continue
        a, b = module_of(rel), module_of(dep)
        if a != b:
            module_edges.setdefault(a, set()).add(b)
        if a[0] != b[0]:
            target_edges.setdefault(a[0], set()).add(b[0])


def cycles(edges):
    # Tarjan's strongly connected components; any with more than one member is a cycle.
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in list(edges):
        if v not in index:
            visit(v)
    return out


for t in sorted(target_edges):
    print(f'{t} -> {", ".join(sorted(target_edges[t]))}')
bad = cycles(target_edges) + cycles(module_edges)
for comp in bad:
    print('cycle:', ' <-> '.join(str(c) for c in comp))
print('no include cycles' if not bad else f'{len(bad)} include cycle(s)')
sys.exit(1 if bad else 0)
