#!/usr/bin/env python3
"""Every include points down the layers: params, then engine / presets / controls, then the
editor, then the plug-in formats (vst2, lv2), then the tools. resources/ stands beside them all.
A file may include its own folder's headers and those of any layer below its own."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RANK = {"params": 0, "engine": 1, "presets": 1, "controls": 1, "editor": 2, "vst2": 3, "lv2": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    return path.split("/", 1)[0]


def main():
    faults = []
    for layer in RANK:
        top = os.path.join(ROOT, layer)
        for folder, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                source = os.path.join(folder, name)
                here = os.path.relpath(folder, ROOT).replace(os.sep, "/")
                with open(source, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = os.path.normpath(os.path.join(here, match.group(1)))
                        if not os.path.exists(os.path.join(ROOT, target)):
                            target = os.path.normpath(match.group(1))
                        target = target.replace(os.sep, "/")
                        other = layer_of(target)
                        if other == layer or other == "resources":
                            continue
                        if other not in RANK or RANK[other] >= RANK[layer]:
                            faults.append(f"{os.path.relpath(source, ROOT)}:{number}: "
                                          f"{layer}/ includes {match.group(1)}")
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} include(s) pointing up or sideways")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
