#pragma once
// Documents written by another program for the tests of word-processor files: python-docx
// (installed by tools/setup) run with a script of the test's.

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace vemo::test {

// The head of a python-docx script: the imports, and a small PNG picture (4 x 4 red pixels)
// written beside the document named by sys.argv[1] as sys.argv[1] + '.png', for
// add_picture.
inline const char* const kPythonDocxHead =
    "import docx, sys, zlib, struct\n"
    "from docx.shared import Inches\n"
    "def png():\n"
    "  raw = b''.join(b'\\x00' + b'\\xff\\x00\\x00' * 4 for _ in range(4))\n"
    "  def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
    "  return b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0)) + "
    "chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')\n"
    "open(sys.argv[1] + '.png', 'wb').write(png())\n";

// Three pages, each a "Heading 1" paragraph of python-docx's template (outline level 1:
// "First heading", "Second heading", "Third heading") and a paragraph of text; false when
// python-docx cannot write it.
inline bool WriteThreeHeadingsDocx(const std::filesystem::path& file) {
    const std::string script =
        "import docx, sys\n"
        "d = docx.Document()\n"
        "for i, t in enumerate(['First heading', 'Second heading', 'Third heading']):\n"
        "    if i: d.add_page_break()\n"
        "    d.add_heading(t, 1)\n"
        "    d.add_paragraph('text %d' % i)\n"
        "d.save(sys.argv[1])\n";
    return RunProgram("/usr/bin/python3", {"-c", script, file.string()}) == 0 && std::filesystem::exists(file);
}

}  // namespace vemo::test
