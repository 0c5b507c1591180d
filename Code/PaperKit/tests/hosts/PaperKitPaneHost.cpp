// host-paperkit-pane: a top-level window of 600 x 400 holding one pane of the pane library, made
// through its factory and shown for one record, as the detail panel shows it.
//
//   host-paperkit-pane preview --user NAME --unit GUID --literature GUID[,GUID...]
//   host-paperkit-pane fileprop --user NAME --unit GUID --literature GUID
//   host-paperkit-pane wait [--pause-cycles N]
//   host-paperkit-pane select --user NAME --unit GUID --literature GUID --candidates FILE.jsonl
//   host-paperkit-pane chooser --user NAME [--unit GUID] [--folder GUID]
//   host-paperkit-pane push --user NAME --unit GUID --literature GUID [--wait-push MS]
//                 [--check POS[,POS...]] [--import POS|checked] [--now "Y-M-D H:M:S"]
//   host-paperkit-pane trel --user NAME --unit GUID --literature GUID --kind N [--check ROW[,ROW...]]
//                 [--import ROW|checked]
//   host-paperkit-pane replies --user NAME --unit GUID --literature GUID
//   host-paperkit-pane assembly --user NAME --unit GUID --literature GUID [--uid ID]
//   host-paperkit-pane parse-link LINK
//   host-paperkit-pane push-line KIND FILE.json
//   flags: [--snap FILE.png] [--dump] [--stay] [--size WxH]
//
// `push` shows the pushed-literature pane (--now: the pane's present local time, for the age of
// its pushes); --wait-push waits up to MS for the pushes the pane
// asked for (notification 64) before the dump; --check ticks the rows at those list
// positions, --import then imports one position or the checked rows (the location chooser
// answered by the VEMO_UI_SCRIPT). Its --dump: "state wait|selection|list|empty", "mask N"
// (the push types the pane asked for, 0 none), "header KIND COUNT-TEXT" per list header,
// "item POSITION ID CHECKED LINE" per row (the citation line with escapes resolved; an empty
// list's row with its text) and, for the candidates, "row N" lines.
// `trel` shows the search-platform pane for push kind N; --check and --import as for `push`
// with rows counted from 0. Its --dump: "state wait|selection|list|empty", "item ROW ID
// CHECKED LINE" per line of the list, "ctrl 900082 TEXT" for the empty state and, for the
// candidates, "row N" lines.
// `replies` makes the comment view as the detail panel does (Create makes no window) and gives
// it the record twice: it prints one "request NAME ARGS" per web request the view made
// (GetCommentList KNOWLEDGE-ID 1 50 for a record with a knowledge id, nothing for a second call
// with the same keys or for a record without one).
// `assembly` shows the assembly page alone (no panel type shows it), the signed-in account's
// user id --uid as the main program's sign-in leaves it: once the configuration thread ended
// (at most 15 s) the record is given, the page waited for (at most 30 s), then the script
// runs. Its --dump: "navigated ADDRESS", "title TEXT", "hidden id ID" / "hidden class NAME" per
// element hidden and "loads N" (the configurations handed over). The strip's save goes to the
// browser clipper; --child-script FILE is the UI script of the programs it starts (JotPad).
// `parse-link` prints the detail link's keys as "DATABASE FILENAME" (tab-separated) or "none".
// `push-line` prints the lines of one push record (a JSON object, members named as those of
// SPushLiterature: sTitle, sAuthor, ...; nDownTimes and nCiteTimes whole numbers or texts,
// anything else counting 0) with escapes resolved: "line TEXT" as the search-platform pane
// draws it at position 0 for push kind KIND, "citation TEXT" as the pushed-literature pane does.
//
// The host initialises the data middle layer and the web-service client library as a host
// does and signs the user in as the main program leaves it. `wait` pauses and resumes the
// wait window N times before it is shown. `select` shows the candidate records of the file
// (one JSON object a line, members named as those of SLiteratureInfo: sTitle, sAuthors, ...;
// texts, nDownloadNum a whole number). `chooser` runs the import location chooser modally and
// prints "chosen UNIT FOLDER DOWNLOAD" or "cancel".
//
// After the pane is shown a VEMO_UI_SCRIPT runs. --dump then prints, one item a line
// (tab-separated UTF-8): "line N TEXT" per paragraph of the rich edit (N from 0) and
// "run START LENGTH RRGGBB left|right|center" per attribute run; for `wait` "picture LEFT TOP
// RIGHT BOTTOM" and "text LEFT TOP RIGHT BOTTOM TEXT" (client coordinates); "ctrl ID TEXT" per skin
// control with a text; "row N" and the row's cells per list row, then "marked N" (the list's
// chosen row, -1 for none); "node DEPTH 0|1 CAPTION"
// per tree node in tree order (1 the selected one), for `chooser` after "caption TEXT" and
// "group TEXT" (the dialog's and its group box's) and "button ID 0|1 TEXT" per import and
// cancel button (1 when enabled); the pane or dialog is then closed and the
// host exits. --snap writes the window (the dialog for `chooser`) as PNG; --stay keeps the
// window until it is closed; --size makes the window another size than 600 x 400.
//
// Exit 0; 2 for bad arguments; 3 when the candidates file does not parse (its line on
// stderr); 4 when the data server cannot be reached.

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/PaperKit/AssemblyWebWnd.h"
#include "Code/PaperKit/CitationPreview.h"
#include "Code/PaperKit/FilePropertyView.h"
#include "Code/PaperKit/LiterPushProp.h"
#include "Code/PaperKit/LiteratureMerge.h"
#include "Code/PaperKit/PushFormat.h"
#include "Code/PaperKit/ReplyView.h"
#include "Code/PaperKit/SelectLiteratureWnd.h"
#include "Code/PaperKit/SelectPathDlg.h"
#include "Code/PaperKit/TrelWnd.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Code/PaperKit/WaitWnd.h"
#include "Code/PaperKit/tests/hosts/PaneHostDump.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/PaperKit/PaperKit.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

