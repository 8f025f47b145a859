#!/usr/bin/env python3
"""A stand-in for a distributor's server: http_server.py with its routes,
plus a release folder served as the launcher fetches it.

    distributor_server.py --root FOLDER --port-file FILE [--lease] [--log FILE]
                          [--cert PEM --key PEM]

Routes besides those of http_server.py (tried after them):
  GET      /cud              the client update data answer: FOLDER/cud.xml,
                             or, without that file, one naming this server
                             ("<CUD><Face id=...><LoginURLs><URL>") for the
                             face ?face= (default "default").
  GET      /client/license   FOLDER/license_<LANG>.txt for ?LANG=, else
                             FOLDER/license.txt; gzip-encoded when the
                             request accepts gzip.
  GET      /maintenance      503 (or ?code=502) with a maintenance notice:
                             ?end=past|future (an end time an hour ago or in
                             a day; default future), ?lang= (default en);
                             ?format=plain answers a body that is not XML.
  GET|HEAD /<path>           FOLDER/<path>: the update manifest
                             ("update.rxml", "update.xml"), packs and any
                             other file, with byte ranges as /bytes/<n> has
                             them (a range past the end is cut to the end).
The file route misbehaves on request, by query argument (other arguments,
such as the launcher's own, are ignored):
  redirects=<k>              k > 0: a redirect (302, or ?code=) to the same
                             path and query with redirects=k-1; with cross=1
                             to the other name of this host (127.0.0.1 and
                             localhost swap).
  fail=<status>              that status with the body "status <n> body".
  nolength=1                 the answer has no Content-Length (a HEAD answer
                             too); the body ends with the connection.
  lie=<claimed>              Content-Length claimed, the real bytes, then an
                             orderly close.
  drop=<n>                   the right Content-Length, n bytes, then a reset;
                             an answer of n bytes or fewer comes whole (and
                             keeps its connection), so that a client that
                             resumes after each reset gets the file at last.
  stall=<n>                  the right Content-Length, n bytes, then silence
                             until the client closes or the server quits.
A file FOLDER/<path>.drop holding a number n acts as drop=n for every
request of <path>, so a test can break the downloads of a client whose
query it does not choose (and mend them by deleting the file); a file
FOLDER/<path>.stall likewise acts as stall=n.
A file FOLDER/<path>.rate holding a number n serves <path> at n bytes per
second, and keeps in FOLDER/<path>.sent the offset in the file up to which
bytes were handed to the connection (rewritten as they go).
A file FOLDER/<path>.tally, while it exists, holds the number of bytes of
<path> handed to connections by all answers together (rewritten as they
go), so a test can weigh what a client fetched against the file's size.
A file FOLDER/<path>.hold holds every request of <path> unanswered while it
exists (or until the client goes); the answer follows its deletion.
A file FOLDER/<path>.answer holding a status, a line end and a body
answers every request of <path> with them (text/html), such as a 503 with
a maintenance notice.
A file FOLDER/.chaos holding a seed and a probability ("7 0.3") makes the
file route misbehave at random: each request (one that asks for no
misbehaviour by query argument) draws from a generator seeded with the
seed whether it misbehaves (with that probability) and how, the same
sequence again for the same seed and order of requests:
  drop                       a random part of the body, then a reset.
  truncate                   a random part of the body, then an orderly
                             close before the Content-Length is reached.
  lie                        a Content-Length shorter or longer than the
                             body, the body (as much as was claimed when
                             shorter), then an orderly close.
  stall                      a random part of the body, silence for 1 to 4
                             seconds (well below the launcher's time-out
                             of 15 seconds, so the answer goes on), then
                             the rest.
  trickle                    the body at 64 KiB a second for 1 to 3
                             seconds, then the rest at full speed.
  500                        a 500 whose error page (up to 32 KiB) comes
                             in four pieces, 0.1 seconds apart.
  503                        a 503 with a maintenance notice (as
                             /maintenance answers it).
  loop                       a redirect to the same path that redirects
                             again 50 times (redirects=50): a loop to any
                             client that follows only a few.
Each misbehaviour is appended to FOLDER/.chaos.log as "<kind> <path>".
A change of the file's text starts a new generator.
"""
import argparse
import datetime
import os
import random
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import http_server  # noqa: E402
from http_server import UNSATISFIABLE, parse_range, route  # noqa: E402

