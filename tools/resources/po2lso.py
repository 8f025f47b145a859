#!/usr/bin/env python3
"""Compiles a gettext PO file into the launcher's string table (.lso).

    po2lso.py IN.po OUT.lso

Each entry is keyed by its context, the string's number (msgctxt "0",
msgctxt "1", ...); the numbers must run from 0 without gaps or repeats. The
string is the msgstr, or the msgid when the msgstr is empty. The header
entry (no context, empty msgid) and obsolete entries ("#~") are skipped.

The .lso file (little-endian): uint32 count, uint32 0, then per string a
uint32 byte length and the UTF-8 bytes without a terminator.
"""
import os
import re
import struct
import sys

SIMPLE_ESCAPES = {
    "n": b"\n", "t": b"\t", "r": b"\r", '"': b'"', "\\": b"\\", "'": b"'",
    "?": b"?", "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v",
}
KEYWORD = re.compile(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+(".*)$')


class PoError(Exception):
    pass


def unquote(text, where):
    """The bytes of one quoted PO string with its escapes resolved."""
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise PoError("%s: expected a quoted string" % where)
    body = text[1:-1]
    out = bytearray()
    i = 0
    while i < len(body):
        ch = body[i]
        if ch == '"':
            raise PoError("%s: unescaped quote" % where)
        if ch != "\\":
            out += ch.encode("utf-8")
            i += 1
            continue
        if i + 1 >= len(body):
            raise PoError("%s: backslash at the end of a string" % where)
        esc = body[i + 1]
        if esc in SIMPLE_ESCAPES:
            out += SIMPLE_ESCAPES[esc]
            i += 2
        elif esc in "01234567":
            digits = re.match(r"[0-7]{1,3}", body[i + 1:]).group(0)
            value = int(digits, 8)
            if value > 0xFF:
                raise PoError("%s: octal escape out of range" % where)
            out.append(value)
            i += 1 + len(digits)
        elif esc == "x":
            m = re.match(r"[0-9A-Fa-f]{1,2}", body[i + 2:])
            if not m:
                raise PoError("%s: \\x without hexadecimal digits" % where)
            out.append(int(m.group(0), 16))
            i += 2 + len(m.group(0))
        else:
            raise PoError("%s: unknown escape \\%s" % (where, esc))
    return bytes(out)


def parse_po(text, path):
    """The entries as dicts of keyword -> bytes, plus "line" (where the
    entry starts)."""
    entries = []
    entry = None
    field = None
    for number, line in enumerate(text.splitlines(), 1):
        where = "%s:%d" % (path, number)
        stripped = line.strip()
        if not stripped:
            entry, field = None, None
            continue
        if stripped.startswith("#"):
            field = None  # comments, flags and obsolete ("#~") entries
            continue
        if stripped.startswith('"'):
            if entry is None or field is None:
                raise PoError("%s: string continuation outside an entry" % where)
            entry[field] += unquote(stripped, where)
            continue
        m = KEYWORD.match(stripped)
        if not m:
            raise PoError("%s: cannot read %r" % (where, stripped))
        keyword, rest = m.groups()
        starts_new = entry is None or keyword in entry or (
            keyword in ("msgctxt", "msgid") and any(k.startswith("msgstr") for k in entry))
        if starts_new:
            entry = {"line": number}
            entries.append(entry)
        entry[keyword] = unquote(rest, where)
        field = keyword
    return entries


def compile_strings(entries, path):
    """The strings in number order."""
    strings = {}
    for entry in entries:
        where = "%s:%d" % (path, entry["line"])
        if "msgid" not in entry:
            raise PoError("%s: entry without msgid" % where)
        if "msgid_plural" in entry:
            raise PoError("%s: plural forms are not used in string tables" % where)
        if "msgctxt" not in entry:
            if entry["msgid"] == b"":
                continue  # the header
            raise PoError("%s: entry without a msgctxt number" % where)
        key = entry["msgctxt"].decode("utf-8", "replace")
        if not re.fullmatch(r"0|[1-9][0-9]*", key):
            raise PoError('%s: msgctxt "%s" is not a string number' % (where, key))
        index = int(key)
        if index in strings:
            raise PoError("%s: string %d is defined twice" % (where, index))
        text = entry.get("msgstr", b"") or entry["msgid"]
        try:
            text.decode("utf-8")
        except UnicodeDecodeError:
            raise PoError("%s: string %d is not valid UTF-8" % (where, index))
        strings[index] = text
    if not strings:
        raise PoError("%s: no strings" % path)
    missing = sorted(set(range(max(strings) + 1)) - set(strings))
    if missing:
        shown = ", ".join(str(n) for n in missing[:10]) + (", ..." if len(missing) > 10 else "")
        raise PoError("%s: strings %d..%d are numbered with gaps; missing: %s"
                      % (path, 0, max(strings), shown))
    return [strings[i] for i in range(len(strings))]


def lso_bytes(strings):
    out = bytearray(struct.pack("<II", len(strings), 0))
    for s in strings:
        out += struct.pack("<I", len(s)) + s
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: po2lso.py IN.po OUT.lso")
    source, target = sys.argv[1], sys.argv[2]
    try:
        with open(source, "rb") as f:
            raw = f.read()
        try:
            text = raw.decode("utf-8-sig")
        except UnicodeDecodeError as e:
            raise PoError("%s: not UTF-8 (byte %d)" % (source, e.start))
        data = lso_bytes(compile_strings(parse_po(text, source), source))
    except (PoError, OSError) as e:
        sys.exit("po2lso.py: %s" % e)
    tmp = target + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, target)


if __name__ == "__main__":
    main()