using paperkit::host::Out;
using paperkit::host::U;
using paperkit::host::W;

int kWidth = 600, kHeight = 400;  // --size

struct SArgs {
    std::string verb, user, unit, folder, candidates, snap;
    std::vector<std::string> literature;
    int pauseCycles = 0, waitPush = 0, kind = -1;
    std::vector<int> check;
    std::string import, now, uid, childScript;
    bool dump = false, stay = false;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: host-paperkit-pane preview --user NAME --unit GUID --literature GUID[,GUID...]\n"
                 "       host-paperkit-pane fileprop --user NAME --unit GUID --literature GUID\n"
                 "       host-paperkit-pane wait [--pause-cycles N]\n"
                 "       host-paperkit-pane select --user NAME --unit GUID --literature GUID --candidates FILE.jsonl\n"
                 "       host-paperkit-pane chooser --user NAME [--unit GUID] [--folder GUID]\n"
                 "       host-paperkit-pane push --user NAME --unit GUID --literature GUID [--wait-push MS]\n"
                 "                     [--check POS[,POS...]] [--import POS|checked] [--now \"Y-M-D H:M:S\"]\n"
                 "       host-paperkit-pane trel --user NAME --unit GUID --literature GUID --kind N\n"
                 "                     [--check ROW[,ROW...]] [--import ROW|checked]\n"
                 "       host-paperkit-pane replies --user NAME --unit GUID --literature GUID\n"
                 "       host-paperkit-pane assembly --user NAME --unit GUID --literature GUID [--uid ID] [--child-script FILE]\n"
                 "       host-paperkit-pane parse-link LINK\n"
                 "       host-paperkit-pane push-line KIND FILE.json\n"
                 "       flags: [--snap FILE.png] [--dump] [--stay] [--size WxH]\n");
    return 2;
}