ROOT = None
CHUNK = 1 << 20


def other_host(request):
    host = request.headers.get("Host") or "127.0.0.1:%d" % request.server.server_address[1]
    name, _, port = host.rpartition(":")
    swapped = "localhost" if name == "127.0.0.1" else "127.0.0.1"
    return swapped + ":" + port


def local_file(path):
    """The file under ROOT for a URL path, or None."""
    relative = urllib.parse.unquote(path).lstrip("/")
    full = os.path.realpath(os.path.join(ROOT, relative))
    if not full.startswith(os.path.realpath(ROOT) + os.sep) or not os.path.isfile(full):
        return None
    return full


RATE_CHUNK = 1 << 16


def read_number_file(path):
    try:
        with open(path, "r") as f:
            text = f.read().strip()
    except OSError:
        return None
    return int(text) if text.isdigit() else None


TALLY_LOCK = threading.Lock()


def add_to_tally(full, count):
    with TALLY_LOCK:
        total = read_number_file(full + ".tally")
        if total is None:
            return
        with open(full + ".tally", "w") as out:
            out.write(str(total + count))


def write_file(request, full, first, count):
    rate = read_number_file(full + ".rate")
    chunk = RATE_CHUNK if rate else CHUNK
    start = time.monotonic()
    sent = 0
    with open(full, "rb") as f:
        f.seek(first)
        while count > 0:
            data = f.read(min(count, chunk))
            if not data:
                break
            try:
                request.wfile.write(data)
            finally:
                # What reached the connection counts, also when it broke.
                add_to_tally(full, len(data))
            count -= len(data)
            sent += len(data)
            if rate:
                with open(full + ".sent", "w") as out:
                    out.write(str(first + sent))
                delay = start + sent / rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)


CHAOS_KINDS = ("drop", "truncate", "lie", "stall", "trickle", "500", "503", "loop")
CHAOS_LOOP_REDIRECTS = 50
CHAOS_TRICKLE_RATE = 64 << 10
CHAOS_TRICKLE_CHUNK = 4 << 10
CHAOS_ERROR_PAGE = 32 << 10
CHAOS_ERROR_PIECES = 4
CHAOS_ERROR_PAUSE = 0.1


class Chaos:
    """The seeded misbehaviour of FOLDER/.chaos: one generator for every
    request of the server, in the order the requests draw."""

    def __init__(self):
        self._lock = threading.Lock()
        self._text = None
        self._random = None
        self._probability = 0.0

    def _settings(self):
        try:
            with open(os.path.join(ROOT, ".chaos"), "r") as f:
                return f.read().strip()
        except OSError:
            return None

    def draw(self, path):
        """None, or (kind, random.Random) to take the misbehaviour's own
        numbers from (it is the request's own, seeded from the generator)."""
        text = self._settings()
        if not text:
            return None
        with self._lock:
            if text != self._text:
                seed, _, probability = text.partition(" ")
                self._text = text
                self._random = random.Random(seed.strip())
                try:
                    self._probability = float(probability)
                except ValueError:
                    self._probability = 0.0
            if self._random.random() >= self._probability:
                return None
            kind = self._random.choice(CHAOS_KINDS)
            own = random.Random(self._random.getrandbits(64))
            with open(os.path.join(ROOT, ".chaos.log"), "a") as log:
                log.write("%s %s\n" % (kind, path))
        return kind, own


CHAOS = Chaos()


@route(r"/cud", methods=("GET",))
def cud_route(request):
    full = os.path.join(ROOT, "cud.xml")
    if os.path.isfile(full):
        with open(full, "rb") as f:
            request.send_body(200, f.read(), "application/xml")
        return
    face = request.query.get("face", "default")
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n<CUD><Face id="%s"><LoginURLs><URL>%s/</URL>'
            '</LoginURLs></Face></CUD>\n' % (face, request.base_url()))
    request.send_body(200, body.encode("utf-8"), "application/xml")


