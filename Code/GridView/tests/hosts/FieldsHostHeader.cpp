// host-gridview-fields header: a report list whose header is a CHeaderCtrlEx, in a 720 x 240
// window; see GridViewFieldsHost.cpp and docs/test-hosts.md.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Code/GridView/tests/hosts/FieldsHostEditList.h"
#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"

namespace gridview_fields {

namespace {

// One entry of --columns, kept from the argument check until the list exists. The format holds an
// HDF_ value but is later handed to LVCOLUMNW::fmt, which works because left, right and center
// have the same numbers in both sets of flags.
struct SColumn {
    std::wstring caption;
    int format = HDF_LEFT;
    int width = 100;
};

// Reports each skin item the header draws while tracing is set, then lets the base class draw it,
// so the trace does not change the picture. Header sets the flag around one forced redraw; paints
// during set-up stay out of the output.
class CTracedHeader : public GridView::CHeaderCtrlEx {
public:
    using CHeaderCtrlEx::CHeaderCtrlEx;
    bool tracing = false;

protected:
    // A null text is printed as an empty last field, so a traced line has the same fields with or
    // without a text.
    int DrawSkinItem(const wchar_t* item, HDC dc, const RECT& rect, const wchar_t* text) override {
        if (tracing)
            std::fprintf(Out(), "draw\t%s\t%ld\t%ld\t%ld\t%ld\t%s\n", U(item).c_str(), static_cast<long>(rect.left),
                         static_cast<long>(rect.top), static_cast<long>(rect.right), static_cast<long>(rect.bottom),
                         text ? U(text).c_str() : "");
        return CHeaderCtrlEx::DrawSkinItem(item, dc, rect, text);
    }
};

int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-fields header --columns SPEC [--sort COL:up|down] [--height-string N|none] "
                 "[--png FILE] [--draws]\n");
    return 2;
}

