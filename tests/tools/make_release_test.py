#!/usr/bin/env python3
"""tools/release/make_release.py: a release built from a client folder lists
every file with its CRC, size and pack, the packs hold exactly those files,
the increment holds exactly the changed ones, unsafe descriptions are
refused."""
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import tracemalloc
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                    "..", "..", "tools", "release", "make_release.py")

CLIENT = {
    "client.exe": b"MZ client",
    "bin/game.dll": b"dll" * 1000,
    "bin/empty.dat": b"",
    "data/Käse.txt": "non-ASCII name".encode("utf-8"),
    "editor/edit.exe": b"MZ editor",
    "logs/old.log": b"left out",
    "data/trace.log": b"left out too",
}

DESCRIPTION = {
    "modification": "r1",
    "clientVersion": "1.2.3",
    "packs": [
        {"file": "editor.pkg", "type": "ext", "files": ["editor"],
         "info": [{"lang": "en", "sel": False, "name": "Editor", "exec": "editor\\edit.exe",
                   "help": "one\ntwo"}]},
        {"file": "client.pkg", "type": "full", "files": ["*"]},
    ],
    "ignore": ["logs/", "*\\*.log"],
}


def write_tree(folder, files):
    for name, data in files.items():
        path = os.path.join(folder, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def crc(data):
    return zlib.crc32(data) if data else 0xFFFFFFFF


class MakeReleaseTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def release(self, files, description, out, *extra):
        client = os.path.join(self.root, out + "-client")
        write_tree(client, files)
        path = os.path.join(self.root, out + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(description, f)
        target = os.path.join(self.root, out)
        done = subprocess.run([sys.executable, TOOL, "--client", client, "--description", path,
                               "--out", target] + list(extra), capture_output=True, text=True)
        return done, target

    def build(self, files, description, out, *extra):
        done, target = self.release(files, description, out, *extra)
        self.assertEqual(done.returncode, 0, done.stderr)
        return target

    def manifest(self, target):
        with open(os.path.join(target, "update.xml"), "rb") as f:
            return ElementTree.fromstring(f.read())

    def pack_files(self, target, name):
        with zipfile.ZipFile(os.path.join(target, name)) as archive:
            self.assertIsNone(archive.testzip())
            return {n: archive.read(n) for n in archive.namelist()}

    def test_release_lists_and_packs_every_file(self):
        target = self.build(CLIENT, DESCRIPTION, "out")
        root = self.manifest(target)
        self.assertEqual((root.get("modification"), root.get("clientVersion")), ("r1", "1.2.3"))
        expected = {n.replace("/", "\\"): d for n, d in CLIENT.items() if not n.endswith(".log")}
        listed = {}
        for pack in root.findall("PACK"):
            name = pack.get("file")
            with open(os.path.join(target, name), "rb") as f:
                packed = f.read()
            self.assertEqual((int(pack.get("crc")), int(pack.get("size"))),
                             (zlib.crc32(packed), len(packed)))
            inside = self.pack_files(target, name)
            entries = pack.findall("FILE")
            self.assertEqual(set(inside), {e.get("file") for e in entries})
            for entry in entries:
                path = entry.get("file")
                self.assertEqual(inside[path], expected[path])
                self.assertEqual((int(entry.get("crc")), int(entry.get("size"))),
                                 (crc(expected[path]), len(expected[path])))
                listed[path] = name
        self.assertEqual(listed, {p: "editor.pkg" if p.startswith("editor") else "client.pkg"
                                  for p in expected})
        info = root.find("PACK[@file='editor.pkg']/INFO")
        self.assertEqual((info.get("lang"), info.get("sel"), info.findtext("HELP")),
                         ("en", "false", "one\\ntwo"))
        self.assertEqual([e.get("file") for e in root.find("IGNORE")], ["logs\\", "*\\*.log"])
        with open(os.path.join(target, "update.xml"), "rb") as f:
            text = f.read()
        with zipfile.ZipFile(os.path.join(target, "update.rxml")) as archive:
            self.assertEqual(archive.namelist(), ["update.xml"])
            self.assertEqual(archive.read("update.xml"), text)
        again = self.build(CLIENT, DESCRIPTION, "again")
        for name in ("update.xml", "update.rxml", "client.pkg", "editor.pkg"):
            with open(os.path.join(target, name), "rb") as a, \
                    open(os.path.join(again, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_increment_holds_exactly_the_changed_files(self):
        first = self.build(CLIENT, DESCRIPTION, "first")
        changed = dict(CLIENT)
        changed["bin/game.dll"] = b"new dll"
        changed["data/new.txt"] = b"added"
        changed["editor/edit.exe"] = b"MZ editor 2"  # ext packs stay out of increments
        description = dict(DESCRIPTION, increment="patch.pkg")
        second = self.build(changed, description, "second",
                            "--previous", os.path.join(first, "update.xml"))
        increment = self.manifest(second).find("PACK[@type='increment']")
        self.assertEqual(increment.get("file"), "patch.pkg")
        inside = self.pack_files(second, "patch.pkg")
        self.assertEqual(inside, {"bin\\game.dll": b"new dll", "data\\new.txt": b"added"})
        self.assertEqual(sorted(e.get("file") for e in increment.findall("FILE")), sorted(inside))

    def test_unsafe_or_broken_descriptions_are_refused(self):
        cases = [
            ("climbs out", {"file": "a.pkg", "type": "full", "files": ["../secret"]}),
            ("climbs out inside", {"file": "a.pkg", "type": "full", "files": ["bin\\..\\..\\x"]}),
            ("absolute", {"file": "a.pkg", "type": "full", "files": ["/etc/passwd"]}),
            ("drive", {"file": "a.pkg", "type": "full", "files": ["C:\\x"]}),
            ("pack name with a folder", {"file": "../a.pkg", "type": "full", "files": ["bin"]}),
            ("pack name not .pkg", {"file": "a.zip", "type": "full", "files": ["bin"]}),
            ("unknown type", {"file": "a.pkg", "type": "Full", "files": ["bin"]}),
            ("missing file", {"file": "a.pkg", "type": "full", "files": ["nothing"]}),
        ]
        for label, pack in cases:
            with self.subTest(label):
                done, target = self.release(CLIENT, {"packs": [pack]}, "bad")
                self.assertEqual(done.returncode, 2)
                self.assertIn("make_release:", done.stderr)
                self.assertFalse(os.path.exists(os.path.join(target, "update.xml")))
        twice = {"packs": [{"file": "a.pkg", "type": "full", "files": ["bin"]},
                           {"file": "b.pkg", "type": "full", "files": ["bin/game.dll"]}]}
        done, _ = self.release(CLIENT, twice, "twice")
        self.assertEqual(done.returncode, 2)
        self.assertIn("named by", done.stderr)

    def test_large_files_are_streamed(self):
        # A release may hold files larger than memory: the builder reads and
        # packs them in blocks, in its own process as a distributor runs it.
        client = os.path.join(self.root, "large-client")
        os.makedirs(client)
        block = bytes(range(256)) * 4096
        with open(os.path.join(client, "big.dat"), "wb") as f:
            for _ in range(32):
                f.write(block)  # 32 MiB
        description = os.path.join(self.root, "large.json")
        with open(description, "w", encoding="utf-8") as f:
            json.dump({"packs": [{"file": "big.pkg", "type": "full", "files": ["*"]}]}, f)
        module_spec = importlib.util.spec_from_file_location("make_release", TOOL)
        tool = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(tool)
        out = os.path.join(self.root, "large")
        tracemalloc.start()
        try:
            code = tool.main(["--client", client, "--description", description, "--out", out])
            peak = tracemalloc.get_traced_memory()[1]
        finally:
            tracemalloc.stop()
        self.assertEqual(code, 0)
        self.assertLess(peak, 8 << 20)
        entry = self.manifest(out).find("PACK/FILE")
        self.assertEqual((int(entry.get("crc")), int(entry.get("size"))),
                         (zlib.crc32(block * 32), 32 << 20))


if __name__ == "__main__":
    unittest.main()
