"""Checks the reports one acceptance step sent (the keyboard's log lines on
standard input) against the step's lines in the expected file; prints why it
failed, or nothing.

Each expected line is the start of one report; the lines must come in their
order, and a report that starts like one of them must be one of them: a
command sent twice where it is expected once fails. A line ending in " +"
stands for one or more such reports (a stream of frames)."""
import sys
from collections import Counter

expected_file, step = sys.argv[1], sys.argv[2]
wanted = []
for line in open(expected_file, encoding="utf-8"):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    name, _, hexes = line.partition(":")
    if name.strip() == step:
        wanted.append(hexes.strip())

# "<ms> <mode> <kind> <hex bytes>"; the hex part only.
sent = [" ".join(l.split()[3:]) for l in sys.stdin if len(l.split()) > 3]
status_query = "00 aa 55 cc 33 0e"
if not wanted:
    other = [s for s in sent if not s.startswith(status_query)]
    if other:
        print("sent what it should not: " + other[0][:60])
    sys.exit(0)

streams = {w[:-2].strip() for w in wanted if w.endswith(" +")}
prefixes = [w[:-2].strip() if w.endswith(" +") else w for w in wanted]
at = 0
for w in prefixes:
    while at < len(sent) and not sent[at].startswith(w):
        at += 1
    if at == len(sent):
        print(f"'{w}' never came ({len(sent)} reports)")
        sys.exit(0)
    at += 1
want_count = Counter(p for p in prefixes if p not in streams)
for p, n in want_count.items():
    got = sum(1 for s in sent if s.startswith(p))
    if got != n:
        seen = ", ".join(" ".join(x.split()[5:7]) for x in sent if not x.startswith(status_query))
        print(f"'{p}' came {got} times, not {n} (commands: {seen})")
        sys.exit(0)
