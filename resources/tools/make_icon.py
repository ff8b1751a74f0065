#!/usr/bin/env python3
"""Draws the Brennix logo, resources/icon_1024.png (1024 x 1024 RGBA).

Standard library only, so the icon can be rebuilt on any machine:
    python3 resources/tools/make_icon.py

The mark: a rounded tile in deep blue with a soft glow, carrying two periods of a
phase-distorted cosine (the synthesizer's own way of bending a wave), drawn as a thick
stroke that runs from amber to coral, over a thin ring.
"""

import math
import os
import struct
import zlib

SIZE = 1024
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "icon_1024.png")


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def pd_wave(phase, dcw):
    """Phase-distorted cosine: the phase runs fast, then slow, giving a saw-like bend."""
    k = clamp(0.5 - 0.5 * dcw, 0.01, 0.5)
    a = (0.5 - k) / (1.0 - k)
    b = (0.5 - k) / k
    return math.cos(2.0 * math.pi * (phase + min(a * (1.0 - phase), b * phase)))


def rounded_box_distance(x, y, cx, cy, half, radius):
    qx = abs(x - cx) - (half - radius)
    qy = abs(y - cy) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def curve_point(t):
    """A point of the wave's centre line, t running 0 .. 1 from left to right."""
    phase = (t * 2.0) % 1.0
    # The bend grows from left to right, as a DCW envelope would open it.
    dcw = 0.15 + 0.6 * t
    return 212.0 + 600.0 * t, 512.0 - 170.0 * pd_wave(phase, dcw)


def build_stroke_coverage(half_width):
    """Stamps discs along the curve at sub-pixel steps; the largest coverage wins."""
    coverage = [0.0] * (SIZE * SIZE)
    points = []
    t, step = 0.0, 0.0002
    last = curve_point(0.0)
    points.append(last)
    while t < 1.0:
        t = min(1.0, t + step)
        p = curve_point(t)
        if math.hypot(p[0] - last[0], p[1] - last[1]) >= 0.75 or t >= 1.0:
            points.append(p)
            last = p
    reach = int(half_width + 2)
    for (cx, cy) in points:
        x0, x1 = max(0, int(cx) - reach), min(SIZE - 1, int(cx) + reach)
        y0, y1 = max(0, int(cy) - reach), min(SIZE - 1, int(cy) + reach)
        for py in range(y0, y1 + 1):
            dy = py + 0.5 - cy
            base = py * SIZE
            for px in range(x0, x1 + 1):
                d = math.hypot(px + 0.5 - cx, dy)
                c = 1.0 - smoothstep(half_width - 1.0, half_width + 1.0, d)
                if c > coverage[base + px]:
                    coverage[base + px] = c
    return coverage


def render():
    background_top = (20.0, 24.0, 52.0)
    background_bottom = (8.0, 9.0, 22.0)
    stroke_left = (255.0, 190.0, 70.0)
    stroke_right = (255.0, 92.0, 110.0)
    ring_colour = (120.0, 140.0, 255.0)

    stroke_coverage = build_stroke_coverage(22.0)
    rows = []

    for py in range(SIZE):
        row = bytearray([0])  # filter type 0 for this scanline
        y = py + 0.5
        for px in range(SIZE):
            x = px + 0.5
            d = rounded_box_distance(x, y, 512.0, 512.0, 480.0, 190.0)
            tile = 1.0 - smoothstep(-1.0, 1.0, d)
            if tile <= 0.0:
                row += b"\x00\x00\x00\x00"
                continue

            colour = mix(background_top, background_bottom, y / SIZE)

            # Soft glow behind the wave.
            r = math.hypot(x - 512.0, y - 512.0)
            glow = math.exp(-(r / 300.0) ** 2) * 0.55
            colour = mix(colour, (60.0, 50.0, 140.0), glow)

            # Thin ring.
            ring = 1.0 - smoothstep(2.0, 4.5, abs(r - 372.0))
            colour = mix(colour, ring_colour, ring * 0.55)

            # The wave stroke.
            coverage = stroke_coverage[py * SIZE + px]
            if coverage > 0.0:
                t = clamp((x - 212.0) / 600.0, 0.0, 1.0)
                stroke = mix(stroke_left, stroke_right, t)
                colour = mix(colour, stroke, coverage)

            # Faint highlight along the top edge of the tile.
            colour = mix(colour, (255.0, 255.0, 255.0), 0.06 * smoothstep(400.0, 0.0, y) * tile)

            row += bytes((int(clamp(colour[0], 0, 255)),
                          int(clamp(colour[1], 0, 255)),
                          int(clamp(colour[2], 0, 255)),
                          int(round(255.0 * tile))))
        rows.append(bytes(row))
    return b"".join(rows)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, raw):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", header)
    data += png_chunk(b"IDAT", zlib.compress(raw, 9))
    data += png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    write_png(OUT, render())
    print("wrote", OUT)