bool Parse(int argc, char** argv, SArgs& a) {
    if (argc < 2) return false;
    a.verb = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--user" && more) a.user = argv[++i];
        else if (arg == "--unit" && more) a.unit = argv[++i];
        else if (arg == "--folder" && more) a.folder = argv[++i];
        else if (arg == "--candidates" && more) a.candidates = argv[++i];
        else if (arg == "--snap" && more) a.snap = argv[++i];
        else if (arg == "--uid" && more) a.uid = argv[++i];
        else if (arg == "--child-script" && more) a.childScript = argv[++i];
        else if (arg == "--literature" && more) {
            std::istringstream in(argv[++i]);
            for (std::string g; std::getline(in, g, ',');)
                if (!g.empty()) a.literature.push_back(g);
        } else if (arg == "--pause-cycles" && more) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 0 || n > 100000) return false;
            a.pauseCycles = static_cast<int>(n);
        } else if (arg == "--wait-push" && more) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 0 || n > 600000) return false;
            a.waitPush = static_cast<int>(n);
        } else if (arg == "--kind" && more) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 0 || n > 1000) return false;
            a.kind = static_cast<int>(n);
        } else if (arg == "--check" && more) {
            std::istringstream in(argv[++i]);
            for (std::string p; std::getline(in, p, ',');) {
                char* end = nullptr;
                const long n = std::strtol(p.c_str(), &end, 10);
                if (p.empty() || !end || *end || n < 0 || n > 1000000) return false;
                a.check.push_back(static_cast<int>(n));
            }
        } else if (arg == "--now" && more) {
            a.now = argv[++i];
        } else if (arg == "--import" && more) {
            a.import = argv[++i];
            if (a.import != "checked" && a.import.find_first_not_of("0123456789") != std::string::npos) return false;
        } else if (arg == "--size" && more) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 100 || h < 100 || w > 4000 || h > 4000) return false;
            kWidth = w, kHeight = h;
        } else if (arg == "--dump") a.dump = true;
        else if (arg == "--stay") a.stay = true;
        else return false;
    }
    const bool record = a.verb == "preview" || a.verb == "fileprop" || a.verb == "select" || a.verb == "push" ||
                        a.verb == "trel" || a.verb == "replies" || a.verb == "assembly";
    if (record && (a.user.empty() || a.unit.empty() || a.literature.empty())) return false;
    if ((a.verb == "fileprop" || a.verb == "select" || a.verb == "push" || a.verb == "trel" || a.verb == "replies" || a.verb == "assembly") &&
        a.literature.size() != 1)
        return false;
    if (a.verb == "trel" && a.kind < 0) return false;
    if (a.verb == "select" && a.candidates.empty()) return false;
    if (a.verb == "chooser" && a.user.empty()) return false;
    return record || a.verb == "wait" || a.verb == "chooser";
}

bool g_quitOnClose = false;
constexpr UINT kRunAction = WM_APP + 1;
std::function<void()> g_action;  // run from the window's loop once it is shown

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CLOSE) {
        DestroyWindow(h);
        return 0;
    }
    if (m == kRunAction && g_action) {
        auto action = std::move(g_action);
        g_action = nullptr;
        action();
        return 0;
    }
    if (m == WM_DESTROY && g_quitOnClose) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

void ServeUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND MakeTop(const wchar_t* title) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"PaperKitPaneHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, title, WS_POPUP | WS_CLIPCHILDREN, 40, 40, kWidth, kHeight, nullptr,
                           nullptr, nullptr, nullptr);
}

// Shows the window, runs the script and the dump, writes the picture, stays when asked.
int ShowAndServe(HWND top, const SArgs& a, const std::function<void()>& dump) {
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    if (std::getenv("VEMO_UI_SCRIPT")) {
        bool ended = false;
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            PostMessageW(top, WM_NULL, 0, 0);
        });
        ServeUntil([&] { return ended || !IsWindow(top); });
    }
    Pump();
    if (IsWindow(top)) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    int status = 0;
    if (!a.snap.empty() && IsWindow(top) && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(a.snap))) status = 3;
    if (a.dump && IsWindow(top)) dump();
    std::fflush(Out());
    if (a.stay && !a.dump && IsWindow(top)) {
        g_quitOnClose = true;
        ServeUntil([&] { return !IsWindow(top); });
    }
    return status;
}