@route(r"/client/license", methods=("GET",))
def license_route(request):
    language = request.query.get("LANG", "")
    names = (["license_%s.txt" % language] if language.isalnum() else []) + ["license.txt"]
    for name in names:
        full = os.path.join(ROOT, name)
        if os.path.isfile(full):
            with open(full, "rb") as f:
                data = f.read()
            break
    else:
        request.send_text(404, "no licence\n")
        return
    http_server.send_gzip_if_accepted(request, data, "text/plain; charset=utf-8")


def maintenance_notice(end, language):
    return ('<html><body><div id="time"><i class="year">%d</i><i class="month">%d</i>'
            '<i class="day">%d</i><i class="hour">%d</i><i class="minute">%d</i></div>'
            '<div id="%s"><h1 class="title">Maintenance</h1>'
            '<p class="line1">The servers are being updated.</p>'
            '<p class="line2">Back at <b class="time">soon</b>.</p></div></body></html>'
            % (end.year, end.month, end.day, end.hour, end.minute, language))


@route(r"/maintenance", methods=("GET",))
def maintenance_route(request):
    code = 502 if request.query.get("code") == "502" else 503
    if request.query.get("format") == "plain":
        request.send_body(code, b"Service Unavailable: back soon", "text/plain")
        return
    now = datetime.datetime.now(datetime.timezone.utc)
    end = now - datetime.timedelta(hours=1) if request.query.get("end") == "past" \
        else now + datetime.timedelta(days=1)
    body = maintenance_notice(end, request.query.get("lang", "en")).encode("utf-8")
    request.send_body(code, body, "text/html; charset=utf-8", [("Retry-After", "3600")])


def read_answer_file(full):
    """(status, body) of FOLDER/<path>.answer, or None."""
    try:
        with open(full + ".answer", "rb") as f:
            status, _, body = f.read().partition(b"\n")
    except OSError:
        return None
    status = status.strip()
    return (int(status), body) if status.isdigit() else None


def read_marker_number(full, marker):
    """The number of FOLDER/<path>.<marker> as a query argument would give it."""
    number = read_number_file(full + "." + marker)
    return "" if number is None else str(number)


def send_redirect(request, redirects):
    """A redirect to the same path and query with redirects=<redirects>."""
    query = request.query
    code = http_server.redirect_code(request) or 302
    args = dict(query, redirects=str(redirects))
    host = other_host(request) if query.get("cross") == "1" else \
        request.base_url().split("://", 1)[1]
    scheme = "https://" if request.server.tls else "http://"
    path = urllib.parse.urlsplit(request.path).path
    target = scheme + host + path + "?" + urllib.parse.urlencode(args)
    request.send_body(code, ("redirect to %s\n" % target).encode(), "text/plain",
                      [("Location", target)])


# Query arguments that ask for a misbehaviour: such a request draws no chaos.
ASKED_MISBEHAVIOUR = ("redirects", "fail", "nolength", "lie", "drop", "stall")


def send_error_page(request, own):
    """A 500 with an error page of random length that comes in pieces, as
    from a server that is busy making it."""
    page = b"<html><body><h1>500 Internal Server Error</h1>"
    page += b" " * own.randrange(CHAOS_ERROR_PAGE) + b"</body></html>\n"
    request.begin(500, len(page), "text/html")
    if request.command == "HEAD":
        return
    piece = len(page) // CHAOS_ERROR_PIECES + 1
    for at in range(0, len(page), piece):
        request.wfile.write(page[at:at + piece])
        if request.server.quit.wait(CHAOS_ERROR_PAUSE):
            return


def answer_chaos(request, kind, own):
    """Answers a misbehaviour that needs no body of the file; False for
    the others."""
    if kind == "500":
        send_error_page(request, own)
    elif kind == "503":
        end = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=1)
        request.send_body(503, maintenance_notice(end, "en").encode("utf-8"),
                          "text/html; charset=utf-8", [("Retry-After", "3600")])
    elif kind == "loop":
        send_redirect(request, CHAOS_LOOP_REDIRECTS)
    else:
        return False
    return True


