// host-cloudgate-compare: the web-access program's record-update compare dialog in a process of its
// own (see docs/test-hosts.md).
//
//   host-cloudgate-compare --user NAME --unit GUID --literature GUID --candidates FILE.jsonl
//                     [--setting-show N] [--setting-all N] [--dump] [--snap FILE.png] [--stay]
//
// A literature server holds one finished update task for the stored record (read from the
// running data server) with the candidates of FILE (one JSON object a line, text members of
// SLiteratureInfo by name); the dialog takes it as a finished search hands it over and shows
// it as it shows every next task. Prints "saved GUID" once the task's record was written and
// "skipped" when the task ended without a write. --dump prints, once a VEMO_UI_SCRIPT has
// ended, the dialog's controls, the candidate rows and both views' rows. Exit 0; 2 for bad
// arguments; 3 for a malformed candidates file; 4 when the data server or the record cannot be
// reached.

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"
#include "Code/CloudGate/Services/LiteratureServer.h"
#include "Code/CloudGate/UpdateCitationDlg.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/GridView/IMultiLineListViewer.h"
#include "Header/Records/LiteratureInfoFields.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
FILE* Out() { return vemo::console::ResultOutput(); }

// Escapes tab, carriage return, line feed and the backslash itself, so a value stays one column of
// one tab-separated line and can be turned back without doubt. A text of a, tab, b prints as a\tb.
// Going byte by byte over UTF-8 is sound because these four are ASCII and never occur inside a
// longer sequence.
std::string Field(const std::wstring& text) {
    std::string out;
    for (char c : U(text)) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: host-cloudgate-compare --user NAME --unit GUID --literature GUID --candidates FILE.jsonl\n"
                 "                         [--setting-show N] [--setting-all N] [--dump] [--snap FILE.png] [--stay]\n");
    return 2;
}

// Takes a whole decimal number from -1000000 to 1000000 and leaves v alone otherwise. "12x" fails
// because strtol stops at the x. The empty string needs its own test, since there the end pointer
// also rests on the terminator.
bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || n < -1000000 || n > 1000000) return false;
    v = static_cast<int>(n);
    return true;
}

// 0 when read; 3 (the reason on stderr) for a line that is no JSON object of known text members.
int ReadCandidates(const std::string& path, std::vector<std::shared_ptr<SLiteratureInfo>>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-cloudgate-compare: %s cannot be read\n", path.c_str());
        return 3;
    }
    // Blank lines count too, so the number in a message is the line's place in the file.
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // The file is opened in binary mode, so a line ended by CR LF still carries its \r; with
        // \r in the set such an empty line is skipped as well.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json::Value root;
        std::string why;
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        if (!reader->parse(line.data(), line.data() + line.size(), &root, &why) || !root.isObject()) {
            std::fprintf(stderr, "host-cloudgate-compare: %s:%d: no JSON object\n", path.c_str(), number);
            return 3;
        }
        auto record = std::make_shared<SLiteratureInfo>();
        for (const std::string& name : root.getMemberNames()) {
            // The lookup gives a pointer to member, and the value is stored through it. One
            // unknown name, or one value that is a number or null, ends the whole read.
            auto member = FindLiteratureInfoTextField(name);
            if (!member || !root[name].isString()) {
                std::fprintf(stderr, "host-cloudgate-compare: %s:%d: %s is no text field\n", path.c_str(), number,
                             name.c_str());
                return 3;
            }
            (*record).*member = W(root[name].asString());
        }
        out.push_back(record);
    }
    return 0;
}

// The data server's store, reporting the record it wrote.
class CReportingStore : public ILiteratureRecordStore {
public:
    explicit CReportingStore(std::shared_ptr<ILiteratureRecordStore> inner) : m_inner(std::move(inner)) {}
    int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                          const std::wstring& user, const std::wstring& literGuid) override {
        return m_inner->GetLiteratureInfo(record, vunGuid, user, literGuid);
    }
    int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                             const std::wstring& user) override {
        // Taken before the record is passed on, so the line printed names the key as the caller
        // gave it. A null record gives an empty key and is still forwarded.
        const std::wstring key = record ? record->sLiterGuid : std::wstring();
        const int r = m_inner->UpdateLiteratureInfo(record, vunGuid, user);
        if (r == 0) {
            std::fprintf(Out(), "saved %s\n", U(key).c_str());
            saved = true;
        }
        return r;
    }
    // Set by the first write that returns 0 and not reset afterwards; main reads it to tell a
    // saved task from a skipped one.
    bool saved = false;

