#!/usr/bin/env python3
"""Draws the demo's pictures into arc/ (packed into arc.tva by the build):
window.bmp, the text window's background; cursor0.bmp and cursor1.bmp, the
click-wait and page-wait cursors (three 16 x 16 cells each; the top-left
pixel, black, is the transparent colour); the backgrounds sky.jpg and
night.png; the standing pictures; the sprites. Python 3 only: the JPEG and
PNG writers below are small ones of our own."""
import math
import os
import struct
import wave
import zlib


def write_bmp(path, width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def write_png(path, width, height, pixel, alpha=False):
    """An 8-bit RGB (or RGBA) PNG; pixel(x, y) gives (r, g, b[, a])."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        for x in range(width):
            raw += bytes(pixel(x, y)[: 4 if alpha else 3])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def write_jpeg(path, width, height, pixel, step=6):
    """A baseline JPEG (width and height multiples of 8, no subsampling).
    One flat quantiser `step` for every coefficient, and Huffman tables that
    give every possible symbol a code of one length: valid, if not small."""
    zigzag = sorted(((u, v) for u in range(8) for v in range(8)),
                    key=lambda p: (p[0] + p[1], p[0] if (p[0] + p[1]) % 2 else p[1]))
    basis = [[(math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16)
              for x in range(8)] for u in range(8)]
    ac_symbols = [0x00, 0xF0] + [run << 4 | size for run in range(16) for size in range(1, 11)]
    ac_code = {sym: i for i, sym in enumerate(ac_symbols)}  # 8 bits each
    out = bytearray()
    bits = [0, 0]  # buffer, count

    def put(value, length):
        for i in range(length - 1, -1, -1):
            bits[0] = bits[0] << 1 | (value >> i & 1)
            bits[1] += 1
            if bits[1] == 8:
                out.append(bits[0])
                if bits[0] == 0xFF:
                    out.append(0)
                bits[0] = bits[1] = 0

    def magnitude(v):
        size = abs(v).bit_length()
        return size, (v if v >= 0 else v + (1 << size) - 1)

    planes = [[[0.0] * width for _ in range(height)] for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)[:3]
            planes[0][y][x] = 0.299 * r + 0.587 * g + 0.114 * b - 128
            planes[1][y][x] = -0.168736 * r - 0.331264 * g + 0.5 * b
            planes[2][y][x] = 0.5 * r - 0.418688 * g - 0.081312 * b
    previous_dc = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [row[bx:bx + 8] for row in planes[c][by:by + 8]]
                rows = [[sum(basis[u][x] * line[x] for x in range(8)) for u in range(8)]
                        for line in block]
                coef = [[sum(basis[v][y] * rows[y][u] for y in range(8)) for u in range(8)]
                        for v in range(8)]
                q = [int(round(coef[v][u] / step)) for v, u in zigzag]
                size, bits_value = magnitude(q[0] - previous_dc[c])
                previous_dc[c] = q[0]
                put(size, 4)
                put(bits_value, size)
                run = 0
                for k in range(1, 64):
                    if q[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        put(ac_code[0xF0], 8)
                        run -= 16
                    size, bits_value = magnitude(q[k])
                    put(ac_code[run << 4 | size], 8)
                    put(bits_value, size)
                    run = 0
                if run:
                    put(ac_code[0x00], 8)
    if bits[1]:
        put((1 << (8 - bits[1])) - 1, 8 - bits[1])

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    counts_dc = bytes(3) + bytes([12]) + bytes(12)
    counts_ac = bytes(7) + bytes([len(ac_symbols)]) + bytes(8)
    data = b"\xff\xd8"
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, b"\x00" + bytes([step] * 64))
    data += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) +
                    b"".join(bytes([i + 1, 0x11, 0]) for i in range(3)))
    data += segment(0xC4, b"\x00" + counts_dc + bytes(range(12)) +
                    b"\x10" + counts_ac + bytes(ac_symbols))
    data += segment(0xDA, b"\x03" + b"".join(bytes([i + 1, 0x00]) for i in range(3)) +
                    b"\x00\x3f\x00")
    with open(path, "wb") as f:
        f.write(data + bytes(out) + b"\xff\xd9")


def window(x, y, width=600, height=130):
    # A deep blue that lightens towards the bottom, inside a two-pixel frame.
    if x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
        return (200, 210, 255)
    shade = 40 + 50 * y // height
    return (shade // 3, shade // 2, shade + 40)


def click_cursor(x, y):
    # A downward triangle that sinks a pixel a cell.
    cell, x = divmod(x, 16)
    top = 4 + cell
    if top <= y < top + 7 and abs(x - 7.5) <= (top + 7 - y):
        return (255, 230, 120)
    return (0, 0, 0)


def page_cursor(x, y):
    # A page whose corner folds further a cell.
    cell, x = divmod(x, 16)
    fold = 3 + 2 * cell
    if 3 <= x <= 12 and 2 <= y <= 13 and not (x > 12 - fold and y < 2 + fold - (12 - x)):
        return (160, 220, 255)
    return (0, 0, 0)


def arrow(up, lit):
    # The backlog's scroll arrows: a triangle pointing up (older pages) or
    # down (newer ones) on a dark plate; brighter under the pointer. The
    # top-left pixel stays black, the transparent colour.
    def pixel(x, y):
        if x == 0 and y == 0:
            return (0, 0, 0)
        row = y if up else 19 - y
        if 4 <= row <= 15 and abs(x - 15.5) <= (row - 4) * 1.1:
            return (255, 240, 140) if lit else (170, 170, 200)
        return (30, 30, 60)
    return pixel


def sky(x, y):
    # A morning sky over two rows of hills and a path.
    far = 300 + 30 * math.sin(x / 70.0) + 15 * math.sin(x / 23.0)
    near = 360 + 40 * math.sin(x / 110.0 + 1.3)
    if y > near:
        path = abs(x - 320 - (y - 480) * 0.6) < (y - near) * 0.5
        return (200, 180, 130) if path else (70 + y // 12, 150 + y // 20, 60)
    if y > far:
        return (110, 170, 120)
    sun = math.hypot(x - 500, y - 90)
    if sun < 40:
        return (255, 245, 200)
    glow = max(0.0, 1 - sun / 160)
    base = (120 + y // 4, 170 + y // 6, 240)
    return tuple(min(255, int(c + (255 - c) * glow * 0.6)) for c in base)


def night(x, y):
    # A night sky with stars, the moon and a house with a lit window.
    if 380 <= x < 560 and 300 <= y < 480 or 360 <= x < 580 and 300 - (x - 360 if x < 470 else 580 - x) * 0.8 <= y < 300:
        window = 430 <= x < 470 and 350 <= y < 390 or 490 <= x < 530 and 350 <= y < 390
        return (250, 220, 120) if window else (30, 25, 35)
    if y > 440:
        return (20, 40, 30)
    if math.hypot(x - 140, y - 100) < 36:
        return (240, 240, 210)
    if (x * 7919 + y * 104729) % 997 == 0:
        return (255, 255, 255)
    return (10, 15, 40 + y // 8)


KEY = (255, 0, 255)  # the transparent top-left colour of the standing pictures


def person(x, y, hair, clothes, skin=(250, 215, 185)):
    """A simple figure 160 x 340: hair, face, body and legs; None outside."""
    head = math.hypot(x - 80, y - 60)
    if head < 42 and y < 50:
        return hair
    if head < 38:
        eye = (y - 62) ** 2 + min((x - 66) ** 2, (x - 94) ** 2) < 16
        return (40, 40, 60) if eye else skin
    if 96 <= y < 110 and abs(x - 80) < 10:
        return skin
    if 110 <= y < 250 and abs(x - 80) < 30 + (y - 110) * 0.25:
        return clothes
    if 250 <= y < 335 and (abs(x - 65) < 12 or abs(x - 95) < 12):
        return (60, 50, 50)
    return None


def standing(hair, clothes):
    def pixel(x, y):
        return person(x, y, hair, clothes) or KEY
    return pixel


def friend(x, y):
    # The same figure with a soft alpha edge, for a transparent PNG.
    c = person(x, y, (140, 60, 40), (220, 80, 90))
    if c is None:
        return (0, 0, 0, 0)
    near = sum(person(x + dx, y + dy, (0, 0, 0), (0, 0, 0)) is None
               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return c + (255 - 60 * near,)


def star(x, y):
    # Three 32 x 32 cells: a star that grows and shrinks back.
    cell, x = divmod(x, 32)
    r = 8 + 4 * cell
    a = math.atan2(y - 16, x - 16)
    d = math.hypot(x - 16, y - 16)
    edge = r * (0.55 + 0.45 * abs(math.cos(2.5 * a)))
    return (255, 220 - 30 * cell, 60) if d < edge else (0, 0, 0)


def ball(x, y):
    # Four 32 x 32 cells: a ball lower in each, bounced back and forth.
    cell, x = divmod(x, 32)
    cy = 8 + 5 * cell
    d = math.hypot(x - 16, y - cy)
    if d < 7:
        return (255, 255, 255) if d < 3 and x < 16 else (80, 160, 255)
    return (0, 0, 0)


def sign(x, y):
    # Five 96 x 24 cells: a gauge that fills once and stays full.
    cell, x = divmod(x, 96)
    if x < 2 or y < 2 or x >= 94 or y >= 22:
        return (240, 240, 240)
    return (90, 200, 110) if x < 2 + 23 * cell else (30, 30, 40)


def glow(x, y):
    # Alpha layout: a golden disc on the left, its mask (black opaque) on the right.
    half, x = divmod(x, 64)
    d = math.hypot(x - 32, y - 32) / 32
    if half == 0:
        return (255, 200, 80)
    v = min(255, int(255 * d * d))
    return (v, v, v)


def ribbon(x, y):
    # A banner with notched ends in the key colour (magenta) on a green
    # ground (the top-left colour, transparent): sp_rgb_gradation paints it.
    notch = abs(y - 14) // 2
    if notch <= x < 200 - notch and 2 <= y < 26:
        return (255, 0, 255)
    return (0, 255, 0)


def photo(x, y):
    # Stripes of colour for a picture cut round by a mask file.
    return [(230, 90, 90), (240, 200, 80), (90, 190, 120), (80, 140, 230)][(x + y) // 15 % 4]


def photo_mask(x, y):
    inside = ((x - 40) / 40) ** 2 + ((y - 30) / 30) ** 2 < 1
    return (0, 0, 0) if inside else (255, 255, 255)


def write_wav(path, seconds, sample, rate=22050):
    """A 16-bit mono WAV; sample(t) gives -1..1 at t seconds."""
    frames = bytearray()
    for i in range(int(seconds * rate)):
        v = max(-1.0, min(1.0, sample(i / rate)))
        frames += struct.pack("<h", int(v * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def chime(t):
    # Two bell partials dying away.
    return 0.5 * math.exp(-4 * t) * (math.sin(2 * math.pi * 880 * t) +
                                     0.5 * math.sin(2 * math.pi * 1320 * t))


def click(t):
    return 0.6 * math.exp(-120 * t) * math.sin(2 * math.pi * 2000 * t)


def page(t):
    f = 660 if t < 0.06 else 990
    return 0.4 * math.exp(-25 * (t % 0.06)) * math.sin(2 * math.pi * f * t)


def crickets(t):
    # Chirps of a few short pulses, twice a second; the file loops.
    phase = t % 0.5
    pulse = phase < 0.15 and (phase * 40) % 1 < 0.5
    return 0.15 * math.sin(2 * math.pi * 4400 * t) if pulse else 0.0


def write_midi(path):
    """A Standard MIDI file: a gentle tune in C on a flute over soft chords."""
    def var(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, 0x80 | (n & 0x7F))
            n >>= 7
        return bytes(out)
    events = []  # (tick, bytes)
    quarter = 240
    melody = [67, 69, 67, 64, 65, 67, 72, 71, 69, 67, 65, 64, 62, 64, 60, 60]
    chords = [(48, 52, 55), (53, 57, 60), (55, 59, 62), (48, 52, 55)]
    for i, note in enumerate(melody):
        t = i * quarter * 2
        events.append((t, bytes([0x90, note, 90])))
        events.append((t + quarter * 2 - 20, bytes([0x80, note, 64])))
    for bar, chord in enumerate(chords * 2):
        t = bar * quarter * 4
        for note in chord:
            events.append((t, bytes([0x91, note, 50])))
            events.append((t + quarter * 4 - 10, bytes([0x81, note, 64])))
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90))
    track = bytes([0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0])  # 100 beats a minute
    track += bytes([0, 0xC0, 73, 0, 0xC1, 89])  # flute, warm pad
    now = 0
    for tick, data in events:
        track += var(tick - now) + data
        now = tick
    track += bytes([0, 0xFF, 0x2F, 0])
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, quarter))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "arc", "window.bmp"), 600, 130, window)
    write_bmp(os.path.join(here, "arc", "cursor0.bmp"), 48, 16, click_cursor)
    write_bmp(os.path.join(here, "arc", "cursor1.bmp"), 48, 16, page_cursor)
    for name, up, lit in (("uoncur.bmp", True, True), ("uoffcur.bmp", True, False),
                          ("doncur.bmp", False, True), ("doffcur.bmp", False, False)):
        write_bmp(os.path.join(here, "arc", name), 32, 20, arrow(up, lit))
    arc = lambda name: os.path.join(here, "arc", name)
    write_jpeg(arc("sky.jpg"), 640, 480, sky)
    write_png(arc("night.png"), 640, 480, night)
    write_bmp(arc("hero.bmp"), 160, 340, standing((50, 40, 40), (60, 90, 200)))
    write_png(arc("friend.png"), 160, 340, friend, alpha=True)
    write_bmp(arc("teacher.bmp"), 160, 340, standing((170, 170, 170), (70, 120, 80)))
    write_bmp(arc("star.bmp"), 96, 32, star)
    write_bmp(arc("ball.bmp"), 128, 32, ball)
    write_bmp(arc("sign.bmp"), 480, 24, sign)
    write_bmp(arc("glow.bmp"), 128, 64, glow)
    write_bmp(arc("ribbon.bmp"), 200, 28, ribbon)
    write_bmp(arc("photo.bmp"), 80, 60, photo)
    write_bmp(arc("photomask.bmp"), 80, 60, photo_mask)
    write_wav(arc("chime.wav"), 1.2, chime)
    write_wav(arc("click.wav"), 0.08, click)
    write_wav(arc("page.wav"), 0.15, page)
    write_wav(arc("crickets.wav"), 1.0, crickets)
    write_midi(arc("theme.mid"))