// A copy of the program's skin whose string 40003 is `value` ("none": without it), in the
// root; empty when it cannot be made.
std::string SkinWithHeight(const std::string& value) {
    std::ifstream in(U(GridView::ProgramFolder() + L"QRVUIDes.xml"), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // Matches the element only in this exact spelling, with id before val; a skin without it is
    // copied unchanged. Header has already limited the value to a number or "none", so it brings
    // in no quote that would end the attribute and no $ that regex_replace would expand.
    const std::regex line(R"(<String id="40003" val="[^"]*"/>)");
    const std::string replaced =
        std::regex_replace(text.str(), line, value == "none" ? std::string() : "<String id=\"40003\" val=\"" + value + "\"/>");
    const char* root = std::getenv("VEMO_ROOT");
    // The process id in the name keeps runs at the same time from writing over each other's skin.
    // An unset or empty VEMO_ROOT means /tmp.
    const std::string path = std::string(root && *root ? root : "/tmp") + "/header-skin-" + std::to_string(getpid()) + ".xml";
    std::ofstream out(path, std::ios::binary);
    out << replaced;
    return out ? path : std::string();
}

}  // namespace

int Header(int argc, char** argv) {
    std::string spec, sort, height, png;
    bool haveSpec = false, draws = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag that needs a value but stands last matches no branch below and ends in the usage
        // text.
        const bool more = i + 1 < argc;
        if (a == "--columns" && more) {
            spec = argv[++i];
            // Tells an empty --columns, which is allowed and gives a list without columns, from a
            // missing one.
            haveSpec = true;
        } else if (a == "--sort" && more) sort = argv[++i];
        else if (a == "--height-string" && more) height = argv[++i];
        else if (a == "--png" && more) png = argv[++i];
        else if (a == "--draws") draws = true;
        else return Usage();
    }
    if (!haveSpec) return Usage();
    std::vector<SColumn> columns;
    if (!spec.empty()) {
        // getline yields no empty piece after a final comma, so "A:l:80," would otherwise pass as
        // one column.
        if (spec.back() == ',') return Usage();
        std::stringstream all(spec);
        for (std::string one; std::getline(all, one, ',');) {
            // Splits from the right, so a caption may itself hold colons: "A:B:c:80" gives caption
            // "A:B", centered, 80 wide. The test for b == 0 keeps b - 1 from wrapping round to a
            // search of the whole text.
            const size_t b = one.rfind(':'), a = b == std::string::npos || b == 0 ? std::string::npos : one.rfind(':', b - 1);
            if (a == std::string::npos) return Usage();
            const std::string align = one.substr(a + 1, b - a - 1), width = one.substr(b + 1);
            char* end = nullptr;
            const long w = std::strtol(width.c_str(), &end, 10);
            // strtol stops at the first character that is no digit, so "80px" fails on *end. An
            // empty width would leave *end at zero and needs its own test.
            if (width.empty() || *end || w < 0 || w > 10000 || (align != "l" && align != "c" && align != "r")) return Usage();
            columns.push_back({W(one.substr(0, a)), align == "c" ? HDF_CENTER : align == "r" ? HDF_RIGHT : HDF_LEFT,
                               static_cast<int>(w)});
        }
        if (columns.size() > 1000) return Usage();
    }
    int sortColumn = -1;
    bool sortDown = false;
    // Checked after the loop because the flags come in free order and the index needs the column
    // count. It counts from 0: with two columns "1:down" is accepted and "2:down" is not. A value
    // without a colon leaves col empty and is refused.
    if (!sort.empty()) {
        const size_t colon = sort.find(':');
        char* end = nullptr;
        const std::string col = colon == std::string::npos ? std::string() : sort.substr(0, colon);
        const long c = std::strtol(col.c_str(), &end, 10);
        const std::string dir = colon == std::string::npos ? std::string() : sort.substr(colon + 1);
        if (col.empty() || *end || c < 0 || c >= static_cast<long>(columns.size()) || (dir != "up" && dir != "down"))
            return Usage();
        sortColumn = static_cast<int>(c);
        sortDown = dir == "down";
    }
    std::shared_ptr<Oru::IUIFactory> factory;
    // Without --height-string no skin is copied and the factory stays null. This is the last
    // argument check; no window has been made yet.
    if (!height.empty()) {
        char* end = nullptr;
        std::strtol(height.c_str(), &end, 10);
        if (height != "none" && *end) return Usage();
        const std::string skin = SkinWithHeight(height);
        if (skin.empty()) return 1;
        factory = Oru::IUIFactory::NewUIFactory();
        if (!factory) return 1;
        factory->SetSkinFile(W(skin).c_str());
    }

    // Has to come before the list is created, since CreateWindowExW needs the class of
    // WC_LISTVIEWW registered.
    vemo::platform::controls::RegisterStandardControls();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"GridViewHeaderHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"列表", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 720, 240, nullptr,
                               nullptr, nullptr, nullptr);
    HWND list = top ? CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 720, 240, top,
                                      reinterpret_cast<HMENU>(100), nullptr, nullptr)
                    : nullptr;
    if (!list) return 1;
    CTracedHeader header(factory);
    HWND headerWnd = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Done before the columns go in, so the subclass already gets the messages that the insertions
    // and the sort mark cause.
    if (!header.SubclassWindow(headerWnd)) {
        DestroyWindow(top);
        return 1;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        c.fmt = columns[i].format;
        c.cx = columns[i].width;
        c.pszText = const_cast<LPWSTR>(columns[i].caption.c_str());
        c.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
    }
    if (sortColumn >= 0) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The format is read first and written back with the arrow added; writing the arrow alone
        // would drop the column's alignment and its other format bits.
        SendMessageW(headerWnd, HDM_GETITEMW, static_cast<WPARAM>(sortColumn), reinterpret_cast<LPARAM>(&item));
        item.fmt |= sortDown ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(headerWnd, HDM_SETITEMW, static_cast<WPARAM>(sortColumn), reinterpret_cast<LPARAM>(&item));
    }
    // Three sample rows give the first-row measurement something to measure. Without columns there
    // are none, and that line is not printed.
    for (int r = 0; r < 3 && !columns.empty(); ++r) {
        const std::wstring text = L"第 " + std::to_wstring(r + 1) + L" 行";
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The list lays its header out again with the header's own height.
    MoveWindow(list, 0, 0, 720, 239, FALSE);
    // The list already has this size, so one move to 720 x 240 would change nothing; the step to
    // 239 makes both moves real size changes.
    MoveWindow(list, 0, 0, 720, 240, TRUE);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    MSG msg;
    // PeekMessageW does not wait, so the loop ends when the queue is empty; the bound ends it even
    // if handling messages keeps producing new ones.
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    RECT hr{};
    GetWindowRect(headerWnd, &hr);
    std::fprintf(Out(), "height\t%ld\n", static_cast<long>(hr.bottom - hr.top));
    if (!columns.empty()) {
        RECT row{};
        // LVM_GETITEMRECT reads from left which rectangle is wanted and then overwrites the whole
        // structure. The top it returns is in the list's client coordinates.
        row.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        std::fprintf(Out(), "first-row\t%ld\n", static_cast<long>(row.top));
    }
    if (draws) {
        header.tracing = true;
        RedrawWindow(headerWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        header.tracing = false;
    }
    // Paints the whole window once more so that the picture saved next shows the final state.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    int status = 0;
    // A picture that cannot be saved only changes the exit code; the lines printed before it
    // stand.
    if (!png.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(png))) status = 3;
    std::fflush(Out());
    // Taken off while the header window still exists: destroying top destroys the list and its
    // header too.
    header.UnsubclassWindow();
    DestroyWindow(top);
    return status;
}

}  // namespace gridview_fields
