#!/usr/bin/env python3
"""Kills the processes of one installation hard (SIGKILL) once a moment of
their work has come, for the tests that check what a killed launcher
leaves behind.

    kill_watch.py --match REGEX --out FILE [--delay-ms N] [--timeout-s S]
                  TRIGGER

The processes are those whose command line (/proc/<pid>/cmdline, the
arguments joined by blanks) matches REGEX, ignoring case; this watcher and
whatever runs it are never among them.

TRIGGER, one of:
  --log-text FOLDER TEXT    TEXT is written to a *.log file in FOLDER or in
                            FOLDER/logs after the watcher started (a log that
                            was there before counts only with occurrences
                            beyond those it had then);
  --file-size PATH N        the file at PATH was written after the watcher
                            started and holds N bytes or more;
  --number PATH N           the file at PATH holds a decimal number >= N (the
                            distributor server's "<file>.sent");
  --exists PATH             the file at PATH exists.

Once the trigger holds, the watcher waits --delay-ms, kills every matching
process and, for a further second, every matching process that appears
(one the killed one was starting). FILE.ready receives "ready" once the
watcher watches; FILE receives one line at the end:
  killed <count> <ms>   processes killed, ms after the trigger held;
  missed                the trigger held but no process was left to kill;
  ended                 the processes ended before the trigger held;
  timeout               neither happened within --timeout-s.
"""
import argparse
import os
import re
import signal
import sys
import time

POLL = 0.002
# Matching processes must have appeared by then; once they have, none may
# be seen for this long before they count as ended (a launcher restarting
# into its copy leaves no gap, but the scan is not atomic).
APPEAR_S = 30.0
GONE_S = 1.5
AFTER_KILL_S = 1.0


def command_lines():
    me = {os.getpid(), os.getppid()}
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in me:
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                raw = f.read()
        except OSError:
            continue
        yield int(entry), raw.replace(b"\0", b" ").decode("utf-8", "replace")


def matching(pattern):
    return [pid for pid, line in command_lines()
            if pattern.search(line) and "kill_watch" not in line]


def log_counts(folder, text):
    counts = {}
    for place in (folder, os.path.join(folder, "logs")):
        try:
            names = os.listdir(place)
        except OSError:
            continue
        for name in names:
            if not name.lower().endswith(".log"):
                continue
            try:
                with open(os.path.join(place, name), "rb") as f:
                    counts[name] = counts.get(name, 0) + f.read().count(text)
            except OSError:
                pass
    return counts


def make_trigger(args, started):
    if args.log_text:
        folder, text = args.log_text[0], args.log_text[1].encode("utf-8")
        before = log_counts(folder, text)

        def logged():
            now = log_counts(folder, text)
            return any(count > before.get(name, 0) for name, count in now.items())
        return logged
    if args.file_size:
        path, least = args.file_size[0], int(args.file_size[1])

        def grown():
            try:
                status = os.stat(path)
            except OSError:
                return False
            return status.st_mtime >= started and status.st_size >= least
        return grown
    if args.number:
        path, least = args.number[0], int(args.number[1])

        def reached():
            try:
                with open(path) as f:
                    text = f.read().strip()
            except OSError:
                return False
            return text.isdigit() and int(text) >= least
        return reached
    path = args.exists
    return lambda: os.path.exists(path)


def kill_all(pattern, killed):
    """Kills the matching processes; killed is the set of those killed."""
    for pid in matching(pattern):
        try:
            os.kill(pid, signal.SIGKILL)
            killed.add(pid)
        except OSError:
            pass


def watch(args, out):
    pattern = re.compile(args.match, re.IGNORECASE)
    # The file's own clock: a file written after this moment is newer.
    started = time.time() - 0.05
    trigger = make_trigger(args, started)
    out.write("ready\n")
    out.flush()
    begin = time.monotonic()
    seen_at = None
    while True:
        now = time.monotonic()
        if trigger():
            break
        if now - begin > args.timeout_s:
            return "timeout"
        # The scan of /proc is dearer than the trigger: a few times a second.
        if int(now * 10) != int((now - POLL) * 10) or seen_at is None:
            if matching(pattern):
                seen_at = now
            elif (seen_at is not None and now - seen_at > GONE_S) or \
                    (seen_at is None and now - begin > APPEAR_S):
                return "ended"
        time.sleep(POLL)
    fired = time.monotonic()
    time.sleep(args.delay_ms / 1000.0)
    killed = set()
    kill_all(pattern, killed)
    if not killed:
        return "missed"
    took = int((time.monotonic() - fired) * 1000)
    until = time.monotonic() + AFTER_KILL_S
    while time.monotonic() < until:
        kill_all(pattern, killed)
        time.sleep(0.01)
    return "killed %d %d" % (len(killed), took)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--match", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--timeout-s", type=float, default=120.0)
    trigger = parser.add_mutually_exclusive_group(required=True)
    trigger.add_argument("--log-text", nargs=2)
    trigger.add_argument("--file-size", nargs=2)
    trigger.add_argument("--number", nargs=2)
    trigger.add_argument("--exists")
    args = parser.parse_args()
    with open(args.out + ".ready", "w") as out:
        result = watch(args, out)
    # The result appears whole: the test waits for this file.
    with open(args.out + ".tmp", "w") as f:
        f.write(result + "\n")
    os.replace(args.out + ".tmp", args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
