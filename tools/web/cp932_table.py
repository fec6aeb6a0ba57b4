#!/usr/bin/env python3
"""Writes the CP932 (Windows Shift-JIS) table for builds whose C library has
no CP932 iconv (WebAssembly's): the code point of every single byte and of
every lead-and-trail pair, and the pairs an encoder never writes (a
character with two forms is written in the other), all as this machine's
glibc iconv has them, so that the web build converts as the native one does.
Usage: cp932_table.py OUT.inc"""
import ctypes
import ctypes.util
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = range(0x40, 0xFD)

libc = ctypes.CDLL(ctypes.util.find_library("c"))
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t)]


def converter(to, source):
    cd = libc.iconv_open(to, source)
    if cd in (None, ctypes.c_void_p(-1).value):
        sys.exit("cp932_table.py: the C library's iconv has no " + source.decode())

    def convert(data):
        """The whole of `data` converted, or None."""
        libc.iconv(cd, None, None, None, None)
        source_buffer = ctypes.create_string_buffer(data, len(data))
        target_buffer = ctypes.create_string_buffer(16)
        source_at = ctypes.c_char_p(ctypes.addressof(source_buffer))
        target_at = ctypes.c_char_p(ctypes.addressof(target_buffer))
        source_left, target_left = ctypes.c_size_t(len(data)), ctypes.c_size_t(16)
        done = libc.iconv(cd, ctypes.byref(source_at), ctypes.byref(source_left),
                          ctypes.byref(target_at), ctypes.byref(target_left))
        if done == ctypes.c_size_t(-1).value or source_left.value:
            return None
        return target_buffer.raw[:16 - target_left.value]
    return convert


def main():
    decode = converter(b"UTF-32LE", b"CP932")
    encode = converter(b"CP932", b"UTF-32LE")

    def point(data):
        out = decode(data)
        return int.from_bytes(out, "little") if out and len(out) == 4 else 0

    singles = [0 if c in LEADS else point(bytes([c])) for c in range(256)]
    pairs, decode_only = [], []
    for lead in LEADS:
        for trail in TRAILS:
            data = bytes([lead, trail])
            p = point(data)
            pairs.append(p)
            if p and encode(p.to_bytes(4, "little")) != data:
                decode_only.append(len(pairs) - 1)
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write("// Made by tools/web/cp932_table.py from glibc's CP932 iconv.\n")
        for name, values in (("kCp932Singles", singles), ("kCp932Pairs", pairs),
                             ("kCp932DecodeOnly", decode_only)):
            out.write("constexpr uint16_t %s[] = {\n" % name)
            for i in range(0, len(values), 12):
                out.write("    " + ", ".join("0x%04X" % v for v in values[i:i + 12]) + ",\n")
            out.write("};\n")


if __name__ == "__main__":
    main()
