"""How a test server process starts, tells its port and ends: shared by
http_server.py and nginx.py.

A test starts the server as a native process (from inside Wine that process
is detached: no handle, no parent to watch, stdin is /dev/null). So:

- Port file: once the server listens it writes "<port> <control port>\\n"
  to the port file (through a temporary name and a rename, so a reader never
  sees half a line). A server that cannot start writes "error: <text>\\n"
  there instead. The port file is removed when the server ends.
- Lease (--lease): the server also listens on a control port and runs only
  as long as the first connection to it stays open. The test holds that
  connection; when the test process ends, however it ends, the system closes
  it and the server quits at once. Without a connection within LEASE_WAIT
  seconds the server quits as well. To stop the server a test half-closes
  its side and reads until the server closes the connection: by then the
  server has stopped serving and removed its port file.
- SIGTERM, SIGINT and SIGHUP stop the server too; without --lease it runs
  until one of these (or its own quit route).
"""
import os
import signal
import socket
import sys
import threading

LEASE_WAIT = 30.0


def add_arguments(parser):
    parser.add_argument("--port-file", required=True,
                        help="written with '<port> <control port>' once listening")
    parser.add_argument("--lease", action="store_true",
                        help="run only while the first control connection is open")


class Life:
    def __init__(self, args):
        self.port_file = args.port_file
        self.quit = threading.Event()
        self._lease_socket = None
        self._lease = None
        if args.lease:
            self._lease_socket = socket.create_server(("127.0.0.1", 0))
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, lambda *_: self.quit.set())

    def control_port(self):
        return self._lease_socket.getsockname()[1] if self._lease_socket else 0

    def announce(self, port):
        """Tells the port and starts watching the lease."""
        self._write_port_file("%d %d\n" % (port, self.control_port()))
        if self._lease_socket:
            threading.Thread(target=self._hold_lease, daemon=True).start()

    def fail(self, text):
        """A start that cannot go on: the reason goes to the port file."""
        print(text, file=sys.stderr, flush=True)
        self._write_port_file("error: %s\n" % " ".join(str(text).split()))
        sys.exit(1)

    def wait(self):
        # A timed wait keeps the main thread responsive to signals.
        while not self.quit.wait(0.5):
            pass

    def end(self):
        """Last act of the server: port file gone, then the lease closed,
        which tells a waiting test that the server has stopped."""
        try:
            os.remove(self.port_file)
        except OSError:
            pass
        sys.stdout.flush()
        sys.stderr.flush()
        # Every other socket (listening, keep-alive, stalled) closes before
        # the lease, so a test that sees the lease end finds the server gone.
        if self._lease:
            keep = self._lease.fileno()
            os.closerange(3, keep)
            os.closerange(keep + 1, os.sysconf("SC_OPEN_MAX"))
        # Threads still blocked on stalled clients must not keep the process.
        os._exit(0)

    def _write_port_file(self, text):
        temporary = self.port_file + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(temporary, self.port_file)

    def _hold_lease(self):
        self._lease_socket.settimeout(LEASE_WAIT)
        try:
            self._lease, _ = self._lease_socket.accept()
            self._lease.settimeout(None)
            while self._lease.recv(4096):
                pass
        except OSError:
            pass
        self.quit.set()
