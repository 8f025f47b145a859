#!/usr/bin/env python3
"""Debian's nginx serving a folder on 127.0.0.1 for the network tests.

    nginx.py --port-file FILE --root FOLDER --work FOLDER [--lease]
             [--nginx /usr/sbin/nginx] [--cert PEM --key PEM]

Writes nginx.conf into the work folder and runs nginx in the foreground as
one process (no master, no workers, so it never changes its user: files a
test writes are readable whether the test runs as root or not). Its pid
file, temporary folders, error.log and access.log stay in the work folder.
access.log has one line per request, written when the request is done:

    <METHOD> <target> status=<status> length=<Content-Length or -> range=<Range or ->

The port is one the system just handed out and released; when nginx cannot
bind it (someone took it in between) another is tried. The port counts as
served once nginx answers a path with a secret of this run. Port file,
lease and end: server_life.py; nginx is stopped with the wrapper and dies
with it if the wrapper is killed.
"""
import argparse
import ctypes
import http.client
import os
import secrets
import signal
import socket
import ssl
import subprocess
import time

import server_life

ATTEMPTS = 8
READY_WAIT = 10.0
PR_SET_PDEATHSIG = 1


def quoted(path):
    return '"%s"' % path.replace("\\", "\\\\").replace('"', '\\"')


def config(args, port, token):
    work = os.path.abspath(args.work)
    tls = bool(args.cert)
    lines = [
        "daemon off;",
        "master_process off;",
        "pid %s;" % quoted(os.path.join(work, "nginx.pid")),
        "error_log %s info;" % quoted(os.path.join(work, "error.log")),
        "events { worker_connections 256; }",
        "http {",
        "  include /etc/nginx/mime.types;",
        "  default_type application/octet-stream;",
        "  log_format test '$request_method $request_uri status=$status"
        " length=$content_length range=$http_range';",
        "  access_log %s test;" % quoted(os.path.join(work, "access.log")),
    ]
    for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"):
        lines.append("  %s_temp_path %s;" % (kind, quoted(os.path.join(work, kind))))
    lines += [
        "  server {",
        "    listen 127.0.0.1:%d%s;" % (port, " ssl" if tls else ""),
        "    root %s;" % quoted(os.path.abspath(args.root)),
    ]
    if tls:
        lines += ["    ssl_certificate %s;" % quoted(os.path.abspath(args.cert)),
                  "    ssl_certificate_key %s;" % quoted(os.path.abspath(args.key))]
    lines += [
        "    location = /.ready-%s { access_log off; return 200 '%s'; }" % (token, token),
        "  }",
        "}",
    ]
    return "\n".join(lines) + "\n"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def die_with_parent():
    """In the nginx child: the kernel kills it when the wrapper ends."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def answers(port, token, tls):
    """True when nginx (and not someone else) serves the port."""
    if tls:
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=2, context=context)
    else:
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
    try:
        connection.request("GET", "/.ready-" + token)
        answer = connection.getresponse()
        return answer.status == 200 and answer.read() == token.encode()
    except (OSError, http.client.HTTPException):
        return False
    finally:
        connection.close()


def start(args):
    """(nginx process, port), or raises RuntimeError."""
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    error_log = os.path.join(work, "error.log")
    for _ in range(ATTEMPTS):
        port, token = free_port(), secrets.token_hex(8)
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w", encoding="utf-8") as f:
            f.write(config(args, port, token))
        nginx = subprocess.Popen(
            [args.nginx, "-p", work, "-c", conf, "-e", error_log],
            stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
        deadline = time.monotonic() + READY_WAIT
        while nginx.poll() is None and time.monotonic() < deadline:
            if answers(port, token, bool(args.cert)):
                return nginx, port
            time.sleep(0.05)
        stop(nginx)
        try:
            with open(error_log, encoding="utf-8", errors="replace") as f:
                log = f.read()
        except OSError:
            log = ""
        if "bind()" not in log:
            raise RuntimeError("nginx did not start: " + log[-2000:])
    raise RuntimeError("nginx found no free port in %d attempts" % ATTEMPTS)


def stop(nginx):
    if nginx.poll() is None:
        nginx.terminate()
        try:
            nginx.wait(5)
        except subprocess.TimeoutExpired:
            nginx.kill()
            nginx.wait()


def main():
    parser = argparse.ArgumentParser(description="nginx serving a folder for the tests")
    server_life.add_arguments(parser)
    parser.add_argument("--root", required=True, help="folder to serve")
    parser.add_argument("--work", required=True, help="folder for nginx's own files")
    parser.add_argument("--nginx", default="/usr/sbin/nginx")
    parser.add_argument("--cert", help="PEM certificate: serve HTTPS")
    parser.add_argument("--key", help="PEM key of the certificate")
    args = parser.parse_args()
    life = server_life.Life(args)
    try:
        nginx, port = start(args)
    except (OSError, RuntimeError) as error:
        life.fail(error)
    life.announce(port)
    while not life.quit.wait(0.2):
        if nginx.poll() is not None:
            print("nginx ended by itself with %s" % nginx.returncode, flush=True)
            break
    stop(nginx)
    life.end()


if __name__ == "__main__":
    main()
