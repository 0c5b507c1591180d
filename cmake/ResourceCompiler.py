#!/usr/bin/env python3
"""Compiles a resource description (see README.md, "Module resources") into the bytes of a
module's .vemo_rsrc section.

    ResourceCompiler.py DESCRIPTION OUT [DEPFILE]

A line "INCLUDE FILE" takes the items of another description (FILE relative to the one that
names it) in its place.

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
    "DLGINIT": 240, "TOOLBAR": 241,
}
VIRTUAL_KEYS = {
    "VK_BACK": 0x08, "VK_TAB": 0x09, "VK_RETURN": 0x0D, "VK_ESCAPE": 0x1B, "VK_SPACE": 0x20,
    "VK_PRIOR": 0x21, "VK_NEXT": 0x22, "VK_END": 0x23, "VK_HOME": 0x24, "VK_LEFT": 0x25,
    "VK_UP": 0x26, "VK_RIGHT": 0x27, "VK_DOWN": 0x28, "VK_INSERT": 0x2D, "VK_DELETE": 0x2E,
    **{"VK_F%d" % i: 0x6F + i for i in range(1, 25)},
}
MENU_FLAGS = {"GRAYED": 0x01, "INACTIVE": 0x02, "CHECKED": 0x08, "MENUBARBREAK": 0x20, "MENUBREAK": 0x40,
              "HELP": 0x4000}
# The style names a dialog description may use, with their values.
STYLES = {
    "WS_OVERLAPPED": 0, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_MINIMIZE": 0x20000000,
    "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000, "WS_CLIPSIBLINGS": 0x04000000,
    "WS_CLIPCHILDREN": 0x02000000, "WS_MAXIMIZE": 0x01000000, "WS_CAPTION": 0x00C00000,
    "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000, "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000,
    "WS_SYSMENU": 0x00080000, "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "WS_MINIMIZEBOX": 0x00020000, "WS_MAXIMIZEBOX": 0x00010000,
    "WS_EX_DLGMODALFRAME": 0x1, "WS_EX_NOPARENTNOTIFY": 0x4, "WS_EX_TOPMOST": 0x8, "WS_EX_ACCEPTFILES": 0x10,
    "WS_EX_TRANSPARENT": 0x20, "WS_EX_TOOLWINDOW": 0x80, "WS_EX_WINDOWEDGE": 0x100, "WS_EX_CLIENTEDGE": 0x200,
    "WS_EX_CONTEXTHELP": 0x400, "WS_EX_STATICEDGE": 0x20000, "WS_EX_APPWINDOW": 0x40000,
    "WS_EX_CONTROLPARENT": 0x10000,
    "DS_ABSALIGN": 0x01, "DS_SYSMODAL": 0x02, "DS_LOCALEDIT": 0x20, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80,
    "DS_NOIDLEMSG": 0x100, "DS_SETFOREGROUND": 0x200, "DS_3DLOOK": 0x04, "DS_FIXEDSYS": 0x08,
    "DS_NOFAILCREATE": 0x10, "DS_CONTROL": 0x400, "DS_CENTER": 0x800, "DS_CENTERMOUSE": 0x1000,
    "DS_CONTEXTHELP": 0x2000, "DS_SHELLFONT": 0x48,
    "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_ICON": 0x3, "SS_BLACKRECT": 0x4, "SS_GRAYRECT": 0x5,
    "SS_WHITERECT": 0x6, "SS_BLACKFRAME": 0x7, "SS_GRAYFRAME": 0x8, "SS_WHITEFRAME": 0x9, "SS_SIMPLE": 0xB,
    "SS_LEFTNOWORDWRAP": 0xC, "SS_OWNERDRAW": 0xD, "SS_BITMAP": 0xE, "SS_ETCHEDHORZ": 0x10,
    "SS_ETCHEDVERT": 0x11, "SS_ETCHEDFRAME": 0x12, "SS_NOPREFIX": 0x80, "SS_NOTIFY": 0x100,
    "SS_CENTERIMAGE": 0x200, "SS_REALSIZEIMAGE": 0x800, "SS_SUNKEN": 0x1000, "SS_ENDELLIPSIS": 0x4000,
    "SS_PATHELLIPSIS": 0x8000, "SS_WORDELLIPSIS": 0xC000,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_CHECKBOX": 0x2, "BS_AUTOCHECKBOX": 0x3,
    "BS_RADIOBUTTON": 0x4, "BS_3STATE": 0x5, "BS_AUTO3STATE": 0x6, "BS_GROUPBOX": 0x7, "BS_AUTORADIOBUTTON": 0x9,
    "BS_OWNERDRAW": 0xB, "BS_LEFTTEXT": 0x20, "BS_ICON": 0x40, "BS_BITMAP": 0x80, "BS_LEFT": 0x100,
    "BS_RIGHT": 0x200, "BS_CENTER": 0x300, "BS_TOP": 0x400, "BS_BOTTOM": 0x800, "BS_VCENTER": 0xC00,
    "BS_PUSHLIKE": 0x1000, "BS_MULTILINE": 0x2000, "BS_NOTIFY": 0x4000, "BS_FLAT": 0x8000,
    "ES_LEFT": 0x0, "ES_CENTER": 0x1, "ES_RIGHT": 0x2, "ES_MULTILINE": 0x4, "ES_UPPERCASE": 0x8,
    "ES_LOWERCASE": 0x10, "ES_PASSWORD": 0x20, "ES_AUTOVSCROLL": 0x40, "ES_AUTOHSCROLL": 0x80,
    "ES_NOHIDESEL": 0x100, "ES_READONLY": 0x800, "ES_WANTRETURN": 0x1000, "ES_NUMBER": 0x2000,
    "CBS_SIMPLE": 0x1, "CBS_DROPDOWN": 0x2, "CBS_DROPDOWNLIST": 0x3, "CBS_OWNERDRAWFIXED": 0x10,
    "CBS_OWNERDRAWVARIABLE": 0x20, "CBS_AUTOHSCROLL": 0x40, "CBS_SORT": 0x100, "CBS_HASSTRINGS": 0x200,
    "CBS_NOINTEGRALHEIGHT": 0x400,
    "LBS_NOTIFY": 0x1, "LBS_SORT": 0x2, "LBS_OWNERDRAWFIXED": 0x10, "LBS_HASSTRINGS": 0x40,
    "LBS_MULTIPLESEL": 0x8, "LBS_NOINTEGRALHEIGHT": 0x100, "LBS_EXTENDEDSEL": 0x800,
    "PBS_SMOOTH": 0x1, "PBS_VERTICAL": 0x4, "PBS_MARQUEE": 0x8,
    "TBS_AUTOTICKS": 0x1, "TBS_VERT": 0x2, "TBS_HORZ": 0x0, "TBS_TOP": 0x4, "TBS_BOTTOM": 0x0,
    "TBS_BOTH": 0x8, "TBS_NOTICKS": 0x10, "TBS_ENABLESELRANGE": 0x20, "TBS_TOOLTIPS": 0x100,
    "LVS_REPORT": 0x1, "LVS_SMALLICON": 0x2, "LVS_LIST": 0x3, "LVS_SINGLESEL": 0x4, "LVS_SHOWSELALWAYS": 0x8,
    "LVS_SORTASCENDING": 0x10, "LVS_SHAREIMAGELISTS": 0x40, "LVS_NOLABELWRAP": 0x80, "LVS_EDITLABELS": 0x200,
    "LVS_OWNERDATA": 0x1000, "LVS_NOSCROLL": 0x2000, "LVS_NOCOLUMNHEADER": 0x4000, "LVS_NOSORTHEADER": 0x8000,
    "LVS_OWNERDRAWFIXED": 0x400, "LVS_ALIGNLEFT": 0x800,
    "TVS_HASBUTTONS": 0x1, "TVS_HASLINES": 0x2, "TVS_LINESATROOT": 0x4, "TVS_EDITLABELS": 0x8,
    "TVS_DISABLEDRAGDROP": 0x10, "TVS_SHOWSELALWAYS": 0x20, "TVS_CHECKBOXES": 0x100, "TVS_TRACKSELECT": 0x200,
    "TVS_SINGLEEXPAND": 0x400, "TVS_FULLROWSELECT": 0x1000, "TVS_NOSCROLL": 0x2000, "TVS_NOHSCROLL": 0x8000,
    "UDS_WRAP": 0x1, "UDS_SETBUDDYINT": 0x2, "UDS_ALIGNRIGHT": 0x4, "UDS_ALIGNLEFT": 0x8,
    "UDS_AUTOBUDDY": 0x10, "UDS_ARROWKEYS": 0x20, "UDS_HORZ": 0x40, "UDS_NOTHOUSANDS": 0x80,
}
# Class names that templates hold as atoms.
CLASS_ATOMS = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83, "SCROLLBAR": 0x84, "COMBOBOX": 0x85}
WS_CHILD, WS_VISIBLE, WS_TABSTOP, WS_GROUP, WS_BORDER = 0x40000000, 0x10000000, 0x10000, 0x20000, 0x800000
# Dialog items by keyword: class and the style bits they add to WS_CHILD | WS_VISIBLE.
DIALOG_ITEMS = {
    "LTEXT": ("STATIC", WS_GROUP | 0x0), "CTEXT": ("STATIC", WS_GROUP | 0x1), "RTEXT": ("STATIC", WS_GROUP | 0x2),
    "PUSHBUTTON": ("BUTTON", WS_TABSTOP | 0x0), "DEFPUSHBUTTON": ("BUTTON", WS_TABSTOP | 0x1),
    "CHECKBOX": ("BUTTON", WS_TABSTOP | 0x2), "AUTOCHECKBOX": ("BUTTON", WS_TABSTOP | 0x3),
    "RADIOBUTTON": ("BUTTON", 0x4), "AUTORADIOBUTTON": ("BUTTON", 0x9),
    "STATE3": ("BUTTON", WS_TABSTOP | 0x5), "AUTO3STATE": ("BUTTON", WS_TABSTOP | 0x6),
    "GROUPBOX": ("BUTTON", 0x7),
}
# Items without a text: class and added style bits.
DIALOG_BOXES = {
    "EDITTEXT": ("EDIT", WS_TABSTOP | WS_BORDER), "COMBOBOX": ("COMBOBOX", WS_TABSTOP),
    "LISTBOX": ("LISTBOX", WS_TABSTOP | WS_BORDER | 0x1),
}


class Error(Exception):
    pass


def style(words, base=0):
    """A style from names and numbers joined by "|" ("NOT NAME" takes bits away)."""
    value, negate = base, False
    for token in " | ".join(words).replace("|", " | ").split():
        if token == "|":
            continue
        if token == "NOT":
            negate = True
            continue
        bits = STYLES[token] if token in STYLES else number(token)
        value = (value & ~bits) if negate else (value | bits)
        negate = False
    if negate:
        raise Error("NOT without a style")
    return value & 0xFFFFFFFF


def unescape(text):
    """A text of a menu, dialog or string table: "\\t" is a tab, "\\n" a line feed, "\\a" the
    right-alignment mark of menus (0x08), as in resource scripts."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "tna\\":
            out.append({"t": "\t", "n": "\n", "a": "\x08", "\\": "\\"}[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def sz_or_ord(text):
    """A name or an ordinal of a template: 0xFFFF and the number, or the text and its 0."""
    if text is None or text == "":
        return b"\0\0"
    if isinstance(text, int):
        return struct.pack("<HH", 0xFFFF, text)
    return utf16z(unescape(text))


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
            elif words and words[0] == "POPUP":
                depth += 1
            out.append(lines[i][:2])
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
                    out.append((flags, None, unescape(words[1]), items(inner)))
                    continue
                if kind == "SEPARATOR":
                    out.append((0, 0, "", None))
                elif kind == "ITEM":
                    flags = sum(MENU_FLAGS[w] for w in words[3:])
                    out.append((flags, number(words[2]), unescape(words[1]), None))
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

    def dialog(self, head, lines):
        """An extended dialog template (DLGTEMPLATEEX) and its items (DLGITEMTEMPLATEEX)."""
        if len(head) != 4:
            raise Error("expected NAME DIALOG X Y WIDTH HEIGHT")
        x, y, cx, cy = (number(w) for w in head)
        dlg_style, ex_style, caption, font, menu, klass, items = None, 0, "", None, None, None, []
        for line, words in lines:
            kind, args = words[0], []
            for w in words[1:]:  # "NOT NAME" is one style word
                if args and args[-1] == "NOT":
                    args[-1] += " " + w
                else:
                    args.append(w)
            try:
                if kind == "STYLE":
                    dlg_style = style(args)
                elif kind == "EXSTYLE":
                    ex_style = style(args)
                elif kind == "CAPTION":
                    caption = unescape(args[0])
                elif kind == "FONT":
                    # FONT size "face" [weight] [italic] [charset]
                    font = (number(args[0]), args[1]) + tuple(number(a) for a in args[2:5])
                elif kind == "MENU":
                    menu = name_key(args[0])[0] or args[0]
                elif kind == "CLASS":
                    klass = args[0]
                elif kind == "CONTROL":
                    # CONTROL text id class style x y w h [exstyle]
                    text, ident, cls = args[0], number(args[1]), args[2]
                    box = [number(a) for a in args[4:8]]
                    if len(box) != 4:
                        raise Error("expected CONTROL TEXT ID CLASS STYLE X Y WIDTH HEIGHT [EXSTYLE]")
                    items.append((text, ident, cls, style([args[3]], WS_CHILD | WS_VISIBLE), box,
                                  style(args[8:]) if len(args) > 8 else 0))
                elif kind in DIALOG_ITEMS:
                    # KIND text id x y w h [style] [exstyle]
                    cls, bits = DIALOG_ITEMS[kind]
                    box = [number(a) for a in args[2:6]]
                    if len(box) != 4:
                        raise Error("expected %s TEXT ID X Y WIDTH HEIGHT [STYLE] [EXSTYLE]" % kind)
                    items.append((args[0], number(args[1]), cls, style(args[6:7], WS_CHILD | WS_VISIBLE | bits), box,
                                  style(args[7:8])))
                elif kind in DIALOG_BOXES or kind in ("BITMAP", "ICON"):
                    # KIND id x y w h [style] [exstyle]; BITMAP and ICON: KIND resource id x y w h ...
                    picture = kind in ("BITMAP", "ICON")
                    if picture:
                        text, args = name_key(args[0])[0] or args[0], args[1:]
                        cls, bits = "STATIC", 0xE if kind == "BITMAP" else 0x3
                    else:
                        text, (cls, bits) = "", DIALOG_BOXES[kind]
                    box = [number(a) for a in args[1:5]]
                    if len(box) != 4:
                        raise Error("expected %s ID X Y WIDTH HEIGHT [STYLE] [EXSTYLE]" % kind)
                    items.append((text, number(args[0]), cls, style(args[5:6], WS_CHILD | WS_VISIBLE | bits), box,
                                  style(args[6:7])))
                else:
                    raise Error("unknown dialog line %s" % kind)
            except (IndexError, KeyError, ValueError) as e:
                raise Error("line %d: %s" % (line, e))
        if dlg_style is None:
            dlg_style = STYLES["WS_POPUP"] | STYLES["WS_BORDER"] | STYLES["WS_SYSMENU"]
        if caption:
            dlg_style |= STYLES["WS_CAPTION"]
        if font:
            dlg_style |= STYLES["DS_SETFONT"]
        b = struct.pack("<HHIIIHhhhh", 1, 0xFFFF, 0, ex_style, dlg_style, len(items), x, y, cx, cy)
        b += sz_or_ord(menu) + sz_or_ord(klass) + utf16z(caption)
        if font:
            size, face = font[0], font[1]
            weight, italic, charset = (list(font[2:]) + [0, 0, 1])[:3]
            b += struct.pack("<HHBB", size, weight, italic, charset) + utf16z(face)
        for text, ident, cls, item_style, box, item_ex in items:
            b += b"\0" * ((-len(b)) % 4)  # each item starts on a DWORD
            b += struct.pack("<IIIhhhhI", 0, item_ex, item_style, *box, ident & 0xFFFFFFFF)
            atom = CLASS_ATOMS.get(cls.upper())
            b += sz_or_ord(atom if atom is not None else cls) + sz_or_ord(text) + struct.pack("<H", 0)
        return b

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

    def toolbar(self, head, lines):
        """A toolbar resource: version 1, the button size, then each button's command id
        (0 for a separator)."""
        ids = []
        for line, words in lines:
            if words[0] == "BUTTON":
                ids.append(number(words[1]))
            elif words[0] == "SEPARATOR":
                ids.append(0)
            else:
                raise Error("expected BUTTON ID or SEPARATOR")
        return struct.pack("<HHHH", 1, number(head[0]), number(head[1]), len(ids)) + struct.pack("<%dH" % len(ids), *ids)

    def dlginit(self, lines):
        """A dialog's initialisation data: per line a control id, its message (CB_ADDSTRING or
        LB_ADDSTRING in their 16-bit numbers) and its text (UTF-8, with its NUL); a 0 ends it."""
        messages = {"CB_ADDSTRING": 0x0403, "LB_ADDSTRING": 0x0401}
        out = b""
        for line, words in lines:
            if len(words) != 3 or words[1] not in messages:
                raise Error("expected ID CB_ADDSTRING|LB_ADDSTRING \"text\"")
            data = unescape(words[2]).encode("utf-8") + b"\0"
            out += struct.pack("<HHI", number(words[0]), messages[words[1]], len(data)) + data
        return out + struct.pack("<H", 0)

    def lines_of(self, path, seen):
        """The description's item lines as (number, words, folder), INCLUDE lines replaced by the
        lines of the description they name (relative to the including one)."""
        path = os.path.abspath(path)
        if path in seen:
            raise Error("%s includes itself" % path)
        with open(path, encoding="utf-8") as f:
            raw = f.read().splitlines()
        if path not in self.depends:
            self.depends.append(path)
        lines = []
        for n, text in enumerate(raw, 1):
            stripped = text.strip()
            if not stripped or stripped.startswith("#"):
                continue
            try:
                words = shlex.split(stripped, posix=True)
            except ValueError as e:
                raise Error("%s:%d: %s" % (path, n, e))
            if words[0] == "INCLUDE":
                if len(words) != 2:
                    raise Error("%s:%d: expected INCLUDE FILE" % (path, n))
                lines += self.lines_of(os.path.join(os.path.dirname(path), words[1]), seen | {path})
            else:
                lines.append((n, words, os.path.dirname(path)))
        return lines

    def compile(self):
        lines = self.lines_of(self.path, frozenset())
        i = 0
        while i < len(lines):
            n, words, self.base = lines[i]
            try:
                if words[0] == "LANGUAGE":
                    self.language = number(words[1])
                    i += 1
                    continue
                if words[0] == "STRING":
                    self.strings.setdefault(self.language, {})[number(words[1])] = unescape(words[2])
                    i += 1
                    continue
                name, kind = words[0], words[1].upper()
                if kind == "DIALOG" and len(words) != 3:
                    body, i = self.block(lines, i + 1)
                    self.add(kind, name, self.dialog(words[2:], body))
                    continue
                if kind == "TOOLBAR" and len(words) == 4:
                    body, i = self.block(lines, i + 1)
                    self.add(kind, name, self.toolbar(words[2:], body))
                    continue
                if kind == "DLGINIT" and len(words) == 2:
                    body, i = self.block(lines, i + 1)
                    self.add(kind, name, self.dlginit(body))
                    continue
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
