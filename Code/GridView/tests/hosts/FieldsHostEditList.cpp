// host-gridview-fields editlist: one CEditListCtrl (columns title and type) in a 560 x 300 window,
// driven by VEMO_UI_SCRIPT; see GridViewFieldsHost.cpp and docs/test-hosts.md.
#include "Code/GridView/tests/hosts/FieldsHostEditList.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/EditListCtrl.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace gridview_fields {

namespace {

// Shows an editable two-column list, lets a script work on it and prints what happened as
// tab-separated lines. EditList reads the options and the rows file, builds the window and runs
// the message loop until the script ends or the window is gone. Tips and the list's messages to
// its parent are printed as they arrive. Afterwards come the new lines of two logs, the open
// editor's position and the final rows. The log sizes must be noted before the window exists,
// since they mark where this run's lines begin.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else cur += c;
    }
    out.push_back(cur);
    return out;
}

// The list whose tips are reported.
class CHostEditList : public GridView::CEditListCtrl {
protected:
    // Prints at the moment the tip appears, so its line keeps its place among the message lines
    // from TopProc.
    void OnTipShown(int row, int column, const std::wstring& text) override {
        std::fprintf(Out(), "tip\t%d\t%d\t%s\n", row, column, Field(text).c_str());
    }
};

// The parameters differ by message: a changed title brings the text pointer in w and a number in
// l, while the end of an edit prints l before w. The text is printed before returning, while the
// sender's pointer is still valid.
LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case GridView::kEditListTitleChanged:
            std::fprintf(Out(), "1140\t%d\t%s\n", static_cast<int>(l), Field(reinterpret_cast<const wchar_t*>(w)).c_str());
            return 0;
        case GridView::kEndInPlaceEdit:
            std::fprintf(Out(), "1090\t%d\t%d\n", static_cast<int>(l), static_cast<int>(w));
            return 0;
        case GridView::kEditListDoubleClick:
            std::fprintf(Out(), "1138\t%d\n", static_cast<int>(w));
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

// The condition is tested only between messages, and GetMessageW blocks while the queue is empty.
// Whoever makes the condition true must therefore also post a message. WM_QUIT or an error ends
// the loop too.
void ServeUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Handles what is already waiting without blocking. The limit of 10000 keeps a window that goes on
// producing messages from holding the run forever.
void Pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string Root() {
    const char* root = std::getenv("VEMO_ROOT");
    return root ? root : "";
}

// Opens at the end, so the read position is the size. A file that does not exist counts as 0, and
// if the run creates it, NewLines reads it from its start.
size_t FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<size_t>(in.tellg()) : 0;
}

// The lines a log of the root got since `from`.
std::vector<std::string> NewLines(const std::string& path, size_t from) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    if (!in) return out;
    in.seekg(static_cast<std::streamoff>(from));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

void PrintRect(const char* what, const RECT& r) {
    std::fprintf(Out(), "%s\t%ld\t%ld\t%ld\t%ld\n", what, static_cast<long>(r.left), static_cast<long>(r.top),
                 static_cast<long>(r.right), static_cast<long>(r.bottom));
}

// Returns the exit status 2, so a caller can print the usage and leave in one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-fields editlist [--rows FILE.tsv] [--editable 0|1] [--full-text-row N] "
                 "[--lock-type] [--tip-mask N] [--data-folder DIR] [--png FILE]\n");
    return 2;
}

}  // namespace

