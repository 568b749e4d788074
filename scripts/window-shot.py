# Checks a screenshot of the program's window taken with xwd, and keeps it as a PNG for a
# person to look at: fails when the screen is blank (a handful of colours) or when the
# banner's green is missing.
#   python3 scripts/window-shot.py SHOT.xwd SHOT.png
import struct
import sys
import zlib

MIN_COLOURS = 64
MIN_GREEN_PIXELS = 2000


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, line_bytes, colours = header[7], header[11], header[12], header[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"window-shot: {bits_per_pixel} bits a pixel is not read here")
    step = bits_per_pixel // 8
    start = header_size + colours * 12
    rows = []
    for y in range(height):
        line = data[start + y * line_bytes:start + y * line_bytes + width * step]
        row = []
        for x in range(width):
            pixel = line[x * step:x * step + step]
            if byte_order != 0:  # most significant byte first
                pixel = pixel[::-1]
            row.append((pixel[2], pixel[1], pixel[0]))
        rows.append(row)
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


width, height, rows = read_xwd(sys.argv[1])
write_png(sys.argv[2], width, height, rows)
colours = {pixel for row in rows for pixel in row}
green = sum(1 for row in rows for r, g, b in row if g > r + 25 and g > b + 25)
print(f"window-shot: {width}x{height}, {len(colours)} colours, {green} green pixels")
if len(colours) < MIN_COLOURS:
    sys.exit("window-shot: the screen is blank")
if green < MIN_GREEN_PIXELS:
    sys.exit("window-shot: the banner's green is missing")
