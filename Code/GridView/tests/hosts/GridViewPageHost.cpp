// host-gridview-page: one page of the detail panel for one record, in a window of its own (see
// docs/test-hosts.md).
//
//   host-gridview-page remarks|attachments|summary|empty --user NAME --unit GUID --literature GUID
//                 [--stacked] [--snap FILE.png] [--dump] [--dump-store] [--stay]
//   host-gridview-page folder --user NAME [--unit GUID] [--folder GUID] [--dump]
//   host-gridview-page import --user NAME --unit GUID --folder GUID [--file PATH] [--snap FILE.png] [--dump]
//
// The window is 640 x 420; the page fills it. --stacked writes MainSetting\UIDetailShowSet "1"
// first (else "0"). Once a VEMO_UI_SCRIPT has ended: --dump prints the page's controls (one line
// each: "control", id, class, left, top, right, bottom in the page's client coordinates, text,
// checked 0|1), the rows of its list ("row", index, title, value, selected 0|1; attachments:
// "row", index, title, type name, link, ID, selected 0|1) and the nodes
// of a tree ("node", depth, text, selected 0|1); --dump-store the record's stored remark and
// attachment texts and its full-text path, one a line ("remark", "adjunct", "file_path", a tab,
// the text with tabs, breaks and backslashes escaped). folder runs the chooser modally (the
// unit given, else the user's first) and prints "chosen UNIT FOLDER" or "cancel" (with --dump,
// the tree's nodes when the script has ended, and the chooser is cancelled).
// import runs the reference import dialog modally (--file taken as the chosen file) and prints
// "result N" (the dialog's result) and "closing", a tab, the text the import ended with. Once a
// script has ended the dialog, when still open, is cancelled, after --dump printed its controls
// and its preview rows ("row", index, the five columns) and --snap saved its picture.
// Exit 0, 2 for bad arguments, 3 when the picture cannot be written, 4 when the data server or
// the page cannot be reached.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/AdjunctDlg.h"
#include "Code/GridView/ImportDlg.h"
#include "Code/GridView/PageText.h"
#include "Code/GridView/RemarkEditDlg.h"
#include "Code/GridView/SummaryEditDlg.h"
#include "Code/GridView/UnitManageDlg.h"
#include "Code/GridView/tests/hosts/HostSupport.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

using gridview_host::Field;
using gridview_host::Pump;
using gridview_host::ServeUntil;
using gridview_host::TopProc;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
FILE* Out() { return vemo::console::ResultOutput(); }


int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-page remarks|attachments|summary|empty --user NAME --unit GUID --literature GUID\n"
                 "                     [--stacked] [--snap FILE.png] [--dump] [--dump-store] [--stay]\n"
                 "       host-gridview-page folder --user NAME [--unit GUID] [--folder GUID] [--dump]\n"
                 "       host-gridview-page import --user NAME --unit GUID --folder GUID [--file PATH] [--snap FILE.png] [--dump]\n");
    return 2;
}


std::wstring ClassOf(HWND h) {
    wchar_t name[128] = {};
    GetClassNameW(h, name, 127);
    return name;
}

// The controls below the page, depth first, in their z order.
void DumpControls(HWND page, HWND parent) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        const RECT r = GridView::ChildRect(page, c);
        const std::wstring cls = ClassOf(c);
        const bool check = cls == L"Button" && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
        std::fprintf(Out(), "control\t%d\t%s\t%d\t%d\t%d\t%d\t%s\t%d\n", GetDlgCtrlID(c), U(cls).c_str(), r.left, r.top,
                     r.right, r.bottom, Field(GridView::WindowText(c)).c_str(), check ? 1 : 0);
        DumpControls(page, c);
    }
}

void DumpTree(HWND tree) {
    const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
        for (; item; item = reinterpret_cast<HTREEITEM>(
                         SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
            wchar_t text[512] = {};
            TVITEMW tv{};
            tv.mask = TVIF_TEXT;
            tv.hItem = item;
            tv.pszText = text;
            tv.cchTextMax = 511;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
            std::fprintf(Out(), "node\t%d\t%s\t%d\n", depth, Field(text).c_str(), item == selected ? 1 : 0);
            walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                 depth + 1);
        }
    };
    walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0);
}

