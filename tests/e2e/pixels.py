"""Counts pixels of one colour in a rectangle of a screenshot.

Part of the real-window tests (tests/e2e/lib.sh). Usage:
    pixels.py SHOT.png SHOT.rgb X0 Y0 X1 Y1 R G B [TOL]
SHOT.rgb is the raw 8-bit RGB of SHOT.png (its size is read from the PNG
header). Counts pixels in [X0,X1) x [Y0,Y1) whose channels are each within
TOL (default 0) of R,G,B, and prints the number.
"""
import struct
import sys


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG: " + path)
    return struct.unpack(">II", head[16:24])


def main(argv):
    if len(argv) not in (10, 11):
        sys.exit(__doc__)
    width, height = png_size(argv[1])
    with open(argv[2], "rb") as f:
        data = f.read()
    if len(data) != width * height * 3:
        sys.exit("raw size does not match %dx%d" % (width, height))
    x0, y0, x1, y1, r, g, b = (int(v) for v in argv[3:10])
    tol = int(argv[10]) if len(argv) == 11 else 0
    x0, y0 = max(0, x0), max(0, y0)
    x1, y1 = min(width, x1), min(height, y1)
    found = 0
    for y in range(y0, y1):
        row = data[(y * width + x0) * 3:(y * width + x1) * 3]
        for i in range(0, len(row), 3):
            if (abs(row[i] - r) <= tol and abs(row[i + 1] - g) <= tol
                    and abs(row[i + 2] - b) <= tol):
                found += 1
    print(found)


if __name__ == "__main__":
    main(sys.argv)