int RunPreview(const SArgs& a) {
    HWND top = MakeTop(L"引文预览");
    std::shared_ptr<ICitationPreview> pane = ICitationPreview::NewObj();
    pane->Create(top);
    const RECT all{0, 0, kWidth, kHeight};
    pane->Move(&all);
    pane->Show(TRUE);
    std::set<std::wstring> guids;
    for (const auto& g : a.literature) guids.insert(W(g));
    pane->ShowCitation(W(a.unit), guids);
    HWND edit = static_cast<paperkit::CitationPreview*>(pane.get())->Window();
    const int status = ShowAndServe(top, a, [&] { paperkit::host::DumpRichEdit(edit); });
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    return status;
}

int RunFileProperty(const SArgs& a) {
    HWND top = MakeTop(L"文件属性");
    std::shared_ptr<IFilePropertyView> pane = IFilePropertyView::NewObj();
    HWND hwnd = pane->Create(top);
    MoveWindow(hwnd, 0, 0, kWidth, kHeight, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    pane->SetFile(W(a.unit), W(a.literature[0]));
    auto* view = static_cast<paperkit::CFilePropertyView*>(pane.get());
    const int status = ShowAndServe(top, a, [&] { paperkit::host::DumpSkinControls(view->SkinWindow(), paperkit::CFilePropertyView::kLineIds); });
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    return status;
}

int RunWait(const SArgs& a) {
    HWND top = MakeTop(L"等待");
    auto wait = std::make_unique<paperkit::WaitWnd>();
    const RECT all{0, 0, kWidth, kHeight};
    wait->Create(top, all, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    wait->Layout(all);
    for (int i = 0; i < a.pauseCycles; ++i) {
        wait->PauseAnimation(TRUE);
        wait->PauseAnimation(FALSE);
    }
    const int status = ShowAndServe(top, a, [&] {
        const RECT t = wait->TextRect(), p = wait->PictureRect();
        std::fprintf(Out(), "picture\t%ld\t%ld\t%ld\t%ld\n", static_cast<long>(p.left), static_cast<long>(p.top),
                     static_cast<long>(p.right), static_cast<long>(p.bottom));
        std::fprintf(Out(), "text\t%ld\t%ld\t%ld\t%ld\t%s\n", static_cast<long>(t.left), static_cast<long>(t.top),
                     static_cast<long>(t.right), static_cast<long>(t.bottom), U(paperkit::kWaitText).c_str());
    });
    if (IsWindow(top)) DestroyWindow(top);
    wait.reset();
    return status;
}

// The candidates of the file; false with the reason naming the line.
bool ReadCandidates(const std::string& path, std::vector<std::shared_ptr<SLiteratureInfo>>& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(line.data(), line.data() + line.size(), &value, &errors) || !value.isObject()) {
            why = "line " + std::to_string(number) + ": not a JSON object";
            return false;
        }
        auto record = std::make_shared<SLiteratureInfo>();
        for (const std::string& name : value.getMemberNames()) {
            const paperkit::SRecordField* field = paperkit::FindRecordField(name);
            const Json::Value& v = value[name];
            if (!field) {
                why = "line " + std::to_string(number) + ": unknown field " + name;
                return false;
            }
            if (field->text && v.isString()) (*record).*field->text = W(v.asString());
            else if (field->number && v.isInt()) (*record).*field->number = v.asInt();
            else {
                why = "line " + std::to_string(number) + ": " + name + " is not a " + (field->text ? "text" : "whole number");
                return false;
            }
        }
        out.push_back(record);
    }
    return true;
}