private:
    std::shared_ptr<ILiteratureRecordStore> m_inner;
};

// Prints one line for each direct child in z-order: id, class, left, top, right, bottom, text and
// check state, then one line for each candidate row. Positions are in the dialog's client
// coordinates.
void DumpControls(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        // One more than the text length, because the size given to GetWindowTextW includes the
        // terminator.
        std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(c)) + 1, L'\0');
        GetWindowTextW(c, text.data(), static_cast<int>(text.size()));
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const std::wstring kind = cls;
        // BM_GETCHECK has its meaning only for the Button class; other controls report 0 without
        // being asked.
        const LRESULT checked = kind == L"Button" ? SendMessageW(c, BM_GETCHECK, 0, 0) : 0;
        std::fprintf(Out(), "control\t%d\t%s\t%d\t%d\t%d\t%d\t%s\t%d\n", GetDlgCtrlID(c), U(kind).c_str(), r.left,
                     r.top, r.right, r.bottom, Field(text.data()).c_str(), checked == BST_CHECKED ? 1 : 0);
    }
    HWND list = GetDlgItem(dialog, CUpdateCitationDlg::IDC_CANDIDATES);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        std::string line = "row\t" + std::to_string(row);
        for (int column = 0; column < 4; ++column) {
            wchar_t buffer[1024] = {};
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = buffer;
            item.cchTextMax = 1024;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            line += "\t" + Field(buffer);
        }
        RECT r{};
        // The left member carries the request in: LVM_GETITEMRECT reads there which part of the
        // row is wanted, then overwrites it with the left edge.
        r.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&r), 2);
        // The middle of the row: bounds of 10 to 210 across and 20 to 38 down print 110 and 29.
        line += "\t" + std::to_string((r.left + r.right) / 2) + "\t" + std::to_string((r.top + r.bottom) / 2);
        std::fprintf(Out(), "%s\n", line.c_str());
    }
}

// The view's rows as host-gridview-sheet --dump prints them, then the middle of the value cell in
// the dialog's client coordinates.
void DumpView(HWND dialog, const char* name, IMultiLineListViewer* view) {
    int row = 0;
    HWND list = MultiLineViewListWindow(view);
    // Each row is taken by value, so mapping its rectangle changes only this copy. A value cell
    // with left 100, right 300 and top 40 prints 200 and 45, the second being a fixed five pixels
    // below the top edge.
    for (auto r : MultiLineViewRows(view)) {
        MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&r.valueCell), 2);
        std::fprintf(Out(), "%s\t%d\t%s\t%s\t%x\t%d\t%d\n", name, row++, Field(r.label).c_str(), Field(r.value).c_str(),
                     static_cast<unsigned>(r.labelFlags), (r.valueCell.left + r.valueCell.right) / 2,
                     r.valueCell.top + 5);
    }
}

