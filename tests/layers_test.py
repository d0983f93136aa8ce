#!/usr/bin/env python3
"""Every include and every link points down the layers: params, then engine / presets /
controls, then the editor, then the effect every format wraps, then the plug-in formats (vst2,
lv2, clap, vst3), then the tools. resources/
stands beside them all. A file may include its own folder's headers and those of any layer below
its own; a layer's library may link its own folder's libraries and those of any layer below."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RANK = {"params": 0, "engine": 1, "presets": 1, "controls": 1, "editor": 2, "effect": 3,
        "vst2": 4, "lv2": 4, "clap": 4, "vst3": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ADD_LIBRARY = re.compile(r'add_library\(\s*(qz\w+)')
LINK = re.compile(r'target_link_libraries\(\s*(\w+)([^)]*)\)', re.S)


def layer_of(path):
    return path.split("/", 1)[0]


def build_files(layer):
    for folder, _, files in os.walk(os.path.join(ROOT, layer)):
        if "CMakeLists.txt" in files:
            yield os.path.join(folder, "CMakeLists.txt")


def link_faults():
    """The layer of every library the layers' build files make, then each link they declare."""
    owner = {}
    for layer in RANK:
        for path in build_files(layer):
            with open(path, encoding="utf-8") as f:
                for name in ADD_LIBRARY.findall(f.read()):
                    owner[name] = layer
    owner["qz_resources"] = "resources"
    owner["qz_art"] = "resources"
    faults = []
    for layer in RANK:
        for path in build_files(layer):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for target, libraries in LINK.findall(text):
                for library in libraries.split():
                    other = owner.get(library)
                    if library.startswith("qz") and other is None:
                        faults.append(f"{os.path.relpath(path, ROOT)}: {target} links {library}, "
                                      "no library of the layers")
                    elif other and other != layer and other != "resources" and \
                            RANK[other] >= RANK[layer]:
                        faults.append(f"{os.path.relpath(path, ROOT)}: {layer}/ {target} links "
                                      f"{library} of {other}/")
    return faults


def main():
    faults = link_faults()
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
    print(f"layers: {len(faults)} include(s) or link(s) pointing up or sideways")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