int RunSelect(const SArgs& a) {
    std::vector<std::shared_ptr<SLiteratureInfo>> candidates;
    std::string why;
    if (!ReadCandidates(a.candidates, candidates, why)) {
        std::fprintf(stderr, "host-paperkit-pane: %s: %s\n", a.candidates.c_str(), why.c_str());
        return 3;
    }
    HWND top = MakeTop(L"选择文献");
    auto select = std::make_unique<paperkit::SelectLiteratureWnd>();
    const RECT all{0, 0, kWidth, kHeight};
    select->Create(top, all, WS_CHILD | WS_VISIBLE);
    select->SetCandidates(W(a.unit), W(a.literature[0]), candidates);
    const int status = ShowAndServe(top, a, [&] {
        paperkit::host::DumpListRows(select->List());
        std::fprintf(Out(), "marked\t%d\n", select->ChosenRow());
    });
    if (IsWindow(top)) DestroyWindow(top);
    select.reset();
    return status;
}

// Ticks the check box of a row of a push list.
void CheckRow(const std::shared_ptr<Oru::ICtrlUnit>& row) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(row.get())) box->FindChild(c, 800112, TRUE);
    if (auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(c.get())) check->SetCheck(1);
}

void DumpPushPane(paperkit::CWndLiterPushProp& pane) {
    using Face = paperkit::CWndLiterPushProp::EFace;
    const Face face = pane.Face();
    const char* state = face == Face::kWait ? "wait" : face == Face::kCandidates ? "selection" : face == Face::kLists ? "list" : "empty";
    std::fprintf(Out(), "state\t%s\n", state);
    std::fprintf(Out(), "mask\t%d\n", pane.LastRequestMask());
    if (face == Face::kCandidates) paperkit::host::DumpListRows(pane.CandidateList());
    if (face != Face::kLists) return;
    auto child = [](const std::shared_ptr<Oru::ICtrlUnit>& row, int id) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(row.get())) box->FindChild(c, id, TRUE);
        return c;
    };
    for (int p = 0;; ++p) {
        auto row = pane.Row(p);
        if (!row) break;
        bool header = false;
        for (int k = 0; k < 4; ++k) {
            if (auto count = child(row, 800413 + 10 * k)) {
                std::fprintf(Out(), "header\t%d\t%s\n", paperkit::kPushTypes[k], U(count->GetText()).c_str());
                header = true;
            }
        }
        if (header) continue;
        auto text = child(row, 80114);
        if (!text) text = child(row, 800451);
        auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(child(row, 800112).get());
        std::fprintf(Out(), "item\t%d\t%d\t%d\t%s\n", p, row->GetID(), check && check->GetCheck() ? 1 : 0,
                     paperkit::host::OneLine(paperkit::ResolveSkinEscapes(text ? text->GetText() : L"")).c_str());
    }
}

int RunPush(const SArgs& a) {
    HWND top = MakeTop(L"推送文献");
    std::shared_ptr<ILiterPushPropWnd> pane = ILiterPushPropWnd::NewObj();
    auto* push = static_cast<paperkit::CWndLiterPushProp*>(pane.get());
    if (!a.now.empty()) {
        SYSTEMTIME now{};
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        if (std::sscanf(a.now.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &sec) != 6) return Usage();
        now.wYear = static_cast<WORD>(y), now.wMonth = static_cast<WORD>(mo), now.wDay = static_cast<WORD>(d);
        now.wHour = static_cast<WORD>(h), now.wMinute = static_cast<WORD>(mi), now.wSecond = static_cast<WORD>(sec);
        paperkit::CWndLiterPushProp::SetClockForTests([now] { return now; });
    }
    pane->Create(top);
    const RECT all{0, 0, kWidth, kHeight};
    pane->MoveTo(&all);
    pane->SetLiterature(W(a.unit), W(a.literature[0]));
    if (a.waitPush > 0 && push->Face() == paperkit::CWndLiterPushProp::EFace::kWait) {
        const DWORD end = GetTickCount() + static_cast<DWORD>(a.waitPush);
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
        ServeUntil([&] {
            return push->Face() != paperkit::CWndLiterPushProp::EFace::kWait || static_cast<int>(end - GetTickCount()) <= 0;
        });
        KillTimer(nullptr, timer);
    }
    for (int p : a.check) CheckRow(push->Row(p));
    if (!a.import.empty()) {
        const int position = a.import == "checked" ? -1 : std::atoi(a.import.c_str());
        g_action = [push, position] { push->Import(position); };
        PostMessageW(top, kRunAction, 0, 0);
    }
    const int status = ShowAndServe(top, a, [&] { DumpPushPane(*push); });
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    return status;
}

