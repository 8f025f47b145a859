#!/usr/bin/env python3
"""Where the bytes of the shipping Launcher.exe come from.

    tools/size_report.py [BUILD_DIR]      (default build/x86)

Prints the executable's sections (from its PE header) and, from the link map
the build leaves beside it (Launcher.map), what each library and object file
contributes to code (.text), read-only data (.rdata), unwind tables
(.eh_frame) and data (.data), after the linker dropped unused sections.
"""
import collections
import os
import re
import struct
import sys

KINDS = (("text", ".text"), ("rdata", ".rdata"), ("eh", ".eh_frame"), ("data", ".data"))


def pe_sections(path):
    """(name, size in the file, size in memory) of each section."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit("%s is not a PE file" % path)
    count, = struct.unpack_from("<H", data, pe + 6)
    symbols, symbol_count = struct.unpack_from("<II", data, pe + 12)
    optional, = struct.unpack_from("<H", data, pe + 20)
    strings = symbols + 18 * symbol_count  # long section names live there
    table = pe + 24 + optional
    sections = []
    for k in range(count):
        entry = table + 40 * k
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        if name.startswith("/") and name[1:].isdigit() and symbols:
            at = strings + int(name[1:])
            name = data[at:data.index(b"\0", at)].decode("ascii", "replace")
        virtual, = struct.unpack_from("<I", data, entry + 8)
        raw, = struct.unpack_from("<I", data, entry + 16)
        sections.append((name, raw, virtual))
    return len(data), sections


def kind_of(section):
    base = section.split("$")[0]
    for kind, prefix in KINDS:
        if base == prefix or base.startswith(prefix + "."):
            return kind
    return None


def contributions(map_path):
    """{(library, kind): bytes} of the sections kept in the link."""
    sizes = collections.Counter()
    pending = None  # a section name alone on its line; its size follows
    discarded = False
    with open(map_path, errors="replace") as f:
        for line in f:
            if line.startswith("Discarded input sections"):
                discarded = True
                continue
            if line.startswith("Memory Configuration") or line.startswith("Linker script"):
                discarded = False
            if discarded:
                continue
            full = re.match(r"^ (\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)", line)
            if full:
                section, size, source = full.group(1), int(full.group(2), 16), full.group(3)
                pending = None
            else:
                alone = re.match(r"^ (\.\S+)\s*$", line)
                if alone:
                    pending = alone.group(1)
                    continue
                rest = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)", line)
                if not (rest and pending):
                    continue
                section, size, source = pending, int(rest.group(1), 16), rest.group(2)
                pending = None
            kind = kind_of(section)
            if kind:
                library = os.path.basename(source.split("(")[0])
                sizes[(library, kind)] += size
    return sizes


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/x86"
    exe = os.path.join(build, "Launcher.exe")
    link_map = os.path.join(build, "Launcher.map")
    total, sections = pe_sections(exe)
    print("%s: %d bytes (%.2f MB)" % (exe, total, total / 1e6))
    print("\n%-12s %10s %10s" % ("section", "in file", "in memory"))
    for name, raw, virtual in sections:
        print("%-12s %10d %10d" % (name, raw, virtual))
    if not os.path.exists(link_map):
        print("\n(no %s: build the Launcher target to get the split by library)" % link_map)
        return
    sizes = contributions(link_map)
    libraries = collections.Counter()
    for (library, _), size in sizes.items():
        libraries[library] += size
    print("\n%-34s %9s" % ("library", "KB") + "".join("%8s" % kind for kind, _ in KINDS))
    for library, size in libraries.most_common():
        if size < 512:
            continue
        print("%-34s %9.1f" % (library, size / 1024) +
              "".join("%8.1f" % (sizes[(library, kind)] / 1024) for kind, _ in KINDS))
    print("%-34s %9.1f" % ("all", sum(libraries.values()) / 1024))


if __name__ == "__main__":
    main()
