#pragma once
// PDF files for tests and benchmarks, written at run time: text pages drawn by Cairo's PDF
// surface (a real producer's file, with fonts embedded), and the kinds of bad files readers
// meet (cut short, locked with a password, not a PDF at all).

#include <string>
#include <utility>
#include <vector>

namespace vemo::platform::reader::testing {

// Page sizes in points.
constexpr double kA4Width = 595.2756, kA4Height = 841.8898;
constexpr double kLetterWidth = 612, kLetterHeight = 792;

// `pages` pages of the size, each with a heading "Page N" in 28-point black type at 72, 100
// (points from the top-left corner) and, below it from 72, 160, the lines of `body` ("\n"
// between lines) in 12-point type 16 points apart. False when the file cannot be written.
bool WriteTextPdf(const std::string& path, int pages, double width, double height, const std::string& body = "");

// A run of text set where it is asked: its 12-point line starting at (x, y) (points from the
// page's top-left corner, y the baseline).
struct TextRun {
    double x = 0, y = 0;
    std::string text;
};

// One page of the size holding the runs (columns, table cells, whatever they make).
bool WriteTextRunsPdf(const std::string& path, double width, double height, const std::vector<TextRun>& runs);

// The same with each run laid out by Pango in DejaVu Sans: right-to-left scripts set from
// right to left, Arabic letters joined, as a word processor sets them.
bool WriteShapedTextPdf(const std::string& path, double width, double height, const std::vector<TextRun>& runs);

// An outline entry: its depth (1 the top), the page it leads to and its title (UTF-8).
struct OutlineEntry {
    int level = 1;
    int page = 1;
    std::string title;
};

// One text page per size (width, height in points), each with its "Page N" heading as
// WriteTextPdf draws it, and the outline's entries in order (an entry of level n + 1 under
// the last entry of level n before it).
bool WriteBookPdf(const std::string& path, const std::vector<std::pair<double, double>>& sizes,
                  const std::vector<OutlineEntry>& outline);

// An outline entry that leads to a point of its page: the named destination "dN" (N its place
// among the entries, from 1) that Cairo writes at the page's left edge, `top` points below the
// page's top.
struct PlacedEntry {
    int level = 1;
    int page = 1;
    double top = 0;
    std::string title;
};

// `pages` text pages of the size as WriteTextPdf draws them, each entry's page with a red band
// (RGB 255, 0, 0) across it from the entry's point 24 points down, and the outline of the
// entries, each leading to its named destination.
bool WritePlacedOutlinePdf(const std::string& path, int pages, double width, double height,
                           const std::vector<PlacedEntry>& outline);

// Four empty Letter pages whose outline reaches its pages in each way a PDF writer may give
// one: named destinations (in the name tree, or with `oldDests` in the catalogue's
// destinations dictionary of PDF 1.1), an explicit destination, go-to actions with an
// explicit and with a named destination, a destination given by a name object, and two
// entries that lead to no page (an address, a name nobody defines). Depth first:
//   1 1 Introduction / 2 2 Background / 2 3 Scope / 3 4 方法 / 1 4 Results / 1 0 Web site / 1 0 Nowhere
bool WriteLinkedOutlinePdf(const std::string& path, bool oldDests = false);

// A PDF of the given objects (numbered from 1; object 1 the catalogue) with a correct
// cross-reference table; `trailer` adds entries to the trailer dictionary.
bool WritePdfObjects(const std::string& path, const std::vector<std::string>& objects, const std::string& trailer = "");

// A page tree with a loop: three pages counted, the second kid a page-tree node that holds
// itself. The first kid is a Letter page, the third a 400 × 400 one. With `onlyLoop` the tree
// holds the looping node alone (one page counted, none to be found).
bool WriteLoopedPageTreePdf(const std::string& path, bool onlyLoop = false);

// A one-page document whose encryption dictionary needs a user password nobody knows.
bool WriteLockedPdf(const std::string& path);

// The first `bytes` bytes of a file written to another path.
bool WriteTruncatedCopy(const std::string& from, const std::string& to, long bytes);

}  // namespace vemo::platform::reader::testing
