#!/usr/bin/python3
"""Writes the BMP corpus of tests/data/bmp: files written by ImageMagick and
Pillow, and for each the pixels the writer's own reader gets back from it.

For every file X.bmp it writes X.rgba (width * height * 4 bytes, top row
first) and a line of manifest.txt:

    X.bmp WIDTH HEIGHT MASK

MASK is the hex AND-mask (RRGGBBAA) the test applies to both sides before
comparing: F8FCF8FF for 5-6-5 and F8F8F8FF for 5-5-5 data, because the
writers' readers widen 5- and 6-bit components by repeating their top bits
while decode_bmp leaves the low bits 0; FFFFFFFF elsewhere.

Run it again only to change the corpus (needs `tools/deps.sh corpus`):
tools/make_bmp_corpus.py
"""
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "bmp")
CONVERT = "/usr/bin/convert"


def source(width, height, alpha):
    """A picture with flat blocks (encoded runs) and gradients (absolute runs)."""
    im = Image.new("RGBA", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            if x < width // 3:
                block = (x // 5 + y // 4) % 4
                rgb = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (240, 240, 240)][block]
            else:
                rgb = ((x * 255) // (width - 1), (y * 255) // (height - 1), (x * 7 + y * 13) % 256)
            a = (x * y * 5) % 256 if alpha else 255
            px[x, y] = (*rgb, a)
    return im if alpha else im.convert("RGB")


def magick_pixels(path):
    raw = subprocess.run([CONVERT, path, "-depth", "8", "rgba:-"], check=True,
                         capture_output=True).stdout
    with Image.open(path) as im:  # only for the size
        return im.size, raw


def pillow_pixels(path, alpha_from=None):
    with Image.open(path) as im:
        rgba = im.convert("RGBA")
    if alpha_from is not None:
        # Pillow reads 32-bit BI_RGB data as RGB; the alpha bytes it stored
        # are those of the picture it was given.
        rgba.putalpha(alpha_from.getchannel("A"))
    return rgba.size, rgba.tobytes()


def magick(name, src, *args, mask="FFFFFFFF"):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "src.png")
        src.save(png)
        out = os.path.join(OUT, name)
        fmt = args[-1]
        subprocess.run([CONVERT, png, *args[:-1], f"{fmt}:{out}"], check=True)
    size, raw = magick_pixels(out)
    return name, size, raw, mask


def pillow(name, im, alpha_from=None):
    out = os.path.join(OUT, name)
    im.save(out)
    size, raw = pillow_pixels(out, alpha_from)
    return name, size, raw, "FFFFFFFF"


def top_down_copy(name, bottom_up_name):
    """A top-down copy of an uncompressed file: rows reversed, height negated."""
    with open(os.path.join(OUT, bottom_up_name), "rb") as f:
        data = bytearray(f.read())
    offset, = struct.unpack_from("<i", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    stride = ((width * bits + 31) // 32) * 4
    rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
    data[offset:offset + stride * height] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -height)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    rgb = source(61, 23, alpha=False)
    rgba = source(61, 23, alpha=True)
    small = source(13, 7, alpha=False)
    entries = [
        magick("im-pal1.bmp", rgb, "-colors", "2", "BMP3"),
        magick("im-pal4.bmp", rgb, "-colors", "16", "BMP3"),
        magick("im-pal8.bmp", rgb, "-colors", "200", "-compress", "none", "BMP3"),
        magick("im-rle8-w61.bmp", rgb, "-colors", "200", "-compress", "RLE", "BMP3"),
        magick("im-rle8-w13.bmp", small, "-colors", "12", "-compress", "RLE", "BMP3"),
        magick("im-rgb565.bmp", rgb, "-define", "bmp:subtype=RGB565", "BMP", mask="F8FCF8FF"),
        magick("im-rgb555.bmp", rgb, "-define", "bmp:subtype=RGB555", "BMP", mask="F8F8F8FF"),
        magick("im-rgb24.bmp", rgb, "BMP3"),
        magick("im-rgba32.bmp", rgba, "BMP"),
        magick("im-core24.bmp", rgb, "BMP2"),
        magick("im-core-pal4.bmp", rgb, "-colors", "16", "BMP2"),
        pillow("pil-1.bmp", rgb.convert("1")),
        pillow("pil-l8.bmp", rgb.convert("L")),
        pillow("pil-p8.bmp", rgb.quantize(100)),
        pillow("pil-rgb24.bmp", rgb),
        pillow("pil-rgba32.bmp", rgba, alpha_from=rgba),
    ]
    top_down_copy("pil-rgb24-topdown.bmp", "pil-rgb24.bmp")
    entries.append(("pil-rgb24-topdown.bmp",
                    *pillow_pixels(os.path.join(OUT, "pil-rgb24-topdown.bmp")), "FFFFFFFF"))
    with open(os.path.join(OUT, "manifest.txt"), "w") as manifest:
        for name, (w, h), raw, mask in entries:
            assert len(raw) == w * h * 4, name
            with open(os.path.join(OUT, name[:-4] + ".rgba"), "wb") as f:
                f.write(raw)
            manifest.write(f"{name} {w} {h} {mask}\n")


if __name__ == "__main__":
    sys.exit(main())