// Tests the condition before each blocking wait, so a change that comes without a message is seen
// only after the next one arrives. WM_QUIT and a failing GetMessageW end the loop too.
template <class Done>
void ServeUntil(Done done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Empties the queue without waiting. The bound of 10000 messages keeps windows that go on posting
// from holding the program here.
void Pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    std::string user, unit, literature, candidatesFile, snap;
    // -1 stands for "not given". A negative number on the command line has the same effect, as
    // only values from 0 up are written.
    int show = -1, all = -1;
    bool dump = false, stay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches none of the branches below and ends
        // in the usage text.
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--literature" && more) literature = argv[++i];
        else if (a == "--candidates" && more) candidatesFile = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--setting-show" && more) {
            if (!ToInt(argv[++i], show)) return Usage();
        } else if (a == "--setting-all" && more) {
            if (!ToInt(argv[++i], all)) return Usage();
        } else if (a == "--dump") dump = true;
        else if (a == "--stay") stay = true;
        else return Usage();
    }
    if (user.empty() || unit.empty() || literature.empty() || candidatesFile.empty()) return Usage();
    std::vector<std::shared_ptr<SLiteratureInfo>> candidates;
    // Done before the switchboard is started, so this return has nothing to shut down.
    if (const int r = ReadCandidates(candidatesFile, candidates); r) return r;

    ISwitchboard::Initialize(-1);
    // The way out for every return after Initialize: it flushes the results and shuts the
    // switchboard down.
    auto finish = [](int code) {
        std::fflush(Out());
        ISwitchboard::Uninitialize();
        return code;
    };
    SetSyncroName(W(user));
    ZySysUser::Instance().SetUser(W(user));
    if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
        std::fprintf(stderr, "host-cloudgate-compare: the data server cannot be reached\n");
        return finish(4);
    }
    // Written before the dialog is made, so the values are in place whenever it reads them.
    if (show >= 0) WriteShowCompareDlgSetting(show);
    if (all >= 0) WriteUpdateAllFieldsSetting(all);

    auto store = std::make_shared<CReportingStore>(SwitchboardRecordStore());
    {
        // A trial read only: the copy is dropped at the end of the block. A result of 0 with no
        // record counts as a failure too.
        std::shared_ptr<SLiteratureInfo> stored;
        if (store->GetLiteratureInfo(stored, W(unit), W(user), W(literature)) != 0 || !stored) {
            std::fprintf(stderr, "host-cloudgate-compare: the record cannot be read\n");
            return finish(4);
        }
    }
    CWebServiceMgrSrv server;
    // Both callbacks keep this pointer, and the login service is looked up at each call instead of
    // being captured. The server is declared before the dialog and therefore outlives it.
    CWebServiceMgrSrv* s = &server;
    server.Services().literature = std::make_unique<LiteratureServer>(
        store, [s] { return s->Services().login.get(); },
        [s](const std::shared_ptr<LiteratureSearchTask>& t) { s->NotifyTaskFinished(t); });
    auto* literatures = static_cast<LiteratureServer*>(server.Services().literature.get());
    auto task = std::make_shared<LiteratureSearchTask>();
    task->sVunGuid = W(unit);
    task->sUser = W(user);
    task->sLiterGuid = W(literature);
    task->mapUpdateClients[0] = W(user);
    task->vecResults = candidates;
    // Must come before OnSearchFinish: the later test for "skipped" relies on the server having
    // held this task.
    literatures->HoldFinishedTask(task);

    auto dialog = std::make_unique<CUpdateCitationDlg>(server);
    if (!dialog->Create(nullptr)) {
        std::fprintf(stderr, "host-cloudgate-compare: the dialog cannot be made\n");
        return finish(4);
    }
    HWND window = dialog->m_hWnd;
    // The replay starts when the dialog first shows.
    bool ended = false;
    // The handler has to be in place before OnSearchFinish, which may show the dialog and so start
    // the replay.
    const bool scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    if (scripted)
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            // Wakes ServeUntil, which could otherwise sleep in GetMessageW with the flag already
            // set.
            PostMessageW(window, WM_NULL, 0, 0);
        });
    // As the worker that finished the search hands the task over.
    dialog->OnSearchFinish(task);
    Pump();
    // Waits only for a visible dialog; with a hidden one the replay would not start and its end
    // would not come.
    if (scripted && IsWindowVisible(window)) ServeUntil([&] { return ended || !IsWindow(window); });
    Pump();
    if (IsWindow(window) && IsWindowVisible(window))
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A task that is gone without a write was skipped. While the server still holds it, neither
    // word is printed.
    if (!store->saved && !literatures->GetTask(W(unit), W(literature))) std::fprintf(Out(), "skipped\n");
    if (dump && IsWindow(window)) {
        std::fprintf(Out(), "shown\t%d\n", IsWindowVisible(window) ? 1 : 0);
        DumpControls(window);
        DumpView(window, "mine", dialog->MyRecordView());
        DumpView(window, "candidate", dialog->CandidateView());
    }
    int status = 0;
    // A failed snapshot changes only the exit code; --stay is still honoured.
    if (!snap.empty() && IsWindow(window) && !vemo::platform::gdi::SaveWindowSurfacePng(window, W(snap))) status = 3;
    // Flushed before the wait, so the output can be read while the window stays open.
    std::fflush(Out());
    if (stay && IsWindow(window)) ServeUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
    // Destroyed by hand so that the dialog goes while the switchboard is still up.
    dialog.reset();
    return finish(status);
}
