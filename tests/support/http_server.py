#!/usr/bin/env python3
"""HTTP/1.1 test server on 127.0.0.1 for the network tests.

    http_server.py --port-file FILE [--lease] [--log FILE] [--cert PEM --key PEM]
                   [--port N]

Listens on a port the system chooses (or on --port, so that a test can
bring back a server it stopped); --cert and --key make it HTTPS. How
it tells its port and when it ends: server_life.py (the test holds a lease
connection; the server quits when that closes). Every request is appended
to the --log file as one line, written and flushed as the request arrives:

    <METHOD> <target> length=<Content-Length or -> range=<Range or ->

The pattern: byte i of every pattern body is (i * 31 + i // 251) & 0xFF
(so it repeats every 251 * 256 = 64256 bytes); the C++ tests compute the
same bytes.

Routes (n, k, total, claimed, ms are decimal numbers):
  GET|HEAD /bytes/<n>        n pattern bytes, Accept-Ranges: bytes. Range
                             "bytes=a-b", "bytes=a-" and "bytes=-n" give 206
                             with Content-Range (b past the end is cut to the
                             end); a start at or past the end, or a suffix of
                             0, gives 416 with "Content-Range: bytes */n".
                             Several ranges or a malformed header are
                             ignored (200 with everything).
  GET|HEAD /gzip/<n>         n pattern bytes, gzip-encoded (Content-Encoding:
                             gzip) when Accept-Encoding names gzip, else
                             plain; no ranges.
  GET|HEAD /redirect?to=<url>&code=<301|302|303|307|308>
                             redirect to url (code 302 when not given).
  GET|HEAD /chain/<k>        k > 0: redirect (302, or ?code=) to the absolute
                             URL of /chain/<k-1> with the same query; k = 0:
                             as /bytes/<n> with n from ?n= (default 1000).
  GET|HEAD /status/<code>    that status (200 to 599) with the body
                             "status <code> body" (204 and 304 without body).
  GET|HEAD|POST|PUT|DELETE /echo
                             200, text/plain, one "name: value" line each:
                             method, target, content-type, length, crc32
                             (8 hex digits), text (for a body of at most 1024
                             bytes of printable UTF-8; CR, LF and backslash
                             written as \\r, \\n, \\\\), one "header: Name:
                             value" line per request header; for
                             multipart/form-data also "parts: <count>" and
                             for each part i from 1 "part i name", "part i
                             filename" and "part i content-type" (when
                             given), "part i length", "part i crc32",
                             "part i text" (as above), or
                             "multipart-error: <fault>".
  GET      /drop/<n>/<total> Content-Length total, n pattern bytes, then a
                             reset (RST) once the bytes have left.
  GET      /stall/<n>        Content-Length n + 1, n pattern bytes, then
                             silence until the client closes or the server
                             quits.
  GET      /slow/<n>/<ms>    n pattern bytes in chunks of ?chunk= bytes
                             (default 1024) with ms milliseconds between
                             them; ends early when the server quits. With
                             ?status= that status (200 to 599) instead of
                             200, as a slowly made error page.
  GET      /length-lie/<n>/<claimed>
                             Content-Length claimed, n pattern bytes, then an
                             orderly close (FIN).
  GET      /quit             200 "bye", then the server ends.
Anything else is 404 "no route"; a known path with another method is 405.
Every answer carries "Cache-Control: no-store".

More routes: import this module, decorate handlers with @route(...) and
call main(). Routes are tried in the order they were added; a handler gets
the request (with .query and .body) and the path pattern's groups.
"""
import argparse
import fcntl
import gzip
import http.server
import re
import select
import socket
import ssl
import struct
import sys
import termios
import threading
import time
import urllib.parse
import zlib

import server_life

PATTERN_PERIOD = 251 * 256


