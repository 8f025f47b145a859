#!/usr/bin/env python3
"""Prints the reliability campaign's table from the report file the tests
append "<key>\t<value>" lines to, and ctest's log of the run.

    campaign_table.py REPORT CTEST_LOG

Keys are grouped by their first part (kill, soak, resources, damage, ...);
a key reported more than once (several test cases) adds up when its values
are counts and lists every value otherwise.
"""
import collections
import re
import sys

TITLES = {
    "kill": "Killed update runs",
    "soak": "Soak against a misbehaving server",
    "resources": "Resources of a long session (slope per reading)",
    "disk": "Full disk",
    "damage": "Damaged input per parser (cases)",
}


def main():
    report_path, log_path = sys.argv[1], sys.argv[2]
    values = collections.OrderedDict()
    with open(report_path, encoding="utf-8", errors="replace") as report:
        for line in report:
            key, _, value = line.rstrip("\r\n").partition("\t")
            if key:
                values.setdefault(key, []).append(value)
    groups = collections.OrderedDict()
    for key, found in values.items():
        group, _, rest = key.partition(".")
        groups.setdefault(group, []).append((rest or group, found))
    for group, rows in groups.items():
        print(TITLES.get(group, group))
        width = max(len(name) for name, _ in rows)
        for name, found in rows:
            if all(re.fullmatch(r"-?\d+", v) for v in found):
                shown = str(sum(int(v) for v in found))
            else:
                shown = ", ".join(found)
            print(f"  {name:<{width}}  {shown}")
        print()
    with open(log_path, encoding="utf-8", errors="replace") as log:
        text = log.read()
    summary = re.search(r"(\d+)% tests passed, (\d+) tests failed out of (\d+)", text)
    crashes = len(re.findall(r"\*\*\*Exception|SEGFAULT|Child aborted", text))
    timeouts = len(re.findall(r"\*\*\*Timeout", text))
    print("Tests")
    if summary:
        print(f"  run        {summary.group(3)}")
        print(f"  failed     {summary.group(2)}")
    else:
        print("  no ctest summary: see the log")
    print(f"  crashes    {crashes}")
    print(f"  time-outs  {timeouts}")
    for failed in re.findall(r"^\s+\d+ - (\S+) \(", text, re.M):
        print(f"  failed: {failed}")


if __name__ == "__main__":
    main()
