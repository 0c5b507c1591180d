#!/usr/bin/env python3
"""Writes the ribbon description of the build that keeps the search group commented out.

usage: RibbonWithHiddenSearch.py IN.xml OUT.xml

Both files are UTF-16 with a byte-order mark. OUT is IN with one XML comment enclosing a group
"search_group" with a button "Search" inside the tab, after the submission group; the ribbon
ignores comments, so the button is never shown.
"""
import sys

HIDDEN = (
    '        <!--<group id="search_group" label="检索">\r\n'
    '          <button id="Search" size="large" image="CRYW" label="检索" onAction="OnButtonClicked"/>\r\n'
    '        </group>-->\r\n'
)


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        text = f.read().decode("utf-16")
    at = text.find('<group id="contribute_group"')
    end = text.find("</group>", at)
    if at < 0 or end < 0:
        sys.exit("no submission group in " + source)
    cut = text.find("\n", end) + 1
    newline = "\r\n" if text[cut - 2:cut] == "\r\n" else "\n"
    out = text[:cut] + HIDDEN.replace("\r\n", newline) + text[cut:]
    with open(target, "wb") as f:
        f.write(out.encode("utf-16"))


if __name__ == "__main__":
    main()
