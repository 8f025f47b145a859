#!/usr/bin/env python3
r"""Builds a release of the game client for the update servers.

    make_release.py --client DIR --description FILE --out DIR
                    [--previous OLD_update.xml] [--launcher Launcher.exe]
                    [--rar RAR_TOOL]

Writes into the output folder the packs (ZIP, deflated; RAR 2.9 with --rar
naming a rar that writes that format, e.g. tools/rar4.sh's rar4_tool),
"update.xml" with the CRC-32 and size of every file, "update.rxml" (an
archive of the same kind holding "update.xml"), with --previous an increment
pack of the files changed since that release, and with --launcher a copy of
the launcher and the launcher attributes of the manifest. The output is
deterministic: entries sorted, fixed timestamps. Files are read and packed in
blocks, so a release may hold files larger than memory. ZIP packs use the
ZIP64 records where an entry or the pack needs them (entries from about
2 GiB, packs past 4 GiB of offsets); a pack or file must stay below 4 GiB,
as the manifest's sizes are 32-bit.

The description is a UTF-8 JSON file:

{
  "modification": "r42",                  optional, root attribute
  "clientVersion": "1.2.3",               optional, root attribute
  "launcherUrl": "/game/Launcher.exe",    optional, with --launcher
  "launcherVersion": "1.0.0.1",           optional, with --launcher: taken
                                          from its version resource if absent
  "increment": "increment.pkg",           optional name of the increment pack
  "packs": [
    {"file": "client.pkg", "type": "full", "files": ["bin", "data/a.dat"]},
    {"file": "client64.pkg", "type": "full", "platform": "64",
     "files": ["bin64"]},
    {"file": "editor.pkg", "type": "ext",
     "info": [{"lang": "en", "sel": false, "name": "Editor",
               "exec": "editor\\edit.exe", "cmdl": "", "help": "Line 1\\nLine 2"}],
     "files": ["editor"]},
    {"file": "rest.pkg", "type": "full", "files": ["*"]}
  ],
  "ignore": ["logs\\", "*\\*.log", "user.cfg"]
}

- "type": full, ext, int, add or increment (an "increment" pack of the
  description lists its files like any other); "platform": "32" or "64",
  absent for every platform; "info" only for ext and int packs ("sel" only
  for ext, default true; "help" keeps backslash-n as the line break).
- "files": paths relative to the client folder, "/" or "\\" separated. A
  folder stands for every file below it; "*" stands for every file that no
  other entry of any pack names. A path that climbs out ("..") or is
  absolute is refused, and so is a file named by two packs.
- "ignore": written to the manifest's IGNORE list as given ("folder\\",
  "*\\name", "*\\*.ext", "path"); matching files are left out of the packs.
- Pack names are plain file names ending in ".pkg". Paths in the manifest and
  inside the packs are backslash-separated, in the client folder's spelling.
- The increment (with --previous) holds the files of "full" and "int" packs
  whose CRC or size differ from the previous manifest or that are new; files
  of platform packs go into "<name>_32.pkg" / "<name>_64.pkg". No increment
  pack is written when nothing changed.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib
from xml.sax.saxutils import escape

PACK_TYPES = ("full", "ext", "int", "add", "increment")
ZIP_TIME = (1980, 1, 1, 0, 0, 0)
FILE_TIME = 315532800  # 1980-01-01 00:00:00 UTC
SLOTS = (("SERVER_URL", 132), ("UPDATE_PATH", 133), ("LANGUAGE", 134),
         ("AFFILIATE_ID", 135), ("REFERRER_ID", 136), ("PROMOCODE", 137))
RT_VERSION = 16
CHUNK = 1 << 20  # files are read and packed in blocks of this size
MANIFEST_SIZE_LIMIT = 1 << 32  # sizes in update.xml are 32-bit
# Python's own margin (ZipFile.write): deflate may grow incompressible data
# a little, and an entry that turns out larger than a non-ZIP64 header can
# hold makes the write fail.
ZIP64_MARGIN = 1.05


class ReleaseError(Exception):
    pass


# ---------------------------------------------------------------- checksums

def file_crc_size(path):
    """The launcher's CRC-32 of a whole file (0xFFFFFFFF for an empty one)
    and its size, read in blocks: a release may hold files larger than
    memory."""
    value, size = 0, 0
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(CHUNK), b""):
            value = zlib.crc32(block, value)
            size += len(block)
    return (value if size else 0xFFFFFFFF), size


def manifest_crc_size(path):
    """file_crc_size for a file the manifest lists; refused at 4 GiB."""
    crc, size = file_crc_size(path)
    if size >= MANIFEST_SIZE_LIMIT:
        raise ReleaseError("%s has %u bytes: the manifest holds sizes below 4 GiB" % (path, size))
    return crc, size


def _u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def _u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def pe_resources(image):
    """{(type, name): bytes} of a PE image; type and name are ints or
    upper-case texts. The first language of each resource is taken."""
    try:
        pe = _u32(image, 0x3C)
        if image[:2] != b"MZ" or image[pe:pe + 4] != b"PE\0\0":
            raise ReleaseError("not a Windows executable")
        sections = _u16(image, pe + 6)
        optional = pe + 24
        optional_size = _u16(image, pe + 20)
        magic = _u16(image, optional)
        directories = optional + (96 if magic == 0x10B else 112)
        resource_rva = _u32(image, directories + 2 * 8)
        table = optional + optional_size
        spans = []
        for i in range(sections):
            s = table + 40 * i
            spans.append((_u32(image, s + 12), max(_u32(image, s + 8), _u32(image, s + 16)),
                          _u32(image, s + 20)))

        def offset(rva):
            for start, size, raw in spans:
                if start <= rva < start + size:
                    return raw + rva - start
            raise ReleaseError("resource outside the sections")

        if not resource_rva:
            return {}
        root = offset(resource_rva)

        def entries(directory):
            count = _u16(image, directory + 12) + _u16(image, directory + 14)
            for i in range(count):
                e = directory + 16 + 8 * i
                name, target = _u32(image, e), _u32(image, e + 4)
                if name & 0x80000000:
                    at = root + (name & 0x7FFFFFFF)
                    name = image[at + 2:at + 2 + 2 * _u16(image, at)].decode("utf-16-le").upper()
                yield name, target

        found = {}
        for type_name, types in entries(root):
            if not types & 0x80000000:
                continue
            for name, names in entries(root + (types & 0x7FFFFFFF)):
                if not names & 0x80000000:
                    continue
                for _, leaf in entries(root + (names & 0x7FFFFFFF)):
                    if leaf & 0x80000000:
                        continue
                    data = offset(_u32(image, root + leaf))
                    found[(type_name, name)] = image[data:data + _u32(image, root + leaf + 4)]
                    break
        return found
    except (struct.error, UnicodeDecodeError) as error:
        raise ReleaseError("damaged executable: %s" % error)


def executable_crc(image, resources, variant=0):
    """The launcher's checksum with its distributor slots left out (all but
    the last byte of each slot), as the launcher checks its own copy."""
    offsets = [len(image)]
    for name, number in SLOTS:
        slot = resources.get((name, number))
        if not slot:
            continue
        at = image.find((name + "_HERE:").encode("ascii"))
        if at < 0:
            continue
        offsets += [at, at + len(slot) - 1]
    value, previous, include = 0xFFFFFFFF, 0, True
    for end in sorted(offsets):
        end = min(end, len(image))
        if variant == 0:
            if end > previous:
                if include:
                    value = zlib.crc32(image[previous:end], value)
                include = not include
        else:
            if include and end > previous:
                value = zlib.crc32(image[previous:end], value)
            include = not include
        previous = max(previous, end)
    return value


def file_version(resources):
    """"a.b.c.d" of the fixed file version, or None."""
    for (type_name, _), data in sorted(resources.items(), key=repr):
        if type_name != RT_VERSION:
            continue
        at = data.find(struct.pack("<I", 0xFEEF04BD))
        if at >= 0 and at + 16 <= len(data):
            ms, ls = _u32(data, at + 8), _u32(data, at + 12)
            return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return None


# ------------------------------------------------------------- description

def manifest_path(text, what):
    """A relative path in backslash form; refuses absolute or climbing ones."""
    if not isinstance(text, str) or not text.strip():
        raise ReleaseError("%s: empty path" % what)
    parts = text.replace("/", "\\").split("\\")
    if text[:1] in "/\\" or (len(text) > 1 and text[1] == ":"):
        raise ReleaseError("%s: absolute path refused: %s" % (what, text))
    if any(p in ("..", ".") for p in parts):
        raise ReleaseError("%s: path that climbs out refused: %s" % (what, text))
    return "\\".join(p for p in parts if p)


def is_ignored(path, ignore):
    low = path.lower()
    name = low.rsplit("\\", 1)[-1]
    for entry in ignore:
        entry = entry.lower()
        if len(entry) > 2 and entry.startswith("*\\"):
            mask = entry[2:]
            if name == mask or (mask.startswith("*.") and name.endswith(mask[1:])):
                return True
        elif entry.endswith("\\"):
            if low.startswith(entry):
                return True
        elif low == entry:
            return True
    return False


def client_files(client):
    """{manifest path: full path} of every file below the client folder."""
    found = {}
    for folder, dirs, files in os.walk(client):
        dirs.sort()
        for name in files:
            full = os.path.join(folder, name)
            found[os.path.relpath(full, client).replace(os.sep, "\\")] = full
    return found


def load_description(path):
    try:
        with open(path, encoding="utf-8") as f:
            description = json.load(f)
    except (OSError, ValueError) as error:
        raise ReleaseError("cannot read the description: %s" % error)
    if not isinstance(description, dict) or not isinstance(description.get("packs"), list):
        raise ReleaseError("the description needs a list \"packs\"")
    names = set()
    for pack in description["packs"]:
        name = pack.get("file", "")
        if not isinstance(name, str) or not name.endswith(".pkg") or len(name) <= 4 or \
                any(c in name for c in "/\\:") or name in ("..", "."):
            raise ReleaseError("pack name must be a plain file name ending in .pkg: %r" % name)
        if name in names:
            raise ReleaseError("pack named twice: %s" % name)
        names.add(name)
        if pack.get("type") not in PACK_TYPES:
            raise ReleaseError("%s: unknown type %r" % (name, pack.get("type")))
        if pack.get("platform", "") not in ("", "32", "64"):
            raise ReleaseError("%s: platform must be 32 or 64" % name)
        if not isinstance(pack.get("files"), list) or not pack["files"]:
            raise ReleaseError("%s: needs a list \"files\"" % name)
        pack["files"] = [f if f == "*" else manifest_path(f, name) for f in pack["files"]]
    description["ignore"] = [manifest_path(i, "ignore") + ("\\" if i[-1:] in "/\\" else "")
                             if not i.startswith("*\\") else i
                             for i in description.get("ignore", [])]
    increment = description.get("increment", "increment.pkg")
    if not increment.endswith(".pkg") or any(c in increment for c in "/\\:") or \
            increment in names:
        raise ReleaseError("bad increment pack name: %s" % increment)
    return description


def assign_files(description, files):
    """[(pack, [manifest paths])] in description order."""
    present = {p: p for p in files if not is_ignored(p, description["ignore"])}
    lower = {p.lower(): p for p in present}
    owner, result, rest = {}, [], []
    for pack in description["packs"]:
        chosen = []
        for entry in pack["files"]:
            if entry == "*":
                rest.append(chosen)
                continue
            if entry.lower() in lower:
                matched = [lower[entry.lower()]]
            else:
                prefix = entry.lower() + "\\"
                matched = [p for p in present if p.lower().startswith(prefix)]
                if not matched:
                    raise ReleaseError("%s: no such file or folder: %s" % (pack["file"], entry))
            for path in matched:
                if owner.get(path, pack["file"]) != pack["file"]:
                    raise ReleaseError("%s named by %s and %s" % (path, owner[path], pack["file"]))
                owner[path] = pack["file"]
                if path not in chosen:
                    chosen.append(path)
        result.append((pack, chosen))
    for chosen in rest:
        chosen += [p for p in present if p not in owner]
        for p in chosen:
            owner.setdefault(p, True)
    seen = {}
    for pack, chosen in result:
        chosen.sort()
        for p in chosen:
            if seen.setdefault(p.lower(), p) != p:
                raise ReleaseError("paths differ only in letter case: %s, %s" % (seen[p.lower()], p))
    return result


# ----------------------------------------------------------------- writing

def write_zip(target, entries):
    """entries: [(name, source file)], written sorted with fixed times and
    streamed from the sources."""
    with zipfile.ZipFile(target, "w", allowZip64=True) as archive:
        for name, source in sorted(entries):
            info = zipfile.ZipInfo(name, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info._compresslevel = 9  # what writestr(compresslevel=9) sets
            info.external_attr = 0o644 << 16
            large = os.path.getsize(source) * ZIP64_MARGIN > zipfile.ZIP64_LIMIT
            with open(source, "rb") as f, archive.open(info, "w", force_zip64=large) as out:
                shutil.copyfileobj(f, out, CHUNK)


def write_rar(rar, target, entries):
    with tempfile.TemporaryDirectory() as stage:
        names = []
        for name, source in sorted(entries):
            relative = name.replace("\\", "/")
            full = os.path.join(stage, relative)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            shutil.copyfile(source, full)
            os.utime(full, (FILE_TIME, FILE_TIME))
            names.append(relative)
        if os.path.exists(target):
            os.remove(target)
        done = subprocess.run([rar, "a", "-ma4", "-m5", "-idq", "-y", "-@", "--",
                               os.path.abspath(target)] + names,
                              cwd=stage, capture_output=True, text=True)
        if done.returncode != 0:
            raise ReleaseError("rar failed: %s%s" % (done.stdout, done.stderr))


def attribute(value):
    return escape(str(value), {'"': "&quot;", "\n": "&#10;", "\r": "&#13;", "\t": "&#9;"})


def info_xml(pack):
    lines = []
    for info in pack.get("info", []):
        sel = ""
        if pack["type"] == "ext":
            sel = ' sel="%s"' % ("true" if info.get("sel", True) else "false")
        lines.append('    <INFO lang="%s"%s>' % (attribute(info.get("lang", "")), sel))
        for key in ("name", "exec", "cmdl", "help"):
            text = escape(info.get(key, "").replace("\n", "\\n"))
            lines.append("      <%s>%s</%s>" % (key.upper(), text, key.upper()))
        lines.append("    </INFO>")
    return lines


def pack_xml(pack, platform, name, packed, listed, infos=()):
    """packed: (crc, size) of the pack file."""
    head = '  <PACK type="%s"' % pack
    if platform:
        head += ' platform="%s"' % platform
    head += ' file="%s" crc="%u" size="%u">' % ((attribute(name),) + packed)
    lines = [head] + list(infos)
    for path, crc, size in listed:
        lines.append('    <FILE file="%s" crc="%u" size="%u"/>' % (attribute(path), crc, size))
    return lines + ["  </PACK>"]


def previous_files(path):
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        raise ReleaseError("cannot read the previous manifest: %s" % error)
    old = {}
    for pack in root.findall("PACK"):
        if pack.get("type") not in ("full", "int", "add", "ext"):
            continue
        for entry in pack.findall("FILE"):
            old[entry.get("file", "").lower()] = (entry.get("crc", ""), entry.get("size", ""))
    return old


def build(args):
    description = load_description(args.description)
    if not os.path.isdir(args.client):
        raise ReleaseError("no client folder: %s" % args.client)
    files = client_files(args.client)
    assigned = assign_files(description, files)
    os.makedirs(args.out, exist_ok=True)

    def write_pack(name, entries):
        """Writes the pack name from [(entry name, source file)]; its CRC and
        size."""
        target = os.path.join(args.out, name)
        if args.rar:
            write_rar(args.rar, target, entries)
        else:
            write_zip(target, entries)
        return manifest_crc_size(target)

    sums, body, candidates = {}, [], []
    for pack, chosen in assigned:
        if not chosen:
            raise ReleaseError("%s holds no file" % pack["file"])
        listed = []
        for path in chosen:
            sums[path] = manifest_crc_size(files[path])
            listed.append((path,) + sums[path])
            if pack["type"] in ("full", "int"):
                candidates.append((pack.get("platform", ""), path))
        packed = write_pack(pack["file"], [(path, files[path]) for path in chosen])
        infos = info_xml(pack) if pack["type"] in ("ext", "int") else ()
        body += pack_xml(pack["type"], pack.get("platform", ""), pack["file"], packed, listed, infos)

    if args.previous:
        old = previous_files(args.previous)
        stem = description.get("increment", "increment.pkg")[:-4]
        for platform in ("", "32", "64"):
            changed = sorted(p for plat, p in candidates if plat == platform and
                             old.get(p.lower()) != tuple("%u" % v for v in sums[p]))
            if not changed:
                continue
            name = stem + ("_" + platform if platform else "") + ".pkg"
            packed = write_pack(name, [(p, files[p]) for p in changed])
            body += pack_xml("increment", platform, name, packed,
                             [(p,) + sums[p] for p in changed])

    if description["ignore"]:
        body.append("  <IGNORE>")
        body += ['    <FILE file="%s"/>' % attribute(i) for i in description["ignore"]]
        body.append("  </IGNORE>")

    root = "<update"
    for key in ("modification", "clientVersion"):
        if key in description:
            root += ' %s="%s"' % (key, attribute(description[key]))
    if args.launcher:
        with open(args.launcher, "rb") as f:
            image = f.read()  # a launcher is small: checked whole
        resources = pe_resources(image)
        version = description.get("launcherVersion") or file_version(resources)
        if not version:
            raise ReleaseError("the launcher has no file version; give launcherVersion")
        root += ' launcherVersion="%s" launcherSize="%u" launcherCRC="%u"' % (
            attribute(version), len(image), executable_crc(image, resources))
        if description.get("launcherUrl"):
            root += ' launcherUrl="%s"' % attribute(description["launcherUrl"])
        with open(os.path.join(args.out, os.path.basename(args.launcher)), "wb") as f:
            f.write(image)
    manifest = os.path.join(args.out, "update.xml")
    with open(manifest, "wb") as f:
        f.write("\r\n".join(['<?xml version="1.0" encoding="UTF-8"?>', root + ">"] + body +
                            ["</update>", ""]).encode("utf-8"))
    write_pack("update.rxml", [("update.xml", manifest)])


def main(argv=None):
    parser = argparse.ArgumentParser(description="Builds the packs and the update manifest "
                                     "of a client release.")
    parser.add_argument("--client", required=True, help="the client folder")
    parser.add_argument("--description", required=True, help="the JSON pack description")
    parser.add_argument("--out", required=True, help="the output folder")
    parser.add_argument("--previous", help="update.xml of the previous release")
    parser.add_argument("--launcher", help="the launcher executable of the release")
    parser.add_argument("--rar", help="a rar tool that writes RAR 2.9 (-ma4)")
    args = parser.parse_args(argv)
    try:
        build(args)
    except (ReleaseError, OSError) as error:
        print("make_release: %s" % error, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
