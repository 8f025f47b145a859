#!/usr/bin/env python3
"""Follows the launcher log of a folder (the first *.log found there: the
folder holds none before the launcher starts) and stamps every line
with the time it was read, in seconds since this program started:
"<seconds> <line>" lines to the output file, flushed as they come.

The launcher writes every line straight to its file, so a line read within
a few milliseconds of being written gives the time of its step without any
help from the launcher. Ends on SIGTERM (or SIGINT) after reading what is
there.
    log_stamps.py FOLDER OUTPUT [START]
START (seconds since the epoch, as `date +%s.%N` gives it) is the moment
the times count from; default: now.
"""
import glob
import os
import signal
import sys
import time

POLL_SECONDS = 0.005


def main():
    folder, output = sys.argv[1], sys.argv[2]
    start = float(sys.argv[3]) if len(sys.argv) > 3 else time.time()
    ending = []
    signal.signal(signal.SIGTERM, lambda *_: ending.append(True))
    signal.signal(signal.SIGINT, lambda *_: ending.append(True))
    log = None
    while log is None and not ending:
        fresh = sorted(glob.glob(os.path.join(folder, "*.log")))
        if fresh:
            log = fresh[0]
        else:
            time.sleep(POLL_SECONDS)
    if log is None:
        return
    with open(log, "rb") as source, open(output, "w") as out:
        rest = b""
        while True:
            last_round = bool(ending)
            chunk = source.read()
            if chunk:
                stamp = time.time() - start
                rest += chunk
                *lines, rest = rest.split(b"\n")
                for line in lines:
                    text = line.rstrip(b"\r").decode("utf-8", "replace")
                    out.write("%.3f %s\n" % (stamp, text))
                out.flush()
            elif last_round:
                return
            else:
                time.sleep(POLL_SECONDS)


if __name__ == "__main__":
    main()
