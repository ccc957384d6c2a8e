#!/usr/bin/python3
"""An independent model of the icon engine's arithmetic, for its tests.

  iconmodel.py recolor IN.png OUT.raw THEME TOL_R TOL_G TOL_B IGNORE_TRANSPARENT
      Reads a PNG with python3-pil, premultiplies it as the toolkit does,
      recolours every pixel by the authoring-palette rule and writes the
      premultiplied result as 32-bit ARGB words, little-endian, row by row.
      THEME is twelve comma-separated RRGGBB colours in role order.
  iconmodel.py hash
      Prints the hash of a default icon theme: the folded MD5 of all 96
      colours, four bytes each.
"""

import hashlib
import struct
import sys

# The Normal/Off colours icons are authored in, by role.
AUTHORING = [0x888888, 0x000000, 0x181818, 0x8E1827, 0xFFFFFF, 0xA9ACB0,
             0x00E1FF, 0x00FF00, 0x170000, 0xDB9B11, 0xFF0000, 0x00B61D]

# Default colours by role for the groups Normal, Disabled, Active, Selected.
DEFAULTS = [
    (0x888888, 0x888888, 0x888888, 0xFFFFFF), (0x000000, 0x666666, 0x000000, 0x000000),
    (0x181818, 0x666666, 0x2C2C2C, 0x181818), (0x8E1827, 0x7B5D60, 0x8F2735, 0xA31426),
    (0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF), (0xA9ACB0, 0xA9ACB0, 0xA9ACB0, 0xA9ACB0),
    (0x00E1FF, 0x00E1FF, 0x00E1FF, 0x00E1FF), (0x00FF00, 0x66AA66, 0x00FF00, 0x00FF00),
    (0x170000, 0x333388, 0x333388, 0x333388), (0xDB9B11, 0x8B8B61, 0xDB9B11, 0xDB9B11),
    (0xFF0000, 0xAA6666, 0xFF0000, 0xFF0000), (0x00B61D, 0x34B24E, 0x00B61D, 0x00B61D),
]


def premultiply_component(c, a):
    t = c * a
    return (t + (t >> 8) + 0x80) >> 8


def premultiply(r, g, b, a):
    return (premultiply_component(r, a), premultiply_component(g, a),
            premultiply_component(b, a), a)


def unpremultiply(r, g, b, a):
    if a == 255:
        return r, g, b
    if a == 0:
        return 0, 0, 0
    inverse = 0x00FF00FF // a
    return tuple((c * inverse + 0x8000) >> 16 for c in (r, g, b))


def recolor(args):
    from PIL import Image
    source, target, theme, tol_r, tol_g, tol_b, ignore = args
    theme = [int(c, 16) for c in theme.split(",")]
    tol = (int(tol_r), int(tol_g), int(tol_b))
    ignore = ignore == "1"
    image = Image.open(source).convert("RGBA")
    out = bytearray()
    for (r, g, b, a) in image.getdata():
        pr, pg, pb, pa = premultiply(r, g, b, a)
        result = (pr, pg, pb, pa)
        if not (ignore and pa == 0):
            cr, cg, cb = unpremultiply(pr, pg, pb, pa)
            for role in range(1 if ignore else 0, 12):
                ar, ag, ab = (AUTHORING[role] >> 16) & 255, (AUTHORING[role] >> 8) & 255, AUTHORING[role] & 255
                if abs(cr - ar) <= tol[0] and abs(cg - ag) <= tol[1] and abs(cb - ab) <= tol[2]:
                    t = theme[role]
                    result = premultiply((t >> 16) & 255, (t >> 8) & 255, t & 255, pa)
                    break
        rr, rg, rb, ra = result
        out += struct.pack("<I", (ra << 24) | (rr << 16) | (rg << 8) | rb)
    with open(target, "wb") as f:
        f.write(out)


def theme_hash():
    data = bytearray()
    for role in range(12):
        for group in range(4):
            for _state in range(2):
                data += struct.pack(">I", 0xFF000000 | DEFAULTS[role][group])
    digest = hashlib.md5(bytes(data)).digest()
    value = struct.unpack(">Q", digest[:8])[0] ^ struct.unpack(">Q", digest[8:])[0]
    print(value)


if __name__ == "__main__":
    if len(sys.argv) == 9 and sys.argv[1] == "recolor":
        recolor(sys.argv[2:])
    elif len(sys.argv) == 2 and sys.argv[1] == "hash":
        theme_hash()
    else:
        sys.exit(__doc__)
