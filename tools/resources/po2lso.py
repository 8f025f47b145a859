#!/usr/bin/env python3
"""Compiles a gettext PO file into the launcher's string table (.lso).

    po2lso.py IN.po OUT.lso [--english EN.po]

Each entry is keyed by its context, the string's number (msgctxt "0",
msgctxt "1", ...); the numbers must run from 0 without gaps or repeats. The
string is the msgstr, or the msgid when the msgstr is empty. The header
entry (no context, empty msgid) and obsolete entries ("#~") are skipped.

The .lso file (little-endian): uint32 count, uint32 0, then per string a
uint32 byte length and the UTF-8 bytes without a terminator.
"""
import argparse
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
    entry starts) and "lines" (keyword -> where it starts)."""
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
        entry.setdefault("lines", {})[keyword] = number
        field = keyword
    return entries


class PoString:
    """One string of the table and the line its text stands on."""

    def __init__(self, text, line):
        self.text = text
        self.line = line


def compile_strings(entries, path):
    """The strings (PoString) in number order."""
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
        line = entry["lines"]["msgstr" if entry.get("msgstr") else "msgid"]
        strings[index] = PoString(text, line)
    if not strings:
        raise PoError("%s: no strings" % path)
    missing = sorted(set(range(max(strings) + 1)) - set(strings))
    if missing:
        shown = ", ".join(str(n) for n in missing[:10]) + (", ..." if len(missing) > 10 else "")
        raise PoError("%s: strings %d..%d are numbered with gaps; missing: %s"
                      % (path, 0, max(strings), shown))
    return [strings[i] for i in range(len(strings))]


# A printf conversion as the launcher reads it: flags, width, precision,
# length and the conversion character (missing at the end of a text).
CONVERSION = re.compile(rb"%([-+ #0]*)([0-9]*)(?:\.([0-9]*))?(I64|I32|ll|l|h|L|z)?([A-Za-z%]?)")
# The kinds of argument the launcher formats, by conversion character, with
# the length modifiers each allows.
KINDS = {
    **{c: ("number", ("", "h", "l", "ll", "I64", "I32", "z")) for c in "diuxX"},
    **{c: ("fraction", ("", "l", "L")) for c in "fFeEgG"},
    "s": ("text", ("", "l", "h")),
    "S": ("text", ("",)),
}
# Larger widths and precisions are not formatted.
MAX_WIDTH = 99


def conversion_kind(match):
    """The argument kind of one conversion; for one the launcher does not
    format (%n, a huge width, a lone %), its own text."""
    _, width, precision, length, char = (g.decode("ascii") if g is not None else None
                                          for g in match.groups())
    kind = KINDS.get(char)
    in_range = int(width or 0) <= MAX_WIDTH and int(precision or 0) <= MAX_WIDTH
    if kind and (length or "") in kind[1] and in_range:
        return kind[0]
    return match.group(0).decode("utf-8", "replace")


def conversions(text):
    """(kind, text) of each conversion of text, "%%" left out."""
    return [(conversion_kind(m), m.group(0).decode("utf-8", "replace"))
            for m in CONVERSION.finditer(text) if m.group(0) != b"%%"]


def shown(found):
    return " ".join(text for _, text in found) or "none"


def check_against_english(strings, path, english, english_path):
    """Refuses a string whose conversions differ in kind or order from the
    English string of its number, and a table of another size."""
    if len(strings) != len(english):
        raise PoError("%s: %d strings where %s has %d"
                      % (path, len(strings), english_path, len(english)))
    for number, (ours, theirs) in enumerate(zip(strings, english)):
        found, wanted = conversions(ours.text), conversions(theirs.text)
        if [k for k, _ in found] != [k for k, _ in wanted]:
            raise PoError("%s:%d: string %d has the conversions %s where the English text "
                          "(%s:%d) has %s" % (path, ours.line, number, shown(found),
                                               english_path, theirs.line, shown(wanted)))


def read_strings(path):
    """The strings of the PO file at path."""
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8-sig")
    except UnicodeDecodeError as e:
        raise PoError("%s: not UTF-8 (byte %d)" % (path, e.start))
    return compile_strings(parse_po(text, path), path)


def lso_bytes(strings):
    out = bytearray(struct.pack("<II", len(strings), 0))
    for s in strings:
        out += struct.pack("<I", len(s.text)) + s.text
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description="Compiles a PO file into a .lso string table.")
    parser.add_argument("source", metavar="IN.po")
    parser.add_argument("target", metavar="OUT.lso")
    parser.add_argument("--english", metavar="EN.po",
                        help="the English strings whose conversions every string must keep")
    args = parser.parse_args()
    try:
        strings = read_strings(args.source)
        if args.english:
            check_against_english(strings, args.source, read_strings(args.english), args.english)
        data = lso_bytes(strings)
    except (PoError, OSError) as e:
        sys.exit("po2lso.py: %s" % e)
    tmp = args.target + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.target)


if __name__ == "__main__":
    main()
