#!/usr/bin/env python3
"""Compiles a resource description (see README.md, "Module resources") into the bytes of a
module's .vemo_rsrc section.

    ResourceCompiler.py DESCRIPTION OUT [DEPFILE]

The section: "VRSRC1\\0\\0", a little-endian u32 count, then count entries of seven u32 (type
id, type name offset, name id, name offset, language, data offset, data size; an id of 0 means
the name at its offset, a UTF-8 text ended by 0; offsets from the start of the section), then
the texts and the data.
"""
import os
import re
import shlex
import struct
import sys

TYPES = {
    "CURSOR": 1, "BITMAP": 2, "ICON": 3, "MENU": 4, "DIALOG": 5, "STRING": 6, "ACCELERATORS": 9,
    "RCDATA": 10, "GROUP_CURSOR": 12, "GROUP_ICON": 14, "VERSION": 16, "HTML": 23,
}
VIRTUAL_KEYS = {
    "VK_BACK": 0x08, "VK_TAB": 0x09, "VK_RETURN": 0x0D, "VK_ESCAPE": 0x1B, "VK_SPACE": 0x20,
    "VK_PRIOR": 0x21, "VK_NEXT": 0x22, "VK_END": 0x23, "VK_HOME": 0x24, "VK_LEFT": 0x25,
    "VK_UP": 0x26, "VK_RIGHT": 0x27, "VK_DOWN": 0x28, "VK_INSERT": 0x2D, "VK_DELETE": 0x2E,
    **{"VK_F%d" % i: 0x6F + i for i in range(1, 25)},
}
MENU_FLAGS = {"GRAYED": 0x01, "INACTIVE": 0x02, "CHECKED": 0x08, "MENUBARBREAK": 0x20, "MENUBREAK": 0x40,
              "HELP": 0x4000}


class Error(Exception):
    pass


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def number(text):
    return int(text, 0)


def name_key(text):
    """An id (a number) or a name (upper case, compared without case)."""
    try:
        return number(text), None
    except ValueError:
        return 0, text.upper()


