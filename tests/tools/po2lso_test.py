#!/usr/bin/env python3
"""tools/resources/po2lso.py: PO entries become the numbered strings of a
.lso table; broken numbering, and a translation whose printf conversions
differ from the English text, are refused with a message naming the fault."""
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


def run(po_text, english_text=None):
    """(exit code, strings or None, error text); with english_text, that is
    the English file the strings are checked against."""
    with tempfile.TemporaryDirectory() as folder:
        po = os.path.join(folder, "in.po")
        lso = os.path.join(folder, "out.lso")
        with open(po, "w", encoding="utf-8") as f:
            f.write(po_text)
        command = [sys.executable, TOOL, po, lso]
        if english_text is not None:
            command += ["--english", os.path.join(folder, "en.po")]
            with open(command[-1], "w", encoding="utf-8") as f:
                f.write(english_text)
        done = subprocess.run(command, capture_output=True, text=True)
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


    def test_conversions_like_the_english_text_are_accepted(self):
        cases = [
            ("same", "STEP %d/%d", "PASO %d/%d"),
            ("other precision and width", "%.1f KB of %.1f KB", "%5.2f KB von %.0f KB"),
            ("percent signs aside", "%.1f%% done", "%.1f %% fertig, 100%%"),
            ("signed and unsigned numbers", "%d files", "%u Dateien"),
            ("wide text spellings", "%s to %s", "%ls nach %S"),
            ("64-bit number", "%I64d bytes", "%lld Bytes"),
            ("no conversions", "Exit", "Salir"),
            ("untranslated", "Attempt #%d", ""),
        ]
        for what, english, translated in cases:
            with self.subTest(what):
                code, strings, error = run(HEADER + entry(0, '"%s"' % english, '"%s"' % translated),
                                           HEADER + entry(0, '"%s"' % english))
                self.assertEqual(0, code, error)
                self.assertEqual([translated or english], strings)

    def test_hostile_translations_are_refused(self):
        cases = [
            ("text where a number stands", "STEP %d/%d", "PASO %s/%d", "%s %d"),
            ("swapped order", "%d%s completed", "%s%d fertig", "%s %d"),
            ("too many", "Attempt #%d", "Versuch #%d von %d", "%d %d"),
            ("too few", "STEP %d/%d", "PASO %d", "has the conversions %d where"),
            ("none left", "Attempt #%d", "Versuch", "has the conversions none where"),
            ("writes memory", "Attempt #%d", "Versuch #%n", "%n"),
            ("huge width", "Attempt #%d", "Versuch #%999999d", "%999999d"),
            ("lone percent", "Exit", "100% sicher", "% s"),
            ("truncated", "%.1f KB", "%.1f KB %.", "%."),
            ("unknown conversion", "Attempt #%d", "Versuch #%q", "%q"),
            ("number as a fraction", "%.1f KB", "%d KB", "%d"),
        ]
        # The header and string 0 take eight lines; string 1's msgstr is
        # the third line of its entry.
        where = "in.po:11: string 1 has"
        for what, english, translated, message in cases:
            with self.subTest(what):
                po = HEADER + entry(0, '""') + entry(1, '"%s"' % english, '"%s"' % translated)
                code, _, error = run(po, HEADER + entry(0, '""') + entry(1, '"%s"' % english))
                self.assertNotEqual(0, code)
                self.assertIn(where, error)
                self.assertIn(message, error)

    def test_a_table_of_another_size_is_refused(self):
        code, _, error = run(HEADER + entry(0, '""') + entry(1, '"a"'), HEADER + entry(0, '""'))
        self.assertNotEqual(0, code)
        self.assertIn("2 strings where", error)


if __name__ == "__main__":
    unittest.main()