// The arguments start at the first option, without program or mode name. The result is 0 on
// success, 1 when a window cannot be made, 2 for wrong options and 3 when the rows file cannot be
// read or parsed or the picture cannot be saved.
int EditList(int argc, char** argv) {
    std::string rowsFile, png, dataFolder;
    int editable = 1, fullTextRow = -1, tipMask = 0xFFFF;
    bool lockType = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches no branch and ends in the usage
        // text.
        const bool more = i + 1 < argc;
        char* end = nullptr;
        if (a == "--rows" && more) rowsFile = argv[++i];
        else if (a == "--png" && more) png = argv[++i];
        else if (a == "--data-folder" && more) dataFolder = argv[++i];
        else if (a == "--lock-type") lockType = true;
        else if ((a == "--editable" || a == "--full-text-row" || a == "--tip-mask") && more) {
            const long v = std::strtol(argv[++i], &end, 10);
            // Refuses trailing characters, as in "12x", an empty value, and numbers outside -1 to
            // 65535.
            if (*end || !*argv[i] || v < -1 || v > 0xFFFF) return Usage();
            (a == "--editable" ? editable : a == "--full-text-row" ? fullTextRow : tipMask) = static_cast<int>(v);
        } else return Usage();
    }
    // Rows: TITLE, TAB, TYPE, and optionally TAB and 1 when the row's type may be changed.
    struct SRow {
        std::wstring title, type;
        bool typeEditable = false;
    };
    std::vector<SRow> rows;
    if (!rowsFile.empty()) {
        std::ifstream in(rowsFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "host-gridview-fields: %s cannot be read\n", rowsFile.c_str());
            return 3;
        }
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            // The file is opened in binary mode, so a Windows line end leaves a carriage return
            // that would otherwise become part of the last field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Split keeps empty fields and returns at least one, so f[0] exists even for an empty
            // line, which becomes a row with an empty title.
            const auto f = Split(line, '\t');
            if (f.size() > 3 || (f.size() == 3 && f[2] != "0" && f[2] != "1")) {
                std::fprintf(stderr, "host-gridview-fields: %s: line %d: TITLE, TYPE and 0|1 expected\n", rowsFile.c_str(), n);
                return 3;
            }
            rows.push_back({W(f[0]), f.size() > 1 ? W(f[1]) : L"", f.size() == 3 && f[2] == "1"});
        }
    }

    const std::string shellLog = Root() + "/shell.log", boxLog = Root() + "/messagebox.log";
    const size_t shellFrom = FileSize(shellLog), boxFrom = FileSize(boxLog);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"GridViewEditListHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"附件", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 560, 300, nullptr,
                               nullptr, nullptr, nullptr);
    if (!top) return 1;
    CHostEditList list;
    // The list is a child of the top window, so a failure here has to take that window down before
    // leaving.
    if (!list.Create(WS_VISIBLE | WS_BORDER | LVS_SHOWSELALWAYS | LVS_SINGLESEL, RECT{0, 0, 560, 300}, top, 100)) {
        DestroyWindow(top);
        return 1;
    }
    SendMessageW(list.GetHwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, L"标题", 340);
    list.InsertColumn(1, L"类型", 200);
    for (const SRow& r : rows) {
        // -1 lets the list choose the place; the index it returns is used for the type cell and
        // the editable mark.
        const int at = list.InsertRow(-1, r.title);
        list.SetCellText(at, 1, r.type);
        if (r.typeEditable) list.SetRowTypeEditable(at);
    }
    list.m_bEditable = editable;
    list.m_bTypeLocked = lockType ? 1 : 0;
    list.m_nFullTextRow = fullTextRow;
    list.m_nTipHitMask = static_cast<uint16_t>(tipMask);
    list.SetDocumentFolder(W(dataFolder));
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);

    // Without a script there is nothing to wait for: the run goes straight on to report the list
    // as it was filled.
    if (std::getenv("VEMO_UI_SCRIPT")) {
        bool ended = false;
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            // Setting the flag alone would not wake the loop. This empty message makes GetMessageW
            // return, and ServeUntil then sees that the script has ended.
            PostMessageW(top, WM_NULL, 0, 0);
        });
        ServeUntil([&] { return ended || !IsWindow(top); });
    }
    Pump();
    // The script may have closed the window, hence the check. The forced repaint brings the
    // surface up to date for the picture.
    if (IsWindow(top)) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    // What the run asked of the shell and the message boxes it showed.
    for (const auto& line : NewLines(shellLog, shellFrom)) {
        const auto f = Split(line, '\t');
        // Lines with fewer than five fields are skipped, since fields 2 to 4 are printed.
        if (f.size() >= 5) std::fprintf(Out(), "shell\t%s\t%s\t%s\n", f[2].c_str(), f[3].c_str(), f[4].c_str());
    }
    for (const auto& line : NewLines(boxLog, boxFrom)) {
        const auto f = Split(line, '\t');
        if (f.size() >= 4) std::fprintf(Out(), "messagebox\t%s\t%s\n", f[2].c_str(), f[3].c_str());
    }
    // The open editor and the cell it stands over, in the list's client coordinates.
    if (list.IsEditing() && list.m_nEditRow >= 0) {
        RECT editor{};
        GetWindowRect(list.GetEditorHwnd(), &editor);
        // A null source window means screen coordinates. The rectangle is passed as two points,
        // its top left and bottom right corners.
        MapWindowPoints(nullptr, list.GetHwnd(), reinterpret_cast<POINT*>(&editor), 2);
        PrintRect("editor", editor);
        RECT label{};
        // The list view reads the wanted part from the left member before it overwrites the
        // rectangle.
        label.left = LVIR_LABEL;
        SendMessageW(list.GetHwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(list.m_nEditRow), reinterpret_cast<LPARAM>(&label));
        PrintRect("label", label);
        RECT cell{};
        // For a subitem the request goes in the same way: top holds the column, here 1, and left
        // the part.
        cell.top = 1;
        cell.left = LVIR_BOUNDS;
        SendMessageW(list.GetHwnd(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(list.m_nEditRow), reinterpret_cast<LPARAM>(&cell));
        PrintRect("cell", cell);
        // The chooser's items from top to bottom.
        if (HWND editor = list.GetEditorHwnd(); editor && editor != nullptr) {
            // An editor that is not a combo box answers 0 here, so no choice lines are printed for
            // it.
            const int n = static_cast<int>(SendMessageW(editor, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                wchar_t text[64] = {};
                SendMessageW(editor, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                std::fprintf(Out(), "choice\t%d\t%s\t%d\n", i, U(text).c_str(),
                             static_cast<int>(SendMessageW(editor, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
            }
        }
    }
    // Counts the rows in the control itself, not those read from the file, so the report follows
    // what the script did to the list.
    const int count = static_cast<int>(SendMessageW(list.GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r)
        std::fprintf(Out(), "row\t%d\t%s\t%s\t%s\t%s\n", r, Field(list.GetCellText(r, 0)).c_str(),
                     Field(list.GetCellText(r, 1)).c_str(), Field(list.GetCellTip(r, 0)).c_str(),
                     Field(list.GetCellTip(r, 1)).c_str());
    int status = 0;
    // A picture that cannot be saved changes only the exit status; the rows have already been
    // printed.
    if (!png.empty() && IsWindow(top) && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(png))) status = 3;
    std::fflush(Out());
    if (IsWindow(top)) DestroyWindow(top);
    return status;
}

}  // namespace gridview_fields
