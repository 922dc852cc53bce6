#!/usr/bin/env python3
"""Reads a CTest LastTest.log and prints, as one regex alternation, the failed tests whose
Google Test run passed and whose only fault is LeakSanitizer's own tracer crash. Prints nothing
when any failed test failed for another reason (or none did)."""
import re
import sys

MARK = "LeakSanitizer has encountered a fatal error"


def main(path):
    blocks, name, lines = {}, None, []
    with open(path, errors="replace") as log:
        for line in log:
            m = re.match(r"^\d+/\d+ Testing: (.+)$", line.rstrip("\n"))
            if m:
                if name:
                    blocks[name] = lines
                name, lines = m.group(1), []
            elif name:
                lines.append(line)
    if name:
        blocks[name] = lines
    crashed = []
    for test, out in blocks.items():
        text = "".join(out)
        if "Test Failed." not in text:
            continue
        if MARK not in text or "[  PASSED  ]" not in text or "[  FAILED  ]" in text:
            return ""
        crashed.append(re.escape(test))
    return "|".join(crashed)


if __name__ == "__main__":
    print(main(sys.argv[1]))
