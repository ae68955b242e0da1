"""PNG reading in plain Python for the shell tests, no imaging library needed:
its chunks, and the pixels of an 8-bit image that is not interlaced."""
import struct
import zlib


def chunks(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind.decode("latin-1"), data[at + 8:at + 8 + length]
        at += 12 + length


def pixels(path):
    """Rows of pixel tuples: (r, g, b, a) for RGB and RGBA (RGB as opaque), (v,) for grey."""
    idat, width, height, channels, colour = b"", 0, 0, 4, 6
    for kind, body in chunks(path):
        if kind == "IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (0, 2, 6) and interlace == 0, path
            channels = {0: 1, 2: 3, 6: 4}[colour]
        elif kind == "IDAT":
            idat += body
    raw, stride, rows, previous = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1: line[i] = (line[i] + left) & 255
            elif kind == 2: line[i] = (line[i] + up) & 255
            elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return rows