void DumpStore(const std::wstring& unit, const std::wstring& key) {
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SLiteratureRelate> relate;
    std::shared_ptr<SLiteratureInfo> record;
    const bool haveRelate = sb.GetLiteratureAppendix(relate, unit, GridView::CurrentUser(), key, -1) == 0 && relate;
    const bool haveRecord = sb.GetLiteratureInfo(record, unit, GridView::CurrentUser(), key, -1, -1) == 0 && record;
    std::fprintf(Out(), "remark\t%s\n", haveRelate ? Field(relate->sRemark).c_str() : "");
    std::fprintf(Out(), "adjunct\t%s\n", haveRelate ? Field(relate->sAdjunct).c_str() : "");
    std::fprintf(Out(), "file_path\t%s\n", haveRecord ? Field(record->sPath).c_str() : "");
}

}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb != "remarks" && verb != "attachments" && verb != "summary" && verb != "empty" && verb != "folder" &&
        verb != "import")
        return Usage();
    std::string user, unit, literature, folder, snap, file;
    bool stacked = false, dump = false, dumpStore = false, stay = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--literature" && more) literature = argv[++i];
        else if (a == "--folder" && more) folder = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--file" && more && verb == "import") file = argv[++i];
        else if (a == "--stacked") stacked = true;
        else if (a == "--dump") dump = true;
        else if (a == "--dump-store") dumpStore = true;
        else if (a == "--stay") stay = true;
        else return Usage();
    }
    const bool importing = verb == "import";
    const bool modal = verb == "folder" || importing;
    if (user.empty()) return Usage();
    if (!modal && (unit.empty() || literature.empty() || !folder.empty())) return Usage();
    if (modal && (!literature.empty() || stacked || dumpStore || stay)) return Usage();
    if (importing && (unit.empty() || folder.empty())) return Usage();
    if (verb == "folder" && !snap.empty()) return Usage();

    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", stacked ? L"1" : L"0");
    ISwitchboard::Initialize(-1);
    auto finish = [](int code) {
        std::fflush(Out());
        ISwitchboard::Uninitialize();
        return code;
    };
    SetSyncroName(W(user));
    ZySysUser::Instance().SetUser(W(user));
    if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
        std::fprintf(stderr, "host-gridview-page: the data server cannot be reached (%s)\n",
                     U(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
        return finish(4);
    }

    if (importing) {
        GridView::CImportDlg dialog(W(unit), W(folder), nullptr);
        if (!file.empty()) dialog.SetStartFile(W(file));
        int status = 0;
        if (std::getenv("VEMO_UI_SCRIPT"))
            vemo::platform::window::SetUiScriptEndHandler([&](bool) {
                if (!dialog.m_hWnd || !IsWindow(dialog.m_hWnd)) return;
                RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                if (dump) {
                    DumpControls(dialog.m_hWnd, dialog.m_hWnd);
                    HWND list = GetDlgItem(dialog.m_hWnd, GridView::CImportDlg::IDC_LIST);
                    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                    for (int i = 0; i < n; ++i) {
                        std::string line = "row\t" + std::to_string(i);
                        for (int c = 0; c < 5; ++c) {
                            wchar_t text[1024] = {};
                            LVITEMW lv{};
                            lv.iSubItem = c;
                            lv.pszText = text;
                            lv.cchTextMax = 1023;
                            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&lv));
                            line += "\t" + Field(text);
                        }
                        std::fprintf(Out(), "%s\n", line.c_str());
                    }
                }
                if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(dialog.m_hWnd, W(snap))) status = 3;
                PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            });
        const INT_PTR result = dialog.DoModal();
        std::fprintf(Out(), "result %d\n", static_cast<int>(result));
        std::fprintf(Out(), "closing\t%s\n", Field(dialog.ClosingText()).c_str());
        return finish(result == -1 ? 4 : status);
    }

    if (modal) {
        std::wstring unitKey = W(unit);
        if (unitKey.empty()) {
            RecordList<SVunInfo> units;
            if (ISwitchboard::Instance().GetAllVun(units, W(user), -1) == 0)
                for (const auto& u : units)
                    if (u && !u->nIsRecycled) {
                        unitKey = u->sVunGuid;
                        break;
                    }
        }
        GridView::UnitManageDlg chooser(unitKey, W(folder), nullptr);
        // --dump: the tree as the script left it, then the chooser is cancelled.
        if (dump && std::getenv("VEMO_UI_SCRIPT"))
            vemo::platform::window::SetUiScriptEndHandler([&](bool) {
                if (!chooser.m_hWnd || !IsWindow(chooser.m_hWnd)) return;
                DumpTree(chooser.Tree());
                PostMessageW(chooser.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            });
        const INT_PTR result = chooser.DoModal();
        if (result == IDOK)
            std::fprintf(Out(), "chosen %s %s\n", U(chooser.ResultUnit()).c_str(), U(chooser.ResultFolder()).c_str());
        else
            std::fprintf(Out(), "cancel\n");
        return finish(result == -1 ? 4 : 0);
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"GridViewPageHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"文献", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 640, 420, nullptr,
                               nullptr, nullptr, nullptr);
    RECT client{};
    GetClientRect(top, &client);

    std::unique_ptr<GridView::CRemarkEditDlg> remarks;
    std::unique_ptr<GridView::CSummaryEditDlg> summary;
    std::unique_ptr<GridView::CAdjunctDlg> attachments;
    std::unique_ptr<GridView::ErrorInfoDlg> empty;
    HWND page = nullptr;
    if (verb == "remarks") {
        remarks = std::make_unique<GridView::CRemarkEditDlg>();
        if (remarks->CreatePage(top)) page = remarks->m_hWnd;
    } else if (verb == "attachments") {
        attachments = std::make_unique<GridView::CAdjunctDlg>();
        if (attachments->CreatePage(top)) page = attachments->m_hWnd;
    } else if (verb == "summary") {
        summary = std::make_unique<GridView::CSummaryEditDlg>();
        if (summary->CreatePage(top)) page = summary->m_hWnd;
    } else {
        empty = std::make_unique<GridView::ErrorInfoDlg>();
        if (empty->CreatePanel(top)) page = empty->m_hWnd;
    }
    if (!page) {
        std::fprintf(stderr, "host-gridview-page: the page cannot be made\n");
        return finish(4);
    }
    MoveWindow(page, 0, 0, client.right, client.bottom, TRUE);
    ShowWindow(page, SW_SHOW);
    if (remarks) remarks->SetLiterature(W(unit), W(literature));
    if (summary) summary->SetLiterature(W(unit), W(literature));
    if (attachments) attachments->SetLiterature(W(literature), W(unit));
    if (empty) empty->SetText(L"没有选中文献");

    // The replay starts when the window first shows.
    bool ended = false;
    const bool scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    if (scripted)
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            PostMessageW(top, WM_NULL, 0, 0);
        });
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    if (scripted) ServeUntil([&] { return ended || !IsWindow(top); });
    Pump();
    if (IsWindow(top)) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (dump && IsWindow(page)) {
        DumpControls(page, page);
        if (remarks) {
            const auto& list = remarks->List();
            for (int i = 0; i < list.GetItemCount(); ++i)
                std::fprintf(Out(), "row\t%d\t%s\t%d\t%d\n", i, Field(list.GetItemTitle(i)).c_str(), list.GetItemValue(i),
                             list.GetSelected() == i ? 1 : 0);
        }
        if (attachments) {
            HWND list = attachments->List().GetHwnd();
            const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                LVITEMW lv{};
                lv.mask = LVIF_PARAM | LVIF_STATE;
                lv.iItem = i;
                lv.stateMask = LVIS_SELECTED;
                SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
                std::fprintf(Out(), "row\t%d\t%s\t%s\t%s\t%d\t%d\n", i, Field(attachments->List().GetCellText(i, 0)).c_str(),
                             Field(attachments->List().GetCellText(i, 1)).c_str(),
                             Field(attachments->List().GetCellText(i, 2)).c_str(), static_cast<int>(lv.lParam),
                             (lv.state & LVIS_SELECTED) ? 1 : 0);
            }
        }
    }
    int status = 0;
    if (!snap.empty() && IsWindow(top) && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 3;
    std::fflush(Out());
    if (stay && IsWindow(top)) {
        gridview_host::g_quitOnClose = true;
        ServeUntil([&] { return !IsWindow(top); });
    }
    // The pages save what they hold as they go.
    remarks.reset();
    summary.reset();
    attachments.reset();
    empty.reset();
    if (dumpStore) DumpStore(W(unit), W(literature));
    if (IsWindow(top)) DestroyWindow(top);
    return finish(status);
}