def pattern_byte(i):
    return (i * 31 + i // 251) & 0xFF


_PERIOD_BYTES = bytes(pattern_byte(i) for i in range(PATTERN_PERIOD))


def pattern(offset, count):
    """count pattern bytes from offset."""
    out = bytearray()
    at = offset % PATTERN_PERIOD
    while len(out) < count:
        take = min(PATTERN_PERIOD - at, count - len(out))
        out += _PERIOD_BYTES[at:at + take]
        at = 0
    return bytes(out)


# --- header helpers ------------------------------------------------------------

UNSATISFIABLE = "unsatisfiable"


def parse_range(header, size):
    """None (serve everything), (first, last) inclusive, or UNSATISFIABLE."""
    if not header:
        return None
    unit, _, ranges = header.partition("=")
    if unit.strip().lower() != "bytes" or "," in ranges:
        return None
    first, dash, last = ranges.strip().partition("-")
    first, last = first.strip(), last.strip()
    if not dash or not (first or last) or not (first + last).isdigit():
        return None
    if not first:
        suffix = int(last)
        if suffix == 0 or size == 0:
            return UNSATISFIABLE
        return max(0, size - suffix), size - 1
    start = int(first)
    if last and int(last) < start:
        return None
    if start >= size:
        return UNSATISFIABLE
    return start, min(int(last) if last else size - 1, size - 1)


_PARAM = re.compile(r';\s*([^=;\s]+)\s*=\s*("(?:[^"\\]|\\.)*"|[^;]*)')


def header_params(value):
    """('form-data', {'name': 'a'}) from 'form-data; name="a"'."""
    main, _, rest = value.partition(";")
    params = {}
    for name, text in _PARAM.findall(";" + rest):
        text = text.strip()
        if text.startswith('"'):
            text = re.sub(r"\\(.)", r"\1", text[1:-1])
        params[name.lower()] = text
    return main.strip().lower(), params


def parse_multipart(body, boundary):
    """[(headers dict with lower-case names, data)]; ValueError names a fault."""
    delimiter = b"--" + boundary
    if body.startswith(delimiter):
        at = 0
    else:
        at = body.find(b"\r\n" + delimiter)
        if at < 0:
            raise ValueError("no boundary line")
        at += 2
    parts = []
    while True:
        at += len(delimiter)
        if body.startswith(b"--", at):
            return parts
        line_end = body.find(b"\r\n", at)
        if line_end < 0 or body[at:line_end].strip(b" \t"):
            raise ValueError("bad boundary line before part %d" % (len(parts) + 1))
        head_end = body.find(b"\r\n\r\n", line_end)
        if head_end < 0:
            raise ValueError("part %d has no end of headers" % (len(parts) + 1))
        headers = {}
        for line in body[line_end + 2:head_end].split(b"\r\n"):
            name, colon, value = line.decode("utf-8", "replace").partition(":")
            if line and not colon:
                raise ValueError("bad header line in part %d" % (len(parts) + 1))
            if line:
                headers[name.strip().lower()] = value.strip()
        data_end = body.find(b"\r\n" + delimiter, head_end + 4)
        if data_end < 0:
            raise ValueError("part %d is not closed" % (len(parts) + 1))
        parts.append((headers, body[head_end + 4:data_end]))
        at = data_end + 2


def printable_text(data):
    """The escaped text of a small printable UTF-8 body, else None."""
    if len(data) > 1024:
        return None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return None
    if any(ord(c) < 32 and c not in "\t\r\n" for c in text):
        return None
    return text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")


def describe_body(lines, prefix, data):
    lines.append("%slength: %d" % (prefix, len(data)))
    lines.append("%scrc32: %08x" % (prefix, zlib.crc32(data)))
    text = printable_text(data)
    if text is not None:
        lines.append("%stext: %s" % (prefix, text))


# --- routes --------------------------------------------------------------------

ROUTES = []


def route(path, methods=("GET", "HEAD")):
    """Registers a handler for the paths that fully match the pattern."""
    def add(handler):
        ROUTES.append((frozenset(methods), re.compile(path + r"\Z"), handler))
        return handler
    return add


@route(r"/bytes/(\d+)")
def bytes_route(request, n):
    request.send_pattern(int(n))


def send_gzip_if_accepted(request, data, content_type):
    """Answers 200 with data, gzip-encoded when the request accepts gzip."""
    accepted = request.headers.get("Accept-Encoding", "")
    if "gzip" in [token.split(";")[0].strip().lower() for token in accepted.split(",")]:
        request.send_body(200, gzip.compress(data, mtime=0), content_type,
                          [("Content-Encoding", "gzip"), ("Vary", "Accept-Encoding")])
    else:
        request.send_body(200, data, content_type, [("Vary", "Accept-Encoding")])


@route(r"/gzip/(\d+)")
def gzip_route(request, n):
    send_gzip_if_accepted(request, pattern(0, int(n)), "application/octet-stream")


REDIRECT_CODES = (301, 302, 303, 307, 308)


def redirect_code(request):
    code = request.query.get("code", "302")
    return int(code) if code.isdigit() and int(code) in REDIRECT_CODES else None


@route(r"/redirect")
def redirect_route(request):
    code, target = redirect_code(request), request.query.get("to")
    if not code or not target:
        request.send_text(400, "redirect needs ?to=<url> and a code of %s\n" % (REDIRECT_CODES,))
        return
    request.send_body(code, ("redirect to %s\n" % target).encode(), "text/plain",
                      [("Location", target)])


@route(r"/chain/(\d+)")
def chain_route(request, k):
    k = int(k)
    if k == 0:
        request.send_pattern(int(request.query.get("n", "1000") or 0))
        return
    code = redirect_code(request)
    if not code:
        request.send_text(400, "bad redirect code\n")
        return
    query = urllib.parse.urlsplit(request.path).query
    target = request.base_url() + "/chain/%d" % (k - 1) + ("?" + query if query else "")
    request.send_body(code, ("redirect to %s\n" % target).encode(), "text/plain",
                      [("Location", target)])


@route(r"/status/(\d+)")
def status_route(request, code):
    code = int(code)
    if not 200 <= code <= 599:
        request.send_text(400, "status must be 200 to 599\n")
    elif code in (204, 304):
        request.send_body(code, b"", None)
    else:
        request.send_text(code, "status %d body" % code)


@route(r"/echo", methods=("GET", "HEAD", "POST", "PUT", "DELETE"))
def echo_route(request):
    body = request.body
    content_type = request.headers.get("Content-Type", "")
    lines = ["method: " + request.command, "target: " + request.path,
             "content-type: " + content_type]
    describe_body(lines, "", body)
    for name, value in request.headers.items():
        lines.append("header: %s: %s" % (name, value))
    kind, params = header_params(content_type)
    if kind == "multipart/form-data":
        try:
            parts = parse_multipart(body, params.get("boundary", "").encode("latin-1"))
        except ValueError as fault:
            lines.append("multipart-error: %s" % fault)
        else:
            lines.append("parts: %d" % len(parts))
            for number, (headers, data) in enumerate(parts, 1):
                prefix = "part %d " % number
                _, disposition = header_params(headers.get("content-disposition", ""))
                lines.append(prefix + "name: " + disposition.get("name", ""))
                if "filename" in disposition:
                    lines.append(prefix + "filename: " + disposition["filename"])
                if "content-type" in headers:
                    lines.append(prefix + "content-type: " + headers["content-type"])
                describe_body(lines, prefix, data)
    request.send_text(200, "\n".join(lines) + "\n")


@route(r"/drop/(\d+)/(\d+)", methods=("GET",))
def drop_route(request, n, total):
    request.begin(200, int(total))
    request.write_pattern(0, int(n))
    request.close_now(reset=True)


@route(r"/stall/(\d+)", methods=("GET",))
def stall_route(request, n):
    request.begin(200, int(n) + 1)
    request.write_pattern(0, int(n))
    request.hold_until_gone()
    request.close_now(reset=False)


@route(r"/slow/(\d+)/(\d+)", methods=("GET",))
def slow_route(request, n, ms):
    n, chunk = int(n), max(1, int(request.query.get("chunk", "1024") or 1))
    status = request.query.get("status", "")
    request.begin(int(status) if status.isdigit() and 200 <= int(status) <= 599 else 200, n)
    sent = 0
    while sent < n:
        take = min(chunk, n - sent)
        request.write_pattern(sent, take)
        sent += take
        if sent < n and request.server.quit.wait(int(ms) / 1000.0):
            request.close_now(reset=False)
            return


@route(r"/length-lie/(\d+)/(\d+)", methods=("GET",))
def length_lie_route(request, n, claimed):
    request.begin(200, int(claimed))
    request.write_pattern(0, int(n))
    request.close_now(reset=False)


@route(r"/quit", methods=("GET",))
def quit_route(request):
    request.send_text(200, "bye\n")
    request.server.quit.set()


# --- server --------------------------------------------------------------------

def wait_until_sent(sock, limit=2.0):
    """Waits until the peer has acknowledged everything sent (TIOCOUTQ)."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        left = struct.unpack("i", fcntl.ioctl(sock.fileno(), termios.TIOCOUTQ, b"\0" * 4))[0]
        if left == 0:
            return
        time.sleep(0.005)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 60  # idle keep-alive connections

    def do_GET(self):
        self.dispatch()

    do_HEAD = do_POST = do_PUT = do_DELETE = do_GET

    def dispatch(self):
        self.server.log_request_line(self)
        split = urllib.parse.urlsplit(self.path)
        self.query = dict(urllib.parse.parse_qsl(split.query, keep_blank_values=True))
        try:
            self.body = self.read_body()
            for methods, path, handler in ROUTES:
                match = path.match(split.path)
                if not match:
                    continue
                if self.command not in methods:
                    self.send_body(405, b"method not allowed\n", "text/plain",
                                   [("Allow", ", ".join(sorted(methods)))])
                else:
                    handler(self, *match.groups())
                return
            self.send_text(404, "no route for %s\n" % split.path)
        except (OSError, ValueError):
            # The client went away, or sent what cannot be read.
            self.close_connection = True

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            body = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(body)
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def base_url(self):
        host = self.headers.get("Host") or "127.0.0.1:%d" % self.server.server_address[1]
        return ("https://" if self.server.tls else "http://") + host

    def begin(self, status, length, content_type="application/octet-stream", headers=()):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def send_body(self, status, body, content_type, headers=()):
        self.begin(status, len(body), content_type, headers)
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_text(self, status, text):
        self.send_body(status, text.encode("utf-8"), "text/plain; charset=utf-8")

    def write_pattern(self, offset, count):
        while count > 0:
            take = min(count, 1 << 16)
            self.wfile.write(pattern(offset, take))
            offset += take
            count -= take

    def send_pattern(self, size):
        found = parse_range(self.headers.get("Range"), size)
        if found == UNSATISFIABLE:
            self.send_body(416, b"range not satisfiable\n", "text/plain",
                           [("Content-Range", "bytes */%d" % size)])
            return
        first, last = found if found else (0, size - 1)
        headers = [("Accept-Ranges", "bytes")]
        if found:
            headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
        self.begin(206 if found else 200, last - first + 1, headers=headers)
        if self.command != "HEAD":
            self.write_pattern(first, last - first + 1)

    def hold_until_gone(self, held=None):
        """Returns False when the client closes the connection or the server
        quits; with held, True as soon as held() is false."""
        while not self.server.quit.is_set():
            if held is not None and not held():
                return True
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if not readable:
                continue
            try:
                if not self.connection.recv(4096):
                    return False
            except ssl.SSLWantReadError:
                continue
            except OSError:
                return False
        return False

    def close_now(self, reset):
        """Ends the connection here: with a reset, or with an orderly FIN."""
        self.close_connection = True
        if reset:
            wait_until_sent(self.connection)
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
        else:
            self.connection.shutdown(socket.SHUT_WR)
        # The buffered reader holds the socket open: close it first.
        self.rfile.close()
        self.connection.close()

    def log_request(self, code="-", size="-"):
        pass  # the request log has the requests; errors still go to stderr


class TestServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, tls, log_path, quit, port=0):
        self.tls = tls
        self.quit = quit
        self._log = open(log_path, "a", encoding="latin-1") if log_path else None
        self._log_lock = threading.Lock()
        super().__init__(("127.0.0.1", port), Handler)

    def log_request_line(self, request):
        if not self._log:
            return
        line = "%s %s length=%s range=%s\n" % (
            request.command, request.path, request.headers.get("Content-Length", "-"),
            request.headers.get("Range", "-"))
        with self._log_lock:
            self._log.write(line)
            self._log.flush()

    def finish_request(self, request, client_address):
        if not self.tls:
            super().finish_request(request, client_address)
            return
        # The handshake runs here, on the connection's own thread.
        request.settimeout(30)
        try:
            connection = self.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            print("TLS handshake with %s failed: %s" % (client_address, error), file=sys.stderr)
            return
        try:
            connection.settimeout(None)
            super().finish_request(connection, client_address)
        finally:
            connection.close()


def main():
    parser = argparse.ArgumentParser(description="HTTP(S) test server on 127.0.0.1")
    server_life.add_arguments(parser)
    parser.add_argument("--log", help="request log, one line per request")
    parser.add_argument("--cert", help="PEM certificate: serve HTTPS")
    parser.add_argument("--key", help="PEM key of the certificate")
    parser.add_argument("--port", type=int, default=0,
                        help="the port to listen on (default: one the system chooses)")
    args = parser.parse_args()
    life = server_life.Life(args)
    try:
        tls = None
        if args.cert:
            tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            tls.load_cert_chain(args.cert, args.key)
        server = TestServer(tls, args.log, life.quit, args.port)
    except (OSError, ssl.SSLError) as error:
        life.fail("cannot start: %s" % error)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    life.announce(server.server_address[1])
    life.wait()
    life.end()


if __name__ == "__main__":
    main()