int RunTrel(const SArgs& a) {
    HWND top = MakeTop(L"相关文献");
    std::shared_ptr<ITrelWnd> pane = ITrelWnd::NewObj();
    auto* trel = static_cast<paperkit::TrelWndImpl*>(pane.get());
    const RECT all{0, 0, kWidth, kHeight};
    pane->Create(top, &all);
    pane->Move(&all);
    pane->SetLiterature(W(a.unit), W(a.literature[0]), a.kind);
    for (int r : a.check) CheckRow(trel->Item(r));
    if (!a.import.empty()) {
        const int row = a.import == "checked" ? -1 : std::atoi(a.import.c_str());
        g_action = [trel, row] { trel->ImportRecords(row); };
        PostMessageW(top, kRunAction, 0, 0);
    }
    const int status = ShowAndServe(top, a, [&] {
        using Face = paperkit::TrelWndImpl::EFace;
        const Face face = trel->Face();
        const char* state = face == Face::kWait ? "wait" : face == Face::kCandidates ? "selection"
                            : face == Face::kList ? "list" : "empty";
        std::fprintf(Out(), "state\t%s\n", state);
        if (face == Face::kCandidates) paperkit::host::DumpListRows(trel->CandidateList());
        if (face == Face::kEmpty) {
            static constexpr int kText[] = {900082};
            paperkit::host::DumpSkinControls(trel->EmptyWindow(), kText);
        }
        if (face != Face::kList) return;
        for (int r = 0;; ++r) {
            auto item = trel->Item(r);
            if (!item) break;
            std::shared_ptr<Oru::ICtrlUnit> text, c;
            if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(item.get())) {
                box->FindChild(text, 80114, TRUE);
                box->FindChild(c, 800112, TRUE);
            }
            auto* check = dynamic_cast<Oru::ICtrlCheckItem*>(c.get());
            std::fprintf(Out(), "item\t%d\t%d\t%d\t%s\n", r, item->GetID(), check && check->GetCheck() ? 1 : 0,
                         paperkit::host::OneLine(paperkit::ResolveSkinEscapes(text ? text->GetText() : L"")).c_str());
        }
    });
    pane->Close();
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    return status;
}

int RunReplies(const SArgs& a) {
    HWND top = MakeTop(L"评论");
    std::shared_ptr<IReplyView> pane = IReplyView::NewObj();
    auto* view = static_cast<paperkit::CReplyView*>(pane.get());
    view->SetRequestObserver([](const std::wstring& name, const std::wstring& args) {
        std::fprintf(Out(), "request\t%s\t%s\n", U(name).c_str(), U(args).c_str());
    });
    const HWND window = pane->Create(top);
    std::fprintf(Out(), "window\t%s\n", window ? "made" : "none");
    pane->SetLiterature(W(a.unit), W(a.literature[0]));
    pane->SetLiterature(W(a.unit), W(a.literature[0]));
    const int status = ShowAndServe(top, a, [] {});
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    return status;
}

