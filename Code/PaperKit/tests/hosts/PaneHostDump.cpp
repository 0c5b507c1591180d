/*
 * Reads what a rich edit, a list view or a tree view holds through window messages and prints it
 * as tab-separated UTF-8 records. Each dump returns without output for a null window handle.
 * Control text passes through the escaping helper first, so a tab or line break inside it cannot
 * split a field or a record. Nothing here flushes the stream; that is left to the caller.
 */
#include "Code/PaperKit/tests/hosts/PaneHostDump.h"

#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/ListControls.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Controls/TextServ.h"
#include "Platform/Text/Unicode.h"

namespace paperkit::host {

FILE* Out() { return vemo::console::ResultOutput(); }
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Works on the UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so none can
// match the three ASCII characters tested.
std::string OneLine(const std::wstring& text) {
    std::string out;
    for (char c : U(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

void DumpRichEdit(HWND edit) {
    if (!edit) return;
    GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
    const LONG chars = static_cast<LONG>(SendMessageW(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    // The extra element holds the terminating null, which the string built from this buffer relies
    // on to end.
    std::vector<wchar_t> buf(static_cast<size_t>(chars) + 1);
    TEXTRANGEW range{{0, chars}, buf.data()};
    SendMessageW(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    const std::wstring text(buf.data());
    int n = 0;
    size_t from = 0;
    for (;;) {
        const size_t end = text.find(L'\r', from);
        std::fprintf(Out(), "line\t%d\t%s\n", n++, OneLine(text.substr(from, end == std::wstring::npos ? end : end - from)).c_str());
        if (end == std::wstring::npos) break;
        from = end + 1;
    }
    for (const auto& run : vemo::platform::controls::TextRunsOfWindow(edit)) {
        // The paragraph format is reported for the selection, so the caret moves to the run's
        // start first. This changes the control's selection, which stays at the last run.
        CHARRANGE at{run.start, run.start};
        SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
        PARAFORMAT2 para{};
        para.cbSize = sizeof para;
        SendMessageW(edit, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&para));
        const char* align = para.wAlignment == PFA_RIGHT ? "right" : para.wAlignment == PFA_CENTER ? "center" : "left";
        std::fprintf(Out(), "run\t%ld\t%ld\t%02X%02X%02X\t%s\n", static_cast<long>(run.start), static_cast<long>(run.length),
                     GetRValue(run.color), GetGValue(run.color), GetBValue(run.color), align);
    }
}

void DumpListRows(HWND list) {
    if (!list) return;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Without a header control the list is read as one column.
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < rows; ++r) {
        std::string line = "row\t" + std::to_string(r);
        for (int c = 0; c < columns; ++c) {
            // Cleared for each cell, so a cell that yields no text prints as an empty field.
            // Longer text is cut at 4095 characters.
            wchar_t buf[4096] = {};
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = buf;
            item.cchTextMax = 4096;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
            line += "\t" + OneLine(buf);
        }
        std::fprintf(Out(), "%s\n", line.c_str());
    }
}

namespace {

// The loop walks siblings and the recursion goes into children, so a parent precedes its subtree:
// A holding B, followed by C, prints depths 0, 1, 0.
void DumpNodes(HWND tree, HTREEITEM node, int depth, HTREEITEM selected) {
    for (; node; node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)))) {
        wchar_t buf[1024] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = node;
        item.pszText = buf;
        item.cchTextMax = 1024;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        std::fprintf(Out(), "node\t%d\t%d\t%s\n", depth, node == selected ? 1 : 0, OneLine(buf).c_str());
        DumpNodes(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node))),
                  depth + 1, selected);
    }
}

}  // namespace

void DumpTree(HWND tree) {
    if (!tree) return;
    const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    DumpNodes(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, selected);
}

}  // namespace paperkit::host