class Compiler:
    def __init__(self, path):
        self.path = path
        self.base = os.path.dirname(os.path.abspath(path))
        self.entries = []  # (type id, type name, name id, name, language, data)
        self.language = 0
        self.strings = {}  # language -> {id: text}
        self.next_image_id = 1
        self.depends = [os.path.abspath(path)]

    def add(self, type_, name, data, language=None):
        type_id, type_name = (TYPES[type_], None) if type_ in TYPES else name_key(type_)
        name_id, name_name = name if isinstance(name, tuple) else name_key(name)
        lang = self.language if language is None else language
        for e in self.entries:
            if e[:5] == (type_id, type_name, name_id, name_name, lang):
                raise Error("resource %s %s given twice" % (type_, name))
        self.entries.append((type_id, type_name, name_id, name_name, lang, bytes(data)))

    def read(self, relative):
        p = os.path.join(self.base, relative)
        self.depends.append(os.path.abspath(p))
        with open(p, "rb") as f:
            return f.read()

    def image_id(self):
        i = self.next_image_id
        self.next_image_id += 1
        return (i, None)

    def icon(self, name, data, cursor):
        if len(data) < 6:
            raise Error("icon file too short")
        reserved, kind, count = struct.unpack_from("<HHH", data)
        if reserved != 0 or kind != (2 if cursor else 1) or count == 0 or 6 + 16 * count > len(data):
            raise Error("not an %s file" % ("cursor" if cursor else "icon"))
        group = struct.pack("<HHH", 0, 2 if cursor else 1, count)
        for i in range(count):
            w, h, colors, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
            if offset + size > len(data):
                raise Error("icon entry outside the file")
            image = data[offset:offset + size]
            iid = self.image_id()
            if cursor:
                # planes and bits of a cursor directory are its hotspot.
                self.add("CURSOR", iid, struct.pack("<HH", planes, bits) + image)
                group += struct.pack("<HHHHIH", w or 256, 2 * (h or 256), 1, 32, size + 4, iid[0])
            else:
                self.add("ICON", iid, image)
                group += struct.pack("<BBBBHHIH", w, h, colors, 0, planes, bits, size, iid[0])
        self.add("GROUP_CURSOR" if cursor else "GROUP_ICON", name, group)

    def block(self, lines, i):
        """The lines of a block up to its END; returns (lines, index after END)."""
        depth, out = 1, []
        while i < len(lines):
            words = lines[i][1]
            if words and words[0] == "END":
                depth -= 1
                if depth == 0:
                    return out, i + 1
            elif words and words[0] in ("POPUP", "MENU", "ACCELERATORS", "DIALOG"):
                depth += 1
            out.append(lines[i])
            i += 1
        raise Error("block without END")

    def menu(self, lines):
        def items(body):
            out, i = [], 0
            while i < len(body):
                line, words = body[i]
                kind = words[0]
                if kind == "POPUP":
                    inner, i = self.block(body, i + 1)
                    flags = 0x10 | sum(MENU_FLAGS[w] for w in words[2:])
                    out.append((flags, None, words[1], items(inner)))
                    continue
                if kind == "SEPARATOR":
                    out.append((0, 0, "", None))
                elif kind == "ITEM":
                    flags = sum(MENU_FLAGS[w] for w in words[3:])
                    out.append((flags, number(words[2]), words[1], None))
                else:
                    raise Error("line %d: unknown menu line %s" % (line, kind))
                i += 1
            return out

        def emit(entries):
            b = b""
            for n, (flags, ident, text, sub) in enumerate(entries):
                if n == len(entries) - 1:
                    flags |= 0x80  # MF_END
                # "\t" in a menu text separates the accelerator text, as a tab.
                text = text.replace("\\t", "\t")
                if sub is not None:
                    b += struct.pack("<H", flags) + utf16z(text) + emit(sub)
                else:
                    b += struct.pack("<HH", flags, ident) + utf16z(text)
            return b

        return struct.pack("<HH", 0, 0) + emit(items(lines))

    def accelerators(self, lines):
        out = []
        for line, words in lines:
            key, ident, options = words[0], number(words[1]), set(words[2:])
            flags = 0
            if "VIRTKEY" in options:
                flags |= 0x01
                key_code = VIRTUAL_KEYS.get(key) or (ord(key) if len(key) == 1 else number(key))
            else:
                key_code = ord(key) if len(key) == 1 else number(key)
            flags |= (0x02 if "NOINVERT" in options else 0) | (0x04 if "SHIFT" in options else 0)
            flags |= (0x08 if "CONTROL" in options else 0) | (0x10 if "ALT" in options else 0)
            out.append([flags, key_code, ident])
        if not out:
            raise Error("empty accelerator table")
        out[-1][0] |= 0x80
        return b"".join(struct.pack("<HHHH", f, k, i, 0) for f, k, i in out)

    def compile(self):
        with open(self.path, encoding="utf-8") as f:
            raw = f.read().splitlines()
        lines = []
        for n, text in enumerate(raw, 1):
            stripped = text.strip()
            if not stripped or stripped.startswith("#"):
                continue
            try:
                lines.append((n, shlex.split(stripped, posix=True)))
            except ValueError as e:
                raise Error("line %d: %s" % (n, e))
        i = 0
        while i < len(lines):
            n, words = lines[i]
            try:
                if words[0] == "LANGUAGE":
                    self.language = number(words[1])
                    i += 1
                    continue
                if words[0] == "STRING":
                    self.strings.setdefault(self.language, {})[number(words[1])] = words[2]
                    i += 1
                    continue
                name, kind = words[0], words[1].upper()
                if kind in ("MENU", "ACCELERATORS"):
                    body, i = self.block(lines, i + 1)
                    self.add(kind, name, self.menu(body) if kind == "MENU" else self.accelerators(body))
                    continue
                if len(words) != 3:
                    raise Error("expected NAME TYPE FILE")
                data = self.read(words[2])
                if kind == "ICON":
                    self.icon(name, data, False)
                elif kind == "CURSOR":
                    self.icon(name, data, True)
                elif kind == "BITMAP":
                    if data[:2] != b"BM":
                        raise Error("%s is no BMP file" % words[2])
                    self.add(kind, name, data[14:])  # without the file header
                else:
                    self.add(words[1] if kind not in TYPES else kind, name, data)
                i += 1
            except (Error, IndexError, KeyError, ValueError, OSError) as e:
                raise Error("%s:%d: %s" % (self.path, n, e))
        for lang, table in self.strings.items():
            blocks = {}
            for ident, text in table.items():
                blocks.setdefault(ident // 16 + 1, {})[ident % 16] = text
            for block, texts in sorted(blocks.items()):
                data = b""
                for k in range(16):
                    t = texts.get(k, "")
                    data += struct.pack("<H", len(t.encode("utf-16-le")) // 2) + t.encode("utf-16-le")
                self.add("STRING", (block, None), data, lang)

    def section(self):
        header = b"VRSRC1\0\0" + struct.pack("<I", len(self.entries))
        base = len(header) + 28 * len(self.entries)
        texts = b""

        def text(t):
            nonlocal texts
            if t is None:
                return 0
            offset = base + len(texts)
            texts += t.encode("utf-8") + b"\0"
            return offset

        rows = [(type_id, text(type_name), name_id, text(name_name), lang)
                for type_id, type_name, name_id, name_name, lang, _ in self.entries]
        # The data after the texts, each block 8-byte aligned.
        offset = base + len(texts)
        offset += (-offset) % 8
        body = texts + b"\0" * (offset - base - len(texts))
        table = b""
        for row, entry in zip(rows, self.entries):
            data = entry[5]
            table += struct.pack("<IIIIIII", *row, offset, len(data))
            pad = (-len(data)) % 8
            body += data + b"\0" * pad
            offset += len(data) + pad
        return header + table + body


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    c = Compiler(sys.argv[1])
    try:
        c.compile()
    except Error as e:
        print("resource description: %s" % e, file=sys.stderr)
        return 1
    blob = c.section()
    old = None
    if os.path.exists(sys.argv[2]):
        with open(sys.argv[2], "rb") as f:
            old = f.read()
    if old != blob:
        with open(sys.argv[2], "wb") as f:
            f.write(blob)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w") as f:
            f.write("%s: %s\n" % (sys.argv[2], " ".join(p.replace(" ", "\\ ") for p in c.depends)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