int RunAssembly(const SArgs& a) {
    HWND top = MakeTop(L"机构知识");
    if (!a.uid.empty()) ZySysUser::Instance().SetUserId(W(a.uid));
    auto store = paperkit::CUIFactoryHolder::Instance().AssemblyStore();
    const int attempts = store->Attempts();
    std::shared_ptr<IAssemblyWnd> pane = IAssemblyWnd::NewObj();
    auto* web = static_cast<paperkit::CAssemblyWebWnd*>(pane.get());
    pane->Create(top);
    store->WaitAttempts(attempts, 15000);
    const RECT all{0, 0, kWidth, kHeight};
    pane->Move(&all);
    pane->Show(TRUE);
    pane->SetLiterature(W(a.unit), W(a.literature[0]));
    const DWORD end = GetTickCount() + 30000;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
    ServeUntil([&] { return web->CompletedPages() > 0 || static_cast<int>(end - GetTickCount()) <= 0; });
    KillTimer(nullptr, timer);
    // The programs the strip's save starts (JotPad, when no main program runs) replay the
    // child script; this program's own script is read when its window shows.
    ShowWindow(top, SW_SHOW);
    if (!a.childScript.empty()) setenv("VEMO_UI_SCRIPT", a.childScript.c_str(), 1);
    const int status = ShowAndServe(top, a, [&] {
        std::fprintf(Out(), "navigated\t%s\n", U(web->NavigatedAddress()).c_str());
        std::fprintf(Out(), "title\t%s\n", U(web->PageTitle()).c_str());
        for (const auto& h : web->Hidden()) std::fprintf(Out(), "hidden\t%s\n", U(h).c_str());
        std::fprintf(Out(), "loads\t%d\n", store->Loads());
    });
    if (IsWindow(top)) DestroyWindow(top);
    pane.reset();
    return status;
}

// The chooser's dump: its caption and its group box's text ("caption TEXT", "group TEXT"), its
// three buttons ("button ID 0|1 TEXT", 1 when enabled) and its tree.
void DumpChooser(HWND dialog) {
    wchar_t caption[256] = {}, group[256] = {};
    GetWindowTextW(dialog, caption, 256);
    GetWindowTextW(GetDlgItem(dialog, 216), group, 256);
    std::fprintf(Out(), "caption\t%s\ngroup\t%s\n", U(caption).c_str(), U(group).c_str());
    for (int id : {228, 1032, 230}) {
        wchar_t text[256] = {};
        GetWindowTextW(GetDlgItem(dialog, id), text, 256);
        std::fprintf(Out(), "button\t%d\t%d\t%s\n", id, IsWindowEnabled(GetDlgItem(dialog, id)) ? 1 : 0, U(text).c_str());
    }
    paperkit::host::DumpTree(GetDlgItem(dialog, 233));
}

const SArgs* g_args = nullptr;

