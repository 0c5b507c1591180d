#include "Code/VemoLumio/tests/hosts/ViewsPanes.h"

#include <cstdlib>
#include <cstring>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Panes/WndCatalogContainer.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Platform/Text/Unicode.h"

namespace demohost {

namespace {

std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

bool Number(const std::string& s, int* out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9) return false;
    *out = std::atoi(s.c_str());
    return true;
}

constexpr UINT kPaneCommands[5] = {0, 32836, 32845, 32970, 32838};

}  // namespace

bool RunPaneSteps(View::CViewSplitLiterature& split, HWND top, const PaneSteps& steps, int* picked) {
    View::CViewLiterature& v = split.Reading();
    CWndCatalogContainer* panes = v.SidePanes();
    for (const auto& [step, value] : steps) {
        int n = 0;
        if (step == "search-text") {
            split.SearchText(vemo::text::Utf8ToWide(value));
        } else if (!Number(value, &n)) {
            std::fprintf(stderr, "host-vemolumio-views: --%s takes a number: %s\n", step.c_str(), value.c_str());
            return false;
        } else if (step == "pane") {
            // As the pane command does while the pane is hidden.
            if (n >= 1 && n <= 4 && !(panes && panes->IsPaneShown(n))) v.ShowSidePane(kPaneCommands[n], true);
            else if (panes) panes->ShowPane(n, true);
        } else if (step == "close-pane") {
            if (panes) panes->CloseTab(n);
        } else if (step == "pick") {
            auto* search = panes ? panes->PaneAs<CWndLiteratureSearch>(3) : nullptr;
            if (!search || !search->PickEntry(n)) {
                std::fprintf(stderr, "host-vemolumio-views: no search entry %d\n", n);
                return false;
            }
            VARIANT r;
            VariantInit(&r);
            CallReader(v.Reader(), kReaderCurrentPage, {}, &r);
            LONG page = 0;
            vemo::platform::com::ArgInt(r, &page);
            *picked = static_cast<int>(page);
        }
        PumpAndPaint(top);
    }
    return true;
}

void DumpPanes(View::CViewSplitLiterature& split, std::FILE* out, int picked) {
    CWndCatalogContainer* panes = split.Reading().SidePanes();
    if (!panes) return;
    OwerDrawControl::CCtrlPaneTab& tabs = panes->Tabs();
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        std::fprintf(out, "tab\t%d\t%d\t%s\t%d\n", i, tabs.KindAt(i), U(tabs.GetItem(i)->text).c_str(),
                     tabs.GetCurSel() == i ? 1 : 0);
    // Where the strip's tabs and close boxes are in the top window's client area.
    HWND top = split.GetHwnd();
    while (GetParent(top)) top = GetParent(top);
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        RECT tab = tabs.ItemRect(i), close = tabs.CloseRect(i);
        MapWindowPoints(tabs.m_hWnd, top, reinterpret_cast<POINT*>(&tab), 2);
        MapWindowPoints(tabs.m_hWnd, top, reinterpret_cast<POINT*>(&close), 2);
        std::fprintf(out, "tab_rect\t%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\n", i, static_cast<long>(tab.left),
                     static_cast<long>(tab.top), static_cast<long>(tab.right), static_cast<long>(tab.bottom),
                     static_cast<long>(close.left), static_cast<long>(close.top), static_cast<long>(close.right),
                     static_cast<long>(close.bottom));
    }
    // The catalogue's items shown, in tree order, where they are in the top window's client area.
    if (auto* catalog = panes->PaneAs<CViewLiteratureCatalog>(1)) {
        HWND tree = catalog->TreeWindow() ? GetDlgItem(catalog->TreeWindow(), 1) : nullptr;
        auto next = [&](UINT how, HTREEITEM item) {
            return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
        };
        int index = 0;
        for (HTREEITEM item = tree ? next(TVGN_ROOT, nullptr) : nullptr; item; item = next(TVGN_NEXTVISIBLE, item)) {
            RECT r{};
            std::memcpy(&r, &item, sizeof item);  // the item asked for, in the rectangle's place
            if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) continue;
            MapWindowPoints(tree, top, reinterpret_cast<POINT*>(&r), 2);
            wchar_t text[256] = {};
            TVITEMW tv{};
            tv.mask = TVIF_TEXT;
            tv.hItem = item;
            tv.pszText = text;
            tv.cchTextMax = 255;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            std::fprintf(out, "catalog_item\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", index++, static_cast<long>(r.left),
                         static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom), U(text).c_str());
        }
    }
    for (int kind = 1; kind <= 4; ++kind) {
        View::IPaneCommon* pane = panes->Pane(kind);
        const bool shown = pane && pane->GetHwnd() && IsWindowVisible(pane->GetHwnd());
        std::fprintf(out, "pane %d %s\n", kind, shown ? "shown" : "hidden");
    }
    RECT client{}, side{}, bar{};
    GetClientRect(split.GetHwnd(), &client);
    const bool sideShown = split.SidePaneWindow() && IsWindowVisible(split.SidePaneWindow());
    if (sideShown) GetWindowRect(split.SidePaneWindow(), &side);
    if (split.ToolBarWindow()) {
        GetWindowRect(split.ToolBarWindow(), &bar);
        MapWindowPoints(nullptr, split.GetHwnd(), reinterpret_cast<POINT*>(&bar), 2);
    }
    POINT origin{side.left, side.top};
    ScreenToClient(top, &origin);
    std::fprintf(out, "layout client_height=%ld side_width=%ld side_x=%ld side_y=%ld bar_top=%ld bar_height=%ld tab_height=%ld\n",
                 static_cast<long>(client.bottom), static_cast<long>(sideShown ? side.right - side.left : 0),
                 static_cast<long>(sideShown ? origin.x : 0), static_cast<long>(sideShown ? origin.y : 0),
                 static_cast<long>(bar.top), static_cast<long>(bar.bottom - bar.top),
                 static_cast<long>([&] {
                     RECT t{};
                     if (tabs.m_hWnd) GetWindowRect(tabs.m_hWnd, &t);
                     return t.bottom - t.top;
                 }()));
    if (auto* search = panes->PaneAs<CWndLiteratureSearch>(3)) {
        std::fprintf(out, "counter=%s\n", U(search->CounterText()).c_str());
        for (const auto& [index, hit] : search->Hits())
            std::fprintf(out, "hit\t%d\t%s\t%s\n", index,
                         U(search->EntryText(index, CWndLiteratureSearch::kEntryPageId)).c_str(),
                         U(search->EntryText(index, CWndLiteratureSearch::kEntryTextId)).c_str());
    }
    if (auto* sets = panes->PaneAs<CWndNoteSets>(4))
        for (const CWndNoteSets::SRow& row : sets->Rows())
            std::fprintf(out, "row\t%d\t%s\t%s\t%d\t%s\n", row.key, U(row.page).c_str(), U(row.kind).c_str(),
                         row.data ? row.data->nComment : 0, row.data ? U(row.data->sIcon).c_str() : "");
    if (picked >= 0) std::fprintf(out, "reader_page=%d\n", picked);
    std::fflush(out);
}

}  // namespace demohost
