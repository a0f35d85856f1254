"""Reads colour frames (hex bytes of the keyboard's colour reports, one per
line) and answers whether they are all dark ("dark") or whether one of them
lights a key ("lit"): exit 0 when so, 1 otherwise."""
import sys

want = sys.argv[1]
# A colour report: report id, the four header bytes, 0xf0, then its chunk's
# numbers; the colours follow the first 8 bytes.
lit = False
for line in sys.stdin:
    data = [int(b, 16) for b in line.split()]
    if any(data[8:]):
        lit = True
sys.exit(0 if lit == (want == "lit") else 1)
