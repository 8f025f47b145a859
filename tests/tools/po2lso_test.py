#!/usr/bin/env python3
"""tools/resources/po2lso.py: PO entries become the numbered strings of a
.lso table; broken numbering is refused with a message naming the fault."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                    "..", "..", "tools", "resources", "po2lso.py")

HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'


def entry(number, msgid, msgstr='""'):
    return 'msgctxt "%s"\nmsgid %s\nmsgstr %s\n\n' % (number, msgid, msgstr)


def run(po_text):
    """(exit code, strings or None, error text)."""
    with tempfile.TemporaryDirectory() as folder:
        po = os.path.join(folder, "in.po")
        lso = os.path.join(folder, "out.lso")
        with open(po, "w", encoding="utf-8") as f:
            f.write(po_text)
        done = subprocess.run([sys.executable, TOOL, po, lso], capture_output=True, text=True)
        if done.returncode != 0:
            return done.returncode, None, done.stderr
        with open(lso, "rb") as f:
            data = f.read()
    count, reserved = struct.unpack_from("<II", data)
    strings, at = [], 8
    for _ in range(count):
        (length,) = struct.unpack_from("<I", data, at)
        strings.append(data[at + 4:at + 4 + length].decode("utf-8"))
        at += 4 + length
    assert reserved == 0 and at == len(data)
    return 0, strings, ""


class Po2Lso(unittest.TestCase):
    def test_texts(self):
        cases = [
            ("msgstr wins", entry(0, '"Exit"', '"Salir"'), "Salir"),
            ("empty msgstr gives msgid", entry(0, '"Exit"'), "Exit"),
            ("both empty", entry(0, '""'), ""),
            ("escapes", entry(0, r'"a\nb\tc\"d\\e"'), 'a\nb\tc"d\\e'),
            ("octal and hex bytes", entry(0, r'"\303\274\xc3\xa4"'), "üä"),
            ("continued lines", entry(0, '""\n"STEP "\n"%d/%d"'), "STEP %d/%d"),
            ("continued msgstr", entry(0, '"x"', '"Gr"\n"üße"'), "Grüße"),
        ]
        for what, body, text in cases:
            with self.subTest(what):
                code, strings, error = run(HEADER + body)
                self.assertEqual(0, code, error)
                self.assertEqual([text], strings)

    def test_order_comments_and_obsolete_entries(self):
        po = (HEADER + "# translator comment\n#, c-format\n" + entry(1, '"one"') +
              entry(0, '""') + '#~ msgctxt "2"\n#~ msgid "old"\n#~ msgstr ""\n')
        self.assertEqual((0, ["", "one"], ""), run(po))

    def test_refused(self):
        cases = [
            ("gap", entry(0, '"a"') + entry(2, '"c"'), "missing: 1"),
            ("repeat", entry(0, '"a"') + entry(0, '"b"'), "string 0 is defined twice"),
            ("not a number", entry("x", '"a"'), "not a string number"),
            ("leading zero", entry("01", '"a"'), "not a string number"),
            ("no number", 'msgid "a"\nmsgstr ""\n', "without a msgctxt"),
            ("no strings", HEADER, "no strings"),
            ("bad escape", entry(0, r'"\q"'), "unknown escape"),
            ("not UTF-8 bytes", entry(0, r'"\xff"'), "not valid UTF-8"),
        ]
        for what, body, message in cases:
            with self.subTest(what):
                code, strings, error = run(HEADER + body)
                self.assertNotEqual(0, code)
                self.assertIn(message, error)


if __name__ == "__main__":
    unittest.main()