def trickle(request, full, first, count, seconds):
    """Sends at CHAOS_TRICKLE_RATE for seconds at most; the bytes sent."""
    end = time.monotonic() + seconds
    sent = 0
    while sent < count and time.monotonic() < end:
        take = min(CHAOS_TRICKLE_CHUNK, count - sent)
        write_file(request, full, first + sent, take)
        sent += take
        if request.server.quit.wait(take / CHAOS_TRICKLE_RATE):
            break
    return sent


def send_chaos_body(request, kind, own, full, first, count, status, headers):
    """The answer of the byte range with the misbehaviour kind."""
    part = own.randrange(count) if count else 0
    claimed = count
    if kind == "lie":
        claimed = part if own.random() < 0.5 else count + 1 + own.randrange(max(count, 1))
    request.begin(status, claimed, headers=headers)
    if request.command == "HEAD":
        return
    if kind in ("drop", "truncate"):
        write_file(request, full, first, part)
        request.close_now(reset=kind == "drop")
    elif kind == "lie":
        write_file(request, full, first, min(count, claimed))
        request.close_now(reset=False)
    elif kind == "stall":
        write_file(request, full, first, part)
        if request.server.quit.wait(own.uniform(1.0, 4.0)):
            request.close_now(reset=False)
            return
        write_file(request, full, first + part, count - part)
    else:  # trickle
        sent = trickle(request, full, first, count, own.uniform(1.0, 3.0))
        write_file(request, full, first + sent, count - sent)


@route(r"/.+")
def file_route(request):
    query = request.query
    redirects = query.get("redirects", "")
    if redirects.isdigit() and int(redirects) > 0:
        send_redirect(request, int(redirects) - 1)
        return
    fail = query.get("fail", "")
    if fail.isdigit() and 200 <= int(fail) <= 599:
        request.send_text(int(fail), "status %s body" % fail)
        return
    path = urllib.parse.urlsplit(request.path).path
    full = local_file(path)
    if not full:
        request.send_text(404, "no file for %s\n" % request.path)
        return
    if not request.hold_until_gone(held=lambda: os.path.exists(full + ".hold")):
        return
    answer = read_answer_file(full)
    if answer:
        request.send_body(answer[0], answer[1], "text/html; charset=utf-8")
        return
    chaos = None
    if not any(name in query for name in ASKED_MISBEHAVIOUR):
        chaos = CHAOS.draw(path)
    if chaos and answer_chaos(request, chaos[0], chaos[1]):
        return
    size = os.path.getsize(full)
    found = parse_range(request.headers.get("Range"), size)
    if found == UNSATISFIABLE:
        request.send_body(416, b"range not satisfiable\n", "text/plain",
                          [("Content-Range", "bytes */%d" % size)])
        return
    first, last = found if found else (0, size - 1)
    count = last - first + 1
    status = 206 if found else 200
    headers = [("Accept-Ranges", "bytes")]
    if found:
        headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))

    if chaos:
        send_chaos_body(request, chaos[0], chaos[1], full, first, count, status, headers)
        return
    if query.get("nolength") == "1":
        request.send_response(status)
        request.send_header("Content-Type", "application/octet-stream")
        request.send_header("Connection", "close")
        for name, value in headers:
            request.send_header(name, value)
        request.end_headers()
        if request.command != "HEAD":
            write_file(request, full, first, count)
        request.close_now(reset=False)
        return
    lie = query.get("lie", "")
    drop = query.get("drop", "") or read_marker_number(full, "drop")
    stall = query.get("stall", "") or read_marker_number(full, "stall")
    claimed = int(lie) if lie.isdigit() else count
    request.begin(status, claimed, headers=headers)
    if request.command == "HEAD":
        return
    if drop.isdigit() and int(drop) < count:
        write_file(request, full, first, int(drop))
        request.close_now(reset=True)
    elif stall.isdigit():
        write_file(request, full, first, min(count, int(stall)))
        request.hold_until_gone()
        request.close_now(reset=False)
    else:
        write_file(request, full, first, count)
        if lie.isdigit():
            request.close_now(reset=False)


def main():
    global ROOT
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--root", required=True, help="the release folder")
    args, rest = parser.parse_known_args()
    if not os.path.isdir(args.root):
        parser.error("no folder %s" % args.root)
    ROOT = args.root
    sys.argv = [sys.argv[0]] + rest
    http_server.main()


if __name__ == "__main__":
    main()
