#!/usr/bin/env python3
"""Writes a RAR archive in the 2.9 format (the headers of RAR 1.5 to 4.x)
with every file stored uncompressed, as the launcher's embedded archive.

    make_rar.py OUT.rar [--tree PREFIX FOLDER]... [--file NAME SOURCE]...

--tree adds every file and folder below FOLDER under the archive folder
PREFIX ("." for the archive root); --file adds one file under NAME. Names may
use "/" or "\\"; the archive holds them with backslashes. Every folder on
the way to a file gets its own folder entry. Entries are written sorted by
their path segments, so a folder comes right before its contents.

The output depends only on the names and the bytes: every entry carries the
same fixed time and the attributes of a plain file or folder, and the host
system is always Windows. Names outside ASCII are stored with the Unicode
name flag: an OEM (code page 437) spelling, a zero byte and the encoded
UTF-16 name that UnRAR decodes (EncodeFileName::Decode in encname.cpp).
"""
import argparse
import os
import struct
import sys
import zlib

MARKER = b"Rar!\x1a\x07\x00"

HEAD_MAIN = 0x73
HEAD_FILE = 0x74
HEAD_ENDARC = 0x7B

SKIP_IF_UNKNOWN = 0x4000
LONG_BLOCK = 0x8000
LHD_DIRECTORY = 0x00E0  # the "dictionary size" bits all set
LHD_UNICODE = 0x0200

HOST_WIN32 = 2
UNP_VER_STORED = 20  # version needed to extract: 2.0, enough for stored data
METHOD_STORED = 0x30
ATTR_DIRECTORY = 0x10
ATTR_ARCHIVE = 0x20

MAX_SIZE = 0xFFFFFFFF  # larger files need 64-bit sizes, which are not written
MAX_HEADER = 0xFFFF


def dos_time(year, month, day, hour, minute, second):
    return ((year - 1980) << 25 | month << 21 | day << 16 |
            hour << 11 | minute << 5 | second // 2)


# Every entry's modification time, so that each build writes the same bytes.
FIXED_TIME = dos_time(2024, 1, 1, 12, 0, 0)


class ArchiveError(Exception):
    pass


def block(head_type, flags, body):
    """One header block: CRC (low 16 bits of the CRC-32 of the rest), type,
    flags, size, then the type's fields."""
    size = 7 + len(body)
    if size > MAX_HEADER:
        raise ArchiveError("header too large")
    rest = struct.pack("<BHH", head_type, flags, size) + body
    return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest


def oem_spelling(name):
    # Readers that ignore the Unicode name show this one; characters that
    # code page 437 lacks become "_".
    out = bytearray()
    for ch in name:
        try:
            out += ch.encode("cp437")
        except UnicodeEncodeError:
            out += b"_"
    return bytes(out)


def encode_unicode_name(name):
    """The encoded name that follows the OEM spelling and its zero byte: a
    high byte (unused here), then groups of up to four characters, each group
    led by a flag byte with two bits per character from the top: 0 = one
    byte (the character is below 0x100), 2 = two bytes, low byte first."""
    if any(ord(ch) >= 0x10000 for ch in name):
        raise ArchiveError("character outside the Basic Multilingual Plane in %r" % name)
    units = [ord(ch) for ch in name]
    out = bytearray([0])
    for start in range(0, len(units), 4):
        flags = 0
        data = bytearray()
        for k, unit in enumerate(units[start:start + 4]):
            if unit < 0x100:
                data.append(unit)
            else:
                flags |= 2 << (6 - 2 * k)
                data += struct.pack("<H", unit)
        out.append(flags)
        out += data
    return bytes(out)


def name_field(name):
    """(bytes of the name field, whether the Unicode flag is needed)."""
    if all(ord(ch) < 0x80 for ch in name):
        return name.encode("ascii"), False
    return oem_spelling(name) + b"\0" + encode_unicode_name(name), True


def file_header(name, data):
    """The header of a file (data is bytes) or of a folder (data is None)."""
    field, unicode_name = name_field(name)
    flags = LONG_BLOCK | (LHD_UNICODE if unicode_name else 0)
    if data is None:
        flags |= LHD_DIRECTORY
        size, crc, attr = 0, 0, ATTR_DIRECTORY
    else:
        if len(data) > MAX_SIZE:
            raise ArchiveError("file too large: %s" % name)
        size, crc, attr = len(data), zlib.crc32(data), ATTR_ARCHIVE
    body = struct.pack("<IIBIIBBHI", size, size, HOST_WIN32, crc, FIXED_TIME,
                       UNP_VER_STORED, METHOD_STORED, len(field), attr)
    return block(HEAD_FILE, flags, body + field)


def write_archive(entries):
    """entries: {segments tuple: bytes, or None for a folder}; returns the
    archive's bytes."""
    out = bytearray(MARKER)
    out += block(HEAD_MAIN, 0, struct.pack("<HI", 0, 0))
    for segments in sorted(entries):
        data = entries[segments]
        out += file_header("\\".join(segments), data)
        if data is not None:
            out += data
    out += block(HEAD_ENDARC, SKIP_IF_UNKNOWN, b"")
    return bytes(out)


def utf8(name):
    # Names from the command line and the file system, read as UTF-8
    # whatever the locale says.
    try:
        return os.fsencode(name).decode("utf-8")
    except UnicodeDecodeError:
        raise ArchiveError("name is not UTF-8: %r" % name)


def split_name(name):
    """Path segments of an archive name; "" and "." name the root."""
    segments = tuple(s for s in utf8(name).replace("/", "\\").split("\\") if s not in ("", "."))
    if ".." in segments:
        raise ArchiveError("relative segment in %r" % name)
    return segments


class Layout:
    """The archive's entries by path segments, with their folders."""

    def __init__(self):
        self.entries = {}

    def add_folder(self, segments):
        for end in range(1, len(segments) + 1):
            path = segments[:end]
            if self.entries.get(path, None) is not None:
                raise ArchiveError("%s is both a file and a folder" % "\\".join(path))
            self.entries[path] = None

    def add_file(self, segments, source):
        if not segments:
            raise ArchiveError("empty name for %s" % source)
        if segments in self.entries:
            raise ArchiveError("%s is added twice" % "\\".join(segments))
        self.add_folder(segments[:-1])
        with open(source, "rb") as f:
            self.entries[segments] = f.read()

    def add_tree(self, prefix, folder):
        if not os.path.isdir(folder):
            raise ArchiveError("not a folder: %s" % folder)
        self.add_folder(prefix)
        for top, dirs, files in os.walk(folder):
            here = prefix + split_name(os.path.relpath(top, folder).replace(os.sep, "/"))
            for d in dirs:
                self.add_folder(here + (utf8(d),))
            for f in files:
                self.add_file(here + (utf8(f),), os.path.join(top, f))


def main():
    parser = argparse.ArgumentParser(description="Writes a stored RAR 2.9 archive.")
    parser.add_argument("out")
    parser.add_argument("--tree", nargs=2, action="append", default=[],
                        metavar=("PREFIX", "FOLDER"))
    parser.add_argument("--file", nargs=2, action="append", default=[],
                        metavar=("NAME", "SOURCE"))
    args = parser.parse_args()
    layout = Layout()
    try:
        for prefix, folder in args.tree:
            layout.add_tree(split_name(prefix), folder)
        for name, source in args.file:
            layout.add_file(split_name(name), source)
        archive = write_archive(layout.entries)
    except (ArchiveError, OSError) as e:
        sys.exit("make_rar.py: %s" % e)
    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(archive)
    os.replace(tmp, args.out)


if __name__ == "__main__":
    main()
