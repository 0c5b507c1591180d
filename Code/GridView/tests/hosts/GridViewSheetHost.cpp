// host-gridview-sheet: one record on the record sheet in a window of its own (see docs/test-hosts.md).
//
//   host-gridview-sheet (--user NAME --unit GUID --literature GUID | --record FILE.json [--type N])
//                  [--editable 0|1] [--page] [--dump] [--events] [--snap FILE.png] [--stay]
//
// The window (420 x 560) holds one multi-line list view (columns "字段" 100 and "内容" 300)
// or, with --page, the record-fields page. The record comes from the data server or from a
// JSON object of SLiteratureInfo text members by name. --events prints one line per callback
// (row, kind, text); --dump, once a VEMO_UI_SCRIPT has ended, one line per row (row, label,
// value, column-0 flags in hex) and with --page then "locked 0|1". Exit 0, 2 for bad
// arguments, 3 for a malformed record file, 4 when the data server or the record cannot be
// reached.

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/PreviewDlg.h"
#include "Code/GridView/tests/hosts/HostSupport.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/GridView/IMultiLineListViewer.h"
#include "Header/Records/LiteratureInfoFields.h"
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
                 "usage: host-gridview-sheet (--user NAME --unit GUID --literature GUID | --record FILE.json [--type N])\n"
                 "                      [--editable 0|1] [--page] [--dump] [--events] [--snap FILE.png] [--stay]\n");
    return 2;
}

bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || n < -1000000 || n > 1000000) return false;
    v = static_cast<int>(n);
    return true;
}

// 0 when read; 3 (with the reason on stderr) for a file that is no JSON object of known text
// members.
int ReadRecord(const std::string& path, SLiteratureInfo& record) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-gridview-sheet: %s cannot be read\n", path.c_str());
        return 3;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string why;
    if (!Json::parseFromStream(builder, in, &root, &why) || !root.isObject()) {
        std::fprintf(stderr, "host-gridview-sheet: %s: no JSON object (%s)\n", path.c_str(), why.c_str());
        return 3;
    }
    for (const std::string& name : root.getMemberNames()) {
        auto member = FindLiteratureInfoTextField(name);
        if (!member) {
            std::fprintf(stderr, "host-gridview-sheet: %s: unknown field %s\n", path.c_str(), name.c_str());
            return 3;
        }
        if (!root[name].isString()) {
            std::fprintf(stderr, "host-gridview-sheet: %s: %s is no text\n", path.c_str(), name.c_str());
            return 3;
        }
        record.*member = W(root[name].asString());
    }
    return 0;
}


}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    std::string user, unit, literature, recordFile, snap;
    int type = 0, editable = 1;
    bool haveType = false, page = false, dump = false, events = false, stay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--literature" && more) literature = argv[++i];
        else if (a == "--record" && more) recordFile = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--type" && more) {
            if (!ToInt(argv[++i], type)) return Usage();
            haveType = true;
        } else if (a == "--editable" && more) {
            const std::string v = argv[++i];
            if (v != "0" && v != "1") return Usage();
            editable = v == "1";
        } else if (a == "--page") page = true;
        else if (a == "--dump") dump = true;
        else if (a == "--events") events = true;
        else if (a == "--stay") stay = true;
        else return Usage();
    }
    const bool server = !unit.empty() || !literature.empty() || !user.empty();
    if (server == !recordFile.empty()) return Usage();
    if (server && (unit.empty() || literature.empty() || user.empty() || haveType)) return Usage();
    if (page && !server) return Usage();
    auto record = std::make_shared<SLiteratureInfo>();
    if (!server)
        if (const int r = ReadRecord(recordFile, *record); r) return r;

    ISwitchboard::Initialize(-1);
    auto finish = [](int code) {
        std::fflush(Out());
        ISwitchboard::Uninitialize();
        return code;
    };
    if (server) {
        SetSyncroName(W(user));
        ZySysUser::Instance().SetUser(W(user));
        if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
            std::fprintf(stderr, "host-gridview-sheet: the data server cannot be reached (%s)\n",
                         U(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
            return finish(4);
        }
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"GridViewSheetHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"题录", WS_POPUP | WS_CLIPCHILDREN, 40, 40, 420, 560, nullptr,
                               nullptr, nullptr, nullptr);
    RECT client{};
    GetClientRect(top, &client);

    auto onEvent = [&](unsigned row, EMulLineListCtrlNotify kind, const std::wstring& text) {
        if (events) std::fprintf(Out(), "%d\t%d\t%s\n", static_cast<int>(row), static_cast<int>(kind), Field(text).c_str());
    };
    std::shared_ptr<IMultiLineListViewer> view;
    std::unique_ptr<GridView::CPreviewDlg> pageDlg;
    IMultiLineListViewer* shown = nullptr;
    if (page) {
        pageDlg = std::make_unique<GridView::CPreviewDlg>();
        if (!pageDlg->CreatePage(top)) {
            std::fprintf(stderr, "host-gridview-sheet: the page cannot be made\n");
            return finish(4);
        }
        pageDlg->SetEventObserver(onEvent);
        MoveWindow(pageDlg->m_hWnd, 0, 0, client.right, client.bottom, FALSE);
        ShowWindow(pageDlg->m_hWnd, SW_SHOW);
        pageDlg->SetLiterature(W(unit), W(literature), 1);
        shown = &pageDlg->View();
    } else {
        view = IMultiLineListViewer::NewObj();
        if (!view->Create(top, &client, 100)) {
            std::fprintf(stderr, "host-gridview-sheet: the view cannot be made\n");
            return finish(4);
        }
        view->InsertColumn(0, L"字段", 0, 100);
        view->InsertColumn(1, L"内容", 0, 300);
        view->AddLinkToolTip();
        view->SetEditable(editable);
        view->SetNotifyCallback([&](unsigned row, EMulLineListCtrlNotify kind, std::wstring text) {
            onEvent(row, kind, text);
            return 1;
        });
        if (server) {
            view->ShowLiterature(W(unit), W(literature));
        } else {
            if (!haveType) {
                std::wstring style = record->sStyle;
                type = static_cast<int>(std::wcstol(style.c_str(), nullptr, 10));
            }
            view->ShowRecord(nullptr, &record, type);
        }
        shown = view.get();
    }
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
    if (dump) {
        int row = 0;
        for (const auto& r : MultiLineViewRows(shown))
            std::fprintf(Out(), "%d\t%s\t%s\t%x\n", row++, Field(r.label).c_str(), Field(r.value).c_str(),
                         static_cast<unsigned>(r.labelFlags));
        if (pageDlg) std::fprintf(Out(), "locked %d\n", pageDlg->LockChecked() ? 1 : 0);
    }
    int status = 0;
    if (!snap.empty() && IsWindow(top) && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 3;
    std::fflush(Out());
    if (stay && IsWindow(top)) {
        gridview_host::g_quitOnClose = true;
        ServeUntil([&] { return !IsWindow(top); });
    }
    view.reset();
    pageDlg.reset();
    if (IsWindow(top)) DestroyWindow(top);
    return finish(status);
}