// At the script's end the dialog is drawn, written, dumped and cancelled.
void SnapDumpAndCancel() {
    HWND dialog = GetActiveWindow();
    if (!dialog || !g_args) return;
    if (!g_args->snap.empty()) vemo::platform::gdi::SaveWindowSurfacePng(dialog, W(g_args->snap));
    if (g_args->dump) DumpChooser(dialog);
    std::fflush(Out());
    if (g_args->dump) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

int RunChooser(const SArgs& a) {
    HWND owner = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_args = &a;
    std::string ownScript;
    if (a.dump || !a.snap.empty()) {
        // Without a script of the caller's, one that only lets the dialog come up and be drawn.
        if (!std::getenv("VEMO_UI_SCRIPT")) {
            wchar_t temp[MAX_PATH] = {};
            GetTempPathW(MAX_PATH, temp);
            ownScript = U(temp) + "/paperkit-pane-" + std::to_string(GetCurrentProcessId()) + ".txt";
            std::ofstream(ownScript) << "wait 1\n";
            setenv("VEMO_UI_SCRIPT", ownScript.c_str(), 1);
        }
        vemo::platform::window::SetUiScriptEndHandler([](bool) { SnapDumpAndCancel(); });
    }
    std::wstring unit = W(a.unit), folder = W(a.folder);
    int download = -1;
    const int result = paperkit::ShowImportLocationChooser(unit, folder, &download, owner, L"", L"", L"");
    if (result == IDOK) std::fprintf(Out(), "chosen\t%s\t%s\t%d\n", U(unit).c_str(), U(folder).c_str(), download);
    else std::fprintf(Out(), "cancel\n");
    std::fflush(Out());
    DestroyWindow(owner);
    if (!ownScript.empty()) std::remove(ownScript.c_str());
    return 0;
}

int RunParseLink(const std::string& link) {
    const paperkit::SDetailKeys keys = paperkit::ParseDetailLink(W(link), true, false);
    if (keys.Identified()) std::fprintf(Out(), "%s\t%s\n", U(keys.dbCode).c_str(), U(keys.fileName).c_str());
    else std::fprintf(Out(), "none\n");
    return 0;
}

// A whole number from a JSON number or text; 0 for anything else.
int32_t JsonCount(const Json::Value& v) {
    if (v.isInt()) return v.asInt();
    if (!v.isString()) return 0;
    const std::string s = v.asString();
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    return end && *end == 0 && !s.empty() && n >= INT32_MIN && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

int RunPushLine(const std::string& kindText, const std::string& path) {
    char* end = nullptr;
    const long kind = std::strtol(kindText.c_str(), &end, 10);
    if (!end || *end || kindText.empty()) return Usage();
    std::ifstream in(path, std::ios::binary);
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &v, &errors) || !v.isObject()) {
        std::fprintf(stderr, "host-paperkit-pane: %s: not a JSON object\n", path.c_str());
        return 3;
    }
    SPushLiterature r;
    const struct {
        const char* name;
        std::wstring SPushLiterature::*text;
    } texts[] = {{"sPushInfoGuid", &SPushLiterature::sPushInfoGuid}, {"sTitle", &SPushLiterature::sTitle},
                 {"sAuthor", &SPushLiterature::sAuthor}, {"sMedia", &SPushLiterature::sMedia},
                 {"sPubYear", &SPushLiterature::sPubYear}, {"sPeriod", &SPushLiterature::sPeriod},
                 {"sDoi", &SPushLiterature::sDoi}, {"sDataType", &SPushLiterature::sDataType},
                 {"sSrcDatabase", &SPushLiterature::sSrcDatabase}, {"sFileName", &SPushLiterature::sFileName},
                 {"sVolume", &SPushLiterature::sVolume}, {"sOdataCode", &SPushLiterature::sOdataCode}};
    for (const auto& t : texts)
        if (v[t.name].isString()) r.*t.text = W(v[t.name].asString());
    r.nDownTimes = JsonCount(v["nDownTimes"]);
    r.nCiteTimes = JsonCount(v["nCiteTimes"]);
    std::fprintf(Out(), "line\t%s\n",
                 U(paperkit::ResolveSkinEscapes(paperkit::FormatPushLine(r, static_cast<int>(kind), 0))).c_str());
    std::fprintf(Out(), "citation\t%s\n", U(paperkit::ResolveSkinEscapes(paperkit::FormatPushCitation(r))).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    if (argc == 3 && std::string(argv[1]) == "parse-link") return RunParseLink(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "push-line") return RunPushLine(argv[2], argv[3]);
    SArgs a;
    if (!Parse(argc, argv, a)) return Usage();
    ISwitchboard::Initialize(-1);
    INetCourier::Initialize();
    auto finish = [](int code) {
        // The skin goes while the drawing layer it holds handles of is still there.
        if (auto factory = paperkit::CUIFactoryHolder::Instance().GetUIFactory()) factory->UnloadSkins();
        INetCourier::Uninitialize();
        ISwitchboard::Uninitialize();
        return code;
    };
    if (!a.user.empty()) {
        SetSyncroName(W(a.user));
        ZySysUser::Instance().SetUser(W(a.user));
        if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
            std::fprintf(stderr, "host-paperkit-pane: the data server cannot be reached (%s)\n",
                         U(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
            return finish(4);
        }
    }
    if (a.verb == "preview") return finish(RunPreview(a));
    if (a.verb == "fileprop") return finish(RunFileProperty(a));
    if (a.verb == "wait") return finish(RunWait(a));
    if (a.verb == "chooser") return finish(RunChooser(a));
    if (a.verb == "select") return finish(RunSelect(a));
    if (a.verb == "push") return finish(RunPush(a));
    if (a.verb == "trel") return finish(RunTrel(a));
    if (a.verb == "replies") return finish(RunReplies(a));
    if (a.verb == "assembly") return finish(RunAssembly(a));
    return finish(Usage());
}
