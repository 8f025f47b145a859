#!/usr/bin/env python3
"""tests/support/http_server.py answered natively: the pattern, ranges,
redirects, multipart parsing, broken connections, the request log, HTTPS
with the certificates of make_test_certs.py, and the end of its lease; the
seeded chaos of distributor_server.py."""
import gzip
import http.client
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no caches in the source tree
import http_server  # noqa: E402

PATTERN = http_server.pattern


class Server:
    """http_server.py on a lease, in its own folder."""

    def __init__(self, folder, *arguments, script="http_server.py"):
        self.folder = folder
        self.port_file = os.path.join(folder, "port")
        self.log = os.path.join(folder, "requests.log")
        with open(os.path.join(folder, "server.err"), "wb") as errors:
            self.process = subprocess.Popen(
                [sys.executable, "-B", os.path.join(HERE, script), "--port-file",
                 self.port_file, "--lease", "--log", self.log] + list(arguments),
                stderr=errors)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.port_file):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("the server did not start")
            time.sleep(0.02)
        with open(self.port_file) as f:
            self.port, control = map(int, f.read().split())
        self.lease = socket.create_connection(("127.0.0.1", control))

    def stop(self):
        """Lets go of the lease; True when the server then ended cleanly."""
        self.lease.shutdown(socket.SHUT_WR)
        self.lease.settimeout(10)
        closed = self.lease.recv(1) == b""
        self.lease.close()
        return closed and self.process.wait(10) == 0 and not os.path.exists(self.port_file)

    def log_lines(self):
        with open(self.log, encoding="latin-1") as f:
            return f.read().splitlines()


def raw_get(port, path, headers="", limit=5):
    """(head, body bytes, how it ended) of one GET on its own connection;
    headers: further header lines, each ending in CR LF."""
    with socket.create_connection(("127.0.0.1", port), timeout=limit) as s:
        s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n%s\r\n" % (path, headers)).encode())
        data, ending = b"", "eof"
        while True:
            try:
                chunk = s.recv(65536)
            except ConnectionResetError:
                ending = "reset"
                break
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    return head.decode("latin-1"), body, ending


class TestServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.server = Server(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.folder.cleanup()

    def request(self, method, path, headers=None, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            answer = connection.getresponse()
            return answer, answer.read()
        finally:
            connection.close()

    def test_pattern_is_the_documented_formula(self):
        self.assertEqual(bytes((i * 31 + i // 251) & 0xFF for i in range(70000)),
                         PATTERN(0, 70000))
        self.assertEqual(PATTERN(0, 200000)[123456:130000], PATTERN(123456, 6544))

    def test_byte_ranges(self):
        size = 100000
        cases = [
            # Range header, status, Content-Range, first and last byte
            (None, 200, None, 0, size - 1),
            ("bytes=100-199", 206, "bytes 100-199/100000", 100, 199),
            ("bytes=99990-", 206, "bytes 99990-99999/100000", 99990, size - 1),
            ("bytes=-10", 206, "bytes 99990-99999/100000", 99990, size - 1),
            ("bytes=-200000", 206, "bytes 0-99999/100000", 0, size - 1),
            ("bytes=99999-200000", 206, "bytes 99999-99999/100000", 99999, 99999),
            ("bytes=100000-", 416, "bytes */100000", None, None),
            ("bytes=-0", 416, "bytes */100000", None, None),
            ("bytes=0-1,5-6", 200, None, 0, size - 1),
            ("bytes=9-1", 200, None, 0, size - 1),
            ("lines=1-2", 200, None, 0, size - 1),
            ("bytes=x-5", 200, None, 0, size - 1),
        ]
        for header, status, content_range, first, last in cases:
            with self.subTest(header):
                answer, body = self.request("GET", "/bytes/%d" % size,
                                            {"Range": header} if header else {})
                self.assertEqual(status, answer.status)
                self.assertEqual(content_range, answer.getheader("Content-Range"))
                if first is not None:
                    self.assertEqual(PATTERN(first, last - first + 1), body)
                    self.assertEqual("bytes", answer.getheader("Accept-Ranges"))

    def test_head_has_the_headers_of_get(self):
        answer, body = self.request("HEAD", "/bytes/5000", {"Range": "bytes=10-"})
        self.assertEqual((206, b""), (answer.status, body))
        self.assertEqual("4990", answer.getheader("Content-Length"))

    def test_gzip_only_when_accepted(self):
        answer, body = self.request("GET", "/gzip/30000", {"Accept-Encoding": "deflate, gzip"})
        self.assertEqual("gzip", answer.getheader("Content-Encoding"))
        self.assertEqual(PATTERN(0, 30000), gzip.decompress(body))
        answer, body = self.request("GET", "/gzip/30000")
        self.assertIsNone(answer.getheader("Content-Encoding"))
        self.assertEqual(PATTERN(0, 30000), body)

    def test_redirects_and_status(self):
        base = "http://127.0.0.1:%d" % self.server.port
        cases = [
            ("/redirect?to=http://127.0.0.1:1/x&code=307", 307, "http://127.0.0.1:1/x"),
            ("/redirect?to=/bytes/1", 302, "/bytes/1"),
            ("/chain/2?n=10", 302, base + "/chain/1?n=10"),
            ("/chain/1?n=10&code=301", 301, base + "/chain/0?n=10&code=301"),
            ("/redirect?to=/x&code=200", 400, None),
            ("/status/503", 503, None),
            ("/nothing/here", 404, None),
        ]
        for path, status, location in cases:
            with self.subTest(path):
                answer, _ = self.request("GET", path)
                self.assertEqual(status, answer.status)
                self.assertEqual(location, answer.getheader("Location"))
        answer, body = self.request("GET", "/chain/0?n=10")
        self.assertEqual((200, PATTERN(0, 10)), (answer.status, body))
        _, body = self.request("GET", "/status/503")
        self.assertEqual(b"status 503 body", body)
        answer, _ = self.request("POST", "/bytes/1", body=b"x")
        self.assertEqual(405, answer.status)

    def echo(self, content_type, body):
        answer, text = self.request("POST", "/echo", {"Content-Type": content_type}, body)
        self.assertEqual(200, answer.status)
        return text.decode("utf-8").splitlines()

    def test_echo_describes_the_body(self):
        lines = self.echo("application/octet-stream", b"\x00\x01binary")
        self.assertIn("length: 8", lines)
        self.assertIn("crc32: %08x" % zlib.crc32(b"\x00\x01binary"), lines)
        self.assertFalse([line for line in lines if line.startswith("text:")])
        self.assertIn("text: a\\r\\nb\\\\", self.echo("text/plain", b"a\r\nb\\"))

    def test_multipart_parts(self):
        binary = b"\r\n--bound but not a boundary\r\n\xff\x00"
        cases = [
            ("boundary=B", b"--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nhello\r\n"
             b"--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x y.bin\"\r\n"
             b"Content-Type: application/octet-stream\r\n\r\n" + binary + b"\r\n--B--\r\n\r\n",
             ["parts: 2", "part 1 name: a", "part 1 length: 5", "part 1 text: hello",
              "part 2 name: f", "part 2 filename: x y.bin",
              "part 2 content-type: application/octet-stream",
              "part 2 length: %d" % len(binary), "part 2 crc32: %08x" % zlib.crc32(binary)]),
            ('boundary="q; r"', b"preamble\r\n--q; r\r\n"
             b"Content-Disposition: form-data; name=\"say \\\"hi\\\"\"\r\n\r\n\r\n--q; r--",
             ["parts: 1", 'part 1 name: say "hi"', "part 1 length: 0"]),
            ("boundary=B", b"--B\r\n\r\nno headers\r\n--B--",
             ["parts: 1", "part 1 name: ", "part 1 text: no headers"]),
            ("boundary=B", b"--B\r\nContent-Disposition: form-data; name=a\r\n\r\nopen end",
             ["multipart-error: part 1 is not closed"]),
            ("boundary=B", b"no boundary at all", ["multipart-error: no boundary line"]),
        ]
        for parameters, body, expected in cases:
            with self.subTest(body[:30]):
                lines = self.echo("multipart/form-data; " + parameters, body)
                for line in expected:
                    self.assertIn(line, lines)

    def test_drop_resets_after_its_bytes(self):
        head, body, ending = raw_get(self.server.port, "/drop/100000/200000")
        self.assertIn("Content-Length: 200000", head)
        self.assertEqual(PATTERN(0, 100000), body)
        self.assertEqual("reset", ending)

    def test_length_lie_closes_after_its_bytes(self):
        head, body, ending = raw_get(self.server.port, "/length-lie/1000/5000")
        self.assertIn("Content-Length: 5000", head)
        self.assertEqual((PATTERN(0, 1000), "eof"), (body, ending))

    def test_stall_keeps_the_connection_silent(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=5) as s:
            s.sendall(b"GET /stall/300 HTTP/1.1\r\nHost: x\r\n\r\n")
            data = b""
            while not data.endswith(PATTERN(0, 300)):
                data += s.recv(4096)
            self.assertIn(b"Content-Length: 301", data)
            s.settimeout(0.3)
            with self.assertRaises(socket.timeout):
                s.recv(1)

    def test_slow_sends_everything(self):
        answer, body = self.request("GET", "/slow/3000/10?chunk=1000")
        self.assertEqual((200, PATTERN(0, 3000)), (answer.status, body))
        answer, body = self.request("GET", "/slow/3000/10?chunk=1000&status=500")
        self.assertEqual((500, PATTERN(0, 3000)), (answer.status, body))

    def test_request_log_has_method_target_length_and_range(self):
        self.request("GET", "/bytes/10?x=1", {"Range": "bytes=1-2"})
        self.request("POST", "/echo", body=b"12345")
        self.assertEqual(["GET /bytes/10?x=1 length=- range=bytes=1-2",
                          "POST /echo length=5 range=-"], self.server.log_lines()[-2:])


class TestHttps(unittest.TestCase):
    def test_certificates_name_their_hosts(self):
        with tempfile.TemporaryDirectory() as folder:
            certificates = os.path.join(folder, "certificates")
            done = os.path.join(folder, "done")
            subprocess.run([sys.executable, "-B", os.path.join(HERE, "make_test_certs.py"),
                            certificates, "--done-file", done], check=True)
            with open(done) as f:
                self.assertEqual("ok\n", f.read())
            self.assertTrue(os.path.getsize(os.path.join(certificates, "ca.der")) > 0)
            trust = ssl.create_default_context(cafile=os.path.join(certificates, "ca.pem"))
            for stem, host, accepted in [("server", "127.0.0.1", True),
                                         ("server", "localhost", True),
                                         ("wrong", "127.0.0.1", False)]:
                with self.subTest(stem + " " + host):
                    os.makedirs(os.path.join(folder, stem), exist_ok=True)
                    server = Server(os.path.join(folder, stem),
                                    "--cert", os.path.join(certificates, stem + ".pem"),
                                    "--key", os.path.join(certificates, stem + ".key"))
                    try:
                        connection = http.client.HTTPSConnection(
                            host, server.port, timeout=10, context=trust)
                        if accepted:
                            connection.request("GET", "/bytes/10")
                            self.assertEqual(PATTERN(0, 10), connection.getresponse().read())
                        else:
                            with self.assertRaises(ssl.SSLCertVerificationError):
                                connection.request("GET", "/bytes/10")
                        connection.close()
                    finally:
                        self.assertTrue(server.stop())


class TestPort(unittest.TestCase):
    def test_a_stopped_server_comes_back_on_its_port(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            server = Server(first)
            port = server.port
            self.assertTrue(server.stop())
            again = Server(second, "--port", str(port))
            try:
                self.assertEqual(port, again.port)
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
                connection.request("GET", "/bytes/3")
                self.assertEqual(200, connection.getresponse().status)
                connection.close()
            finally:
                self.assertTrue(again.stop())


def chaos_get(port, path):
    """(status, body, ending) of one GET of the bytes from 100 on."""
    head, body, ending = raw_get(port, path, "Range: bytes=100-\r\nConnection: close\r\n", 10)
    return int(head.split(" ")[1]), body, ending


class TestChaos(unittest.TestCase):
    """FOLDER/.chaos of distributor_server.py."""

    FILE = bytes(PATTERN(0, 300000))
    REQUESTS = 16

    def serve(self, folder, settings):
        os.makedirs(os.path.join(folder, "game"))
        with open(os.path.join(folder, "game", "pack.pkg"), "wb") as f:
            f.write(self.FILE)
        with open(os.path.join(folder, ".chaos"), "w") as f:
            f.write(settings)
        return Server(folder, "--root", folder, script="distributor_server.py")

    def kinds(self, folder):
        try:
            with open(os.path.join(folder, ".chaos.log")) as f:
                return [line.split(" ")[0] for line in f.read().splitlines()]
        except OSError:
            return []

    def run_requests(self, folder, settings):
        server = self.serve(folder, settings)
        try:
            answers = [chaos_get(server.port, "/game/pack.pkg?1.2.3")
                       for _ in range(self.REQUESTS)]
        finally:
            self.assertTrue(server.stop())
        return answers, self.kinds(folder)

    def test_the_same_seed_draws_the_same_misbehaviours_and_bytes_stay_right(self):
        with tempfile.TemporaryDirectory() as one, tempfile.TemporaryDirectory() as two:
            answers, kinds = self.run_requests(one, "7 0.8")
            again, kinds_again = self.run_requests(two, "7 0.8")
        self.assertEqual(kinds, kinds_again)
        self.assertLess(len(kinds), self.REQUESTS)
        self.assertLess(3, len(set(kinds)))
        for (status, body, _), (status_again, body_again, _) in zip(answers, again):
            self.assertEqual((status, len(body)), (status_again, len(body_again)))
            if status == 206:
                # Whatever the misbehaviour, what comes is the range's start.
                self.assertEqual(self.FILE[100:100 + len(body)], body)
            else:
                self.assertIn(status, (302, 500, 503))

    def test_no_chaos_file_or_probability_nought_serves_everything(self):
        for settings in ("", "7 0"):
            with self.subTest(settings=settings), tempfile.TemporaryDirectory() as folder:
                answers, kinds = self.run_requests(folder, settings)
                self.assertEqual([], kinds)
                self.assertEqual([(206, self.FILE[100:], "eof")] * self.REQUESTS, answers)

    def test_a_misbehaviour_asked_by_query_draws_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            server = self.serve(folder, "7 1")
            try:
                status, body, ending = chaos_get(server.port, "/game/pack.pkg?drop=50")
            finally:
                self.assertTrue(server.stop())
            self.assertEqual((206, self.FILE[100:150], "reset"), (status, body, ending))
            self.assertEqual([], self.kinds(folder))


if __name__ == "__main__":
    unittest.main()
