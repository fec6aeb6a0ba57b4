#!/usr/bin/env python3
"""Draws the demo's pictures into arc/ (packed into arc.tva by the build):
window.bmp, the text window's background, and cursor0.bmp and cursor1.bmp,
the click-wait and page-wait cursors (three 16 x 16 cells each; the
top-left pixel, black, is the transparent colour)."""
import os
import struct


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


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "arc", "window.bmp"), 600, 130, window)
    write_bmp(os.path.join(here, "arc", "cursor0.bmp"), 48, 16, click_cursor)
    write_bmp(os.path.join(here, "arc", "cursor1.bmp"), 48, 16, page_cursor)
