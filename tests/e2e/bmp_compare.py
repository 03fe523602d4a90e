"""Compares a 32-bit bitmap file with a screenshot, pixel by pixel.

Part of the real-window tests (tests/e2e/screenshot_test.sh). Usage:
    bmp_compare.py FILE.bmp SHOT.png SHOT.rgb Y0 Y1
SHOT.rgb is the raw 8-bit RGB of SHOT.png. Prints the number of pixels that
differ outside the rows [Y0, Y1) (a band whose text changes from frame to
frame), or exits with a message when the file is not an uncompressed 32-bit
bottom-up bitmap of the screenshot's size.
"""
import struct
import sys


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    with open(argv[1], "rb") as f:
        bmp = f.read()
    with open(argv[2], "rb") as f:
        head = f.read(24)
    width, height = struct.unpack(">II", head[16:24])
    with open(argv[3], "rb") as f:
        rgb = f.read()
    y0, y1 = int(argv[4]), int(argv[5])
    if bmp[:2] != b"BM":
        sys.exit("no BM signature")
    off, = struct.unpack("<I", bmp[10:14])
    bw, bh, planes, bits, compression = struct.unpack("<iiHHI", bmp[18:34])
    if (bw, bh, bits, compression) != (width, height, 32, 0):
        sys.exit("bitmap %dx%d at %d bits, compression %d; screen %dx%d" %
                 (bw, bh, bits, compression, width, height))
    if len(bmp) != off + width * height * 4 or len(rgb) != width * height * 3:
        sys.exit("sizes do not match")
    differ = 0
    for y in range(height):
        if y0 <= y < y1:
            continue
        row = off + (height - 1 - y) * width * 4
        for x in range(width):
            b, g, r = bmp[row + 4 * x:row + 4 * x + 3]
            i = (y * width + x) * 3
            if (r, g, b) != (rgb[i], rgb[i + 1], rgb[i + 2]):
                differ += 1
    print(differ)


if __name__ == "__main__":
    main(sys.argv)
