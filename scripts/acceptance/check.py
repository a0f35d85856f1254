"""Checks the reports one acceptance step sent (the keyboard's log lines on
standard input) against the step's lines in the expected file; prints why it
failed, or nothing."""
import sys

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
    other = [s for s in sent if not s.startswith(status_query) and not s.startswith("00 aa 55 cc 33 0e")]
    if other:
        print("sent what it should not: " + other[0][:60])
    sys.exit(0)
at = 0
for w in wanted:
    while at < len(sent) and not sent[at].startswith(w):
        at += 1
    if at == len(sent):
        print(f"'{w}' never came ({len(sent)} reports)")
        sys.exit(0)
    at += 1
