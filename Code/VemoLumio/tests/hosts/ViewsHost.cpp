// host-vemolumio-views: one 900 x 600 window holding the view host, which shows the content view of
// one navigation node through CreateView, over the data server.
//
//   host-vemolumio-views [--user NAME] --unit GUID [--folder GUID|TempRead|BroswerImport]
//                   [--search TEXT] [--select ROWS] [--snap FILE.png] [--dump-rows] [--dump-menu]
//                   [--frame-log FILE] [--row-point ROW]
//   host-vemolumio-views [--user NAME] --unit GUID --open LITGUID [--zoom-mode N] [--layout N] [--command ID]... [--state]
//                   [--snap FILE.png] [--dump-reader-menu K] [--package-out FILE]
//   host-vemolumio-views [--user NAME] --unit GUID [--folder ...] --select GUID[,GUID...] --command ID...
//   host-vemolumio-views [--user NAME] --unit GUID --compare LITGUID1,LITGUID2[,...]|choose [--state]
//                   [--snap FILE.png] [--frame-log FILE]
//   host-vemolumio-views [--user NAME] --kind 0 [--dump-rows] [--snap FILE.png] [--frame-log FILE]
//   host-vemolumio-views [--user NAME] --kind 2 --unit GUID [--dump-rows] [--snap FILE.png] [--frame-log FILE]
//   host-vemolumio-views [--user NAME] --kind 19|21|22|24 [--select ROWS] [--command ID]... [--snap FILE.png]
//                   [--dump-rows] [--dump-menu] [--frame-log FILE]
//   host-vemolumio-views [--user NAME] --kind 25 --source 3|4 [--search TEXT] [--search-timeout MS] [--dump-rows]
//                   [--snap FILE.png] [--frame-log FILE]
//   host-vemolumio-views [--user NAME] --kind 31|32 [--page-command FILE] [--snap FILE.png] [--frame-log FILE]
//   host-vemolumio-views [--user NAME] --kind 25 --tabs [--source KEY] [--search TEXT] [--dump-rows] [--snap FILE.png]
//   host-vemolumio-views [--user NAME] --sequence FILE
//   host-vemolumio-views --view-type N
//
// --kind 25 --tabs shows the search page with its tab strip (the search itself is refused
// without the web-access program); --dump-rows then prints one line per tab: "tab", its
// index, its source, its caption and 1 when it is selected (else 0), tab separated.
// --sequence runs the host actions of FILE, one a line: "show KIND [UNIT [OBJ]]" (for kind 25
// "show 25 KEY [TEXT]": the tab key and the search text), "close-reading LIT UNIT" ("-" for
// an empty GUID), "notify TYPE [int N|text S]" (a bus notification with that payload, none
// without). After each it prints "current=<view class or empty> views=N reading=<lit/unit,...>"
// (N every view the host keeps; the reading views in key order), followed, when they apply,
// by " remembered=<lit/unit>" (a reading view stored its position under that pair),
// " searches=<n3>,<n4>" (the searches each search tab's view has started), " tab=KEY" (the
// selected search tab while the strip shows), " set=<lit/unit:N,...>"
// (reading views that applied changed settings) and " searched=<lit/unit:TEXT>".
//
// --kind 25 shows the scholar search page of the source with the search of TEXT (through the
// web-access program) and, once the search has ended and a VEMO_UI_SCRIPT has run, prints with
// --dump-rows a line "state" (searching 0|1, the status text when shown, the record count
// text) and one line per result row: "row", its index, whether it is checked, the title as
// shown (the link's when the title is a link, then "link"), authors, source, year, keywords
// and the keyword line and summary, tab separated. --search-timeout shortens the time the page
// waits for a result.
// --kind 31 (32) shows the retrieval page; --page-command feeds the JSON page request of the
// file to the page's callback and prints "page-command RC result N" (after its dialogs, which
// VEMO_UI_SCRIPT answers).
//
// --kind 0 shows the learning units' start page, --kind 2 the page of the closed unit GUID;
// --dump-rows prints one line per entry (control id, unit or literature GUID, shown text, tab
// separated; for a last-read record also its tooltip), after a VEMO_UI_SCRIPT when one is given.
//
// --compare shows the compare view for those records of the unit (the chooser's entries, in
// order), or with "choose" for the records picked first in the literature chooser, as the
// program's compare reading picks them; --state prints, for the left and the right pane, its tab's text and tooltip, whether
// the reader shows the document and the pane's message (left_title=, left_tip=, left_opened=,
// left_message=, then right_...) and the bar's position (bar=), once the panes are drawn or a
// VEMO_UI_SCRIPT has ended.
//
// --kind shows the node of that kind without a unit: the bin root (19), the unit bin (21), the
// literature bin (22) or the report list (24); --command sends the view each command
// (WM_COMMAND) in order after the selection, and --dump-rows prints per row its key, then the
// shown column texts (for the report list: name, number, creation time, write time, path,
// size). A VEMO_UI_SCRIPT runs before the dumps (its answers serve the commands' dialogs).
//
// --open shows that record of the unit as a literature item, i.e. the split reading view with
// its document; --zoom-mode sets the zoom mode of the layout afterwards (1 actual size, 2 fit
// width, 3 fit page, else a percentage). --state prints, once the open has settled (and after
// a VEMO_UI_SCRIPT has run, when one is given), open_state=N, state_text=... (line breaks as
// "\n"), buttons=16,17,18 (those shown), page=N, pages=N, zoom=PCT, layout=N and
// shown=state|reader|web|text (what takes the view's place; for the text box also text_box=
// its text and save_button=0|1); --snap writes the window once page 1 is drawn or the state
// text is shown; with a document open it also prints scroll=N, the reader's vertical scroll
// position; then note_toggle=X,Y,BUTTON (the page-note toggle's place in the view and its
// shown button) or hidden, float_bar=X,Y,ALPHA or hidden, loading=0|1 (the loading
// animation), vscroll=MIN,MAX,PAGE,POS and hscroll=... (the view's scroll bars) or hidden,
// and for the text box text_vscroll=... (its bar).
// --reader-event "ID ARGS" delivers that reader event to the view as the reader raises it,
// after the commands (repeatable; for event 7, "7 FLAG ZOOM" puts the reader's zoom to ZOOM
// first). --leave, after the script, shows the unit's list in the view's place (the reading
// state kept and the progress stored as a tab change does) and then the record again, which
// --state then prints. --dump-commands prints, last, one line per command of the reading
// view's table: its id, "enabled" or "disabled" and "checked" when checked, tab separated, as
// the frame shows them after the view's WM_USER+1003 and WM_USER+1004.
// --command sends the reading view that command (WM_COMMAND) after the open, in
// order. --layout sets the page
// layout (1 continuous, 2 facing, 3 continuous facing, 4 single). --dump-reader-menu sets the
// reader's selection kind K and prints the reading view's context menu as --dump-menu does
// (a submenu's items follow it, indented by two blanks), with a click beside the pages for
// kind 0. --package-out copies the note package the view builds to FILE before the reader
// loads it.
//
// Without --folder the node is the open unit (all its literature); --folder TempRead or
// BroswerImport shows that built-in unit. --search types the text into the search bar;
// --select selects rows by position (comma separated, "all" for every row) or by literature
// GUID (comma separated). With a literature list, --command runs that list command on the
// selection, in order, its dialogs answered from VEMO_UI_SCRIPT, and the program ends when the
// last one returns. --dump-rows prints
// one line per row in list order (literature GUID, then the shown column texts, tab
// separated); --dump-menu the context menu for the selection (id, text and "disabled" or
// "checked", tab separated; a separator as "-"); --snap writes the window once it is loaded
// and painted. Each of them exits 0 afterwards; otherwise the window stays until closed.
// --row-point prints "row X Y", where a script grabs that row (Demo/ViewsDrag.h); without
// VEMO_UI_SCRIPT the host then exits, with one the window stays for the script's drags of rows.
// --frame-log appends every message sent or posted to the frame, one line each (the number
// and its values, tab separated), and every notification of the in-process bus ("bus", the
// type, then for a literature payload its unit, folder and literature GUIDs and the selected
// GUIDs joined by ","). --view-type prints the class CreateView makes for type N,
// or "empty", and exits.
// Exit 2 with the reason on stderr when the data server cannot be reached, 1 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/tests/hosts/ViewsDrag.h"
#include "Code/VemoLumio/tests/hosts/ViewsNoteList.h"
#include "Code/VemoLumio/tests/hosts/ViewsPanes.h"
#include "Code/VemoLumio/tests/hosts/ViewsReading.h"
#include "Code/VemoLumio/tests/hosts/ViewsSequence.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Views/ReadCompare.h"
#include "Code/VemoLumio/Views/ViewRecycle.h"
#include "Code/VemoLumio/Views/ViewThesisProposalList.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Code/VemoLumio/Views/ViewVunPages.h"
#include "Code/VemoLumio/Views/ViewCitationSearch.h"
#include "Code/VemoLumio/Views/ViewGlobalSearch.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Console/ResultOutput.h"
#include "Header/GridView/GridViewRows.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Header/WebPane/PageCommand.h"
#include "Platform/Browser/Browser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Layered.h"
#include "Platform/Windows.h"

namespace {

constexpr int kWidth = 900, kHeight = 600;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string g_frameLog;
CWndContainer* g_container = nullptr;
// What the frame shows of each command the views told it of: enabled (WM_USER+1004) and
// checked (WM_USER+1003); a command never named is enabled and unchecked.
std::map<WPARAM, std::pair<bool, bool>> g_commandStates;
bool g_quitOnClose = false;

std::string OneLine(const std::wstring& text) { return demohost::OneLine(text, true); }

void Log(const std::string& line) {
    if (g_frameLog.empty()) return;
    std::ofstream(g_frameLog, std::ios::app) << line << '\n';
}

// The stand-in main frame: it records what reaches it and frees the texts it is handed.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    std::ostringstream line;
    line << m;
    switch (m) {
        case WM_USER_SHOW_ITEM: {
            const auto* item = reinterpret_cast<const SItemData*>(w);
            if (item) line << '\t' << item->nType << '\t' << U(item->sVunGuid) << '\t' << U(item->sObjGuid);
            Log(line.str());
            return 0;
        }
        case WM_USER_SELECT_RECORD: {
            BSTR text = reinterpret_cast<BSTR>(w);
            line << '\t' << OneLine(text ? text : L"");
            SysFreeString(text);
            Log(line.str());
            return 0;
        }
        case WM_USER_INSERT_REFS_TO_WORD: {
            BSTR first = reinterpret_cast<BSTR>(w), second = reinterpret_cast<BSTR>(l);
            line << '\t' << OneLine(first ? first : L"") << '\t' << OneLine(second ? second : L"");
            SysFreeString(first);
            SysFreeString(second);
            Log(line.str());
            return 0;
        }
        case WM_USER_LOAD_VUN_TEXT: {
            BSTR text = reinterpret_cast<BSTR>(w);
            line << '\t' << OneLine(text ? text : L"") << '\t' << l;
            SysFreeString(text);
            Log(line.str());
            return 0;
        }
        case WM_USER_FRAME_TEXT:
            line << '\t' << w << '\t' << OneLine(l ? reinterpret_cast<const wchar_t*>(l) : L"");
            Log(line.str());
            return 0;
        default:
            if (m == WM_USER_FRAME_COMMAND) g_commandStates.try_emplace(w, true, false).first->second.first = l != 0;
            if (m == WM_USER_CHECK_MENU) g_commandStates.try_emplace(w, true, false).first->second.second = l != 0;
            if (m >= WM_USER && m < WM_USER + 2000) {
                line << '\t' << w << '\t' << l;
                Log(line.str());
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
    }
}

// The bus's notifications, into the frame log.
class BusLog : public IZyMoudleNotify {
public:
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        std::string line = "bus\t" + std::to_string(type);
        if (auto* l = dynamic_cast<SNotifyTreeLiteraData*>(data.get())) {
            std::string set;
            for (const std::wstring& g : l->setGuids) set += (set.empty() ? "" : ",") + U(g);
            line += "\t" + U(l->sVunGuid) + "\t" + U(l->sObjGuid) + "\t" + U(l->sLiterGuid) + "\t" + set;
        }
        Log(line);
    }
};

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE:
            if (g_container && g_container->GetHWND()) MoveWindow(g_container->GetHWND(), 0, 0, LOWORD(l), HIWORD(l), TRUE);
            return 0;
        case WM_CLOSE:
            // The reading host reads the view's state after the loop: the window stays.
            if (!g_quitOnClose) return DefWindowProcW(h, m, w, l);
            PostQuitMessage(0);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

// The units' start pages: a VEMO_UI_SCRIPT first when one is given, then the snap and the dump.
template <class Dump>
void RunUnitPage(CMessageLoop& loop, HWND top, const std::string& snap, bool dumpRows, int& status, Dump dump) {
    g_quitOnClose = true;
    if (std::getenv("VEMO_UI_SCRIPT")) loop.Run();
    if (!IsWindow(top)) return;
    if (!snap.empty()) {
        demohost::PumpAndPaint(top);
        if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
    }
    if (dumpRows) dump();
    if (!dumpRows && snap.empty() && !std::getenv("VEMO_UI_SCRIPT")) loop.Run();
    std::fflush(vemo::console::ResultOutput());
}

// The citation search page's state and rows (see --dump-rows above).
void DumpCitationRows(View::CViewCitationSearch& v) {
    auto text = [](const std::shared_ptr<Oru::ICtrlUnit>& c) { return c ? OneLine(c->GetText()) : std::string(); };
    auto status = v.Ctrl(View::CViewCitationSearch::kStatus);
    std::fprintf(vemo::console::ResultOutput(), "state\t%d\t%s\t%s\n", v.Searching() ? 1 : 0, status && status->IsVisible() ? text(status).c_str() : "",
                text(v.Ctrl(View::CViewCitationSearch::kCountText)).c_str());
    using C = View::CViewCitationSearch;
    for (int n = 0, count = v.RowCount(); n < count; ++n) {
        auto link = v.RowCtrl(n, C::kRowTitleLink);
        const bool isLink = link && link->IsVisible();
        auto check = dynamic_cast<Oru::ICtrlCheckItem*>(v.RowCtrl(n, C::kRowCheck).get());
        std::fprintf(vemo::console::ResultOutput(), "row\t%d\t%d\t%s%s", n, check && check->GetCheck() == 1 ? 1 : 0,
                    text(isLink ? link : v.RowCtrl(n, C::kRowTitle)).c_str(), isLink ? "\tlink" : "");
        for (int id : {C::kRowAuthors, C::kRowSource, C::kRowYear, C::kRowKeywords, C::kRowKeywordLine, C::kRowSummary})
            std::fprintf(vemo::console::ResultOutput(), "\t%s", text(v.RowCtrl(n, id)).c_str());
        std::fprintf(vemo::console::ResultOutput(), "\n");
    }
    std::fflush(vemo::console::ResultOutput());
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-views [--user NAME] --unit GUID [--folder GUID|TempRead|BroswerImport] [--search TEXT]\n"
    "                       [--select ROWS|all] [--command ID]... [--snap FILE.png] [--dump-rows] [--dump-menu]\n"
    "                       [--frame-log FILE] [--row-point ROW]\n"
    "       host-vemolumio-views [--user NAME] --unit GUID --open LITGUID [--zoom-mode N] [--layout N] [--command ID]...\n"
    "                       [--reader-event \"ID ARGS\"]... [--leave] [--state] [--dump-commands]\n"
    "                       [--dump-reader-menu K] [--package-out FILE] [--snap FILE.png] [--frame-log FILE]\n"
    "                       [--pane K]... [--close-pane K]... [--search-text WORD]... [--pick N]... [--dump-panes]\n"
    "                       [--select-text PAGE:WORD]... [--search-bar TEXT ENGINE] [--shell-log FILE]\n"
    "                       [--print-to FILE.pdf] [--save-text TEXT]...\n"
    "       host-vemolumio-views [--user NAME] --unit GUID --compare LITGUID1,LITGUID2|choose [--state] [--snap FILE.png]\n"
    "                       [--frame-log FILE]\n"
    "       host-vemolumio-views [--user NAME] --kind 0 | --kind 2 --unit GUID [--dump-rows] [--snap FILE.png]\n"
    "       host-vemolumio-views [--user NAME] --kind 25 --source 3|4 [--search TEXT] [--search-timeout MS]\n"
    "                       [--dump-rows] [--snap FILE.png]\n"
    "       host-vemolumio-views [--user NAME] --kind 31|32 [--page-command FILE] [--snap FILE.png]\n"
    "       host-vemolumio-views [--user NAME] --kind 19|21|22|24 [--unit GUID] [--select ROWS|all] [--dump-rows]\n"
    "                       [--dump-menu] [--command ID]... [--snap FILE.png] [--frame-log FILE]\n"
    "       host-vemolumio-views [--user NAME] --kind 25 --tabs [--source KEY] [--search TEXT] [--dump-rows]\n"
    "                       [--snap FILE.png]\n"
    "       host-vemolumio-views [--user NAME] --kind 5..28 (note lists) --unit GUID [--label NAME] [--sort MODE]\n"
    "                       [--reverse] [--search TEXT] [--collapse KEY] [--date-range FROM,TO] [--now TIME]\n"
    "                       [--select GUID,...] [--command ID]... [--wait-notices MS] [--dump-rows]\n"
    "                       [--snap FILE.png] [--snap-dialog FILE.png] [--frame-log FILE]\n"
    "       host-vemolumio-views [--user NAME] --sequence FILE\n"
    "       host-vemolumio-views --view-type N\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The libraries' start lines go to standard error from here on.
    vemo::console::ResultOutput();
    std::string user = "test", unit, folder, search, select, snap, viewType, open, compare;
    int kind = -1, source = 3, rowPoint = -1;
    std::string pageCommand;
    bool dumpRows = false, dumpMenu = false, haveSearch = false, state = false, dumpCommands = false, leave = false;
    std::vector<std::string> readerEvents;
    demohost::PaneSteps paneSteps;
    demohost::ReadingSteps readingSteps;
    bool dumpPanes = false;
    int picked = -1;
    bool tabs = false;
    std::string sequence;
    int zoomMode = 0, layout = 0, readerMenu = -1;
    std::vector<int> commands;
    std::string packageOut;
    demohost::SNoteListOptions noteList;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (demohost::TakeNoteListOption(argc, argv, i, noteList)) continue;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--folder" && more) folder = argv[++i];
        else if (a == "--search" && more) search = argv[++i], haveSearch = true;
        else if (a == "--select" && more) select = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--frame-log" && more) g_frameLog = argv[++i];
        else if (a == "--view-type" && more) viewType = argv[++i];
        else if (a == "--kind" && more) kind = std::atoi(argv[++i]);
        else if (a == "--source" && more) source = std::atoi(argv[++i]);
        else if (a == "--search-timeout" && more) View::CViewCitationSearch::SetSearchTimeoutForTests(static_cast<unsigned>(std::atoi(argv[++i])));
        else if (a == "--page-command" && more) pageCommand = argv[++i];
        else if (a == "--open" && more) open = argv[++i];
        else if (a == "--compare" && more) compare = argv[++i];
        else if (a == "--zoom-mode" && more) zoomMode = std::atoi(argv[++i]);
        else if (a == "--layout" && more) layout = std::atoi(argv[++i]);
        else if (a == "--command" && more) commands.push_back(std::atoi(argv[++i]));
        else if (a == "--dump-reader-menu" && more) readerMenu = std::atoi(argv[++i]);
        else if (a == "--package-out" && more) packageOut = argv[++i];
        else if (a == "--state") state = true;
        else if (a == "--dump-commands") dumpCommands = true;
        else if (a == "--leave") leave = true;
        else if (a == "--reader-event" && more) readerEvents.push_back(argv[++i]);
        else if ((a == "--pane" || a == "--close-pane" || a == "--search-text" || a == "--pick") && more)
            paneSteps.emplace_back(a.substr(2), argv[++i]);
        else if (a == "--dump-panes") dumpPanes = true;
        else if (a == "--select-text" || a == "--search-bar" || a == "--shell-log" || a == "--print-to" ||
                 a == "--save-text") {
            if (!demohost::TakeReadingOption(argc, argv, &i, &readingSteps)) return Usage();
        }
        else if (a == "--tabs") tabs = true;
        else if (a == "--sequence" && more) sequence = argv[++i];
        else if (a == "--dump-rows") dumpRows = true;
        else if (a == "--row-point" && more) rowPoint = std::atoi(argv[++i]);
        else if (a == "--dump-menu") dumpMenu = true;
        else return Usage();
    }
    if (viewType.empty() && unit.empty() && kind < 0 && sequence.empty()) return Usage();
    if (tabs && kind != eItemScholarSearch) return Usage();

    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    ISwitchboard::Initialize(-1);
    INetCourier::Initialize();
    // The current user, as the main program leaves it after a login (also for the other
    // processes that read it).
    demohost::SignIn(W(user));
    // Usage records go to the web-access program, as the program's entry routes them.
    SetUsageRecorder([](int code, const std::wstring& text) { INetCourier::Instance().OperationCollect(code, text); });
    ISwitchboard& sb = ISwitchboard::Instance();
    int status = 0;
    auto finish = [&](int code) {
        demohost::FinishReadingSteps(readingSteps);
        SetUsageRecorder(nullptr);
        INetCourier::Uninitialize();
        ISwitchboard::Uninitialize();
        _Module.RemoveMessageLoop();
        return code;
    };

    if (!viewType.empty()) {
        char* end = nullptr;
        const long type = std::strtol(viewType.c_str(), &end, 10);
        if (!end || *end) return finish(Usage());
        std::shared_ptr<View::IViewCommon> view;
        HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        CreateView(view, parent, static_cast<int>(type));
        vemo::console::ResultLine(view ? U(View::ViewClassName(static_cast<int>(type))).c_str() : "empty");
        view.reset();
        DestroyWindow(parent);
        return finish(0);
    }

    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-views: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        return finish(2);
    }

    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = FrameProc;
    frameClass.lpszClassName = L"VemoLumioViewsFrame";
    RegisterClassExW(&frameClass);
    HWND frame = CreateWindowExW(0, frameClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    CGlobalRes::Instance().SetMainWnd(frame);
    BusLog bus;
    if (!g_frameLog.empty()) IZyMoudle::Instance().AttachNotice(&bus);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"VemoLumioViewsHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"文献列表", WS_POPUP | WS_CLIPCHILDREN, 40, 40, kWidth, kHeight,
                               nullptr, nullptr, nullptr, nullptr);
    if (!compare.empty()) {
        if (GetFileAttributesW((ReaderEngineFolder() + L"Leafscan.so").c_str()) == INVALID_FILE_ATTRIBUTES)
            vemo::lumio::InstallReaderEngine();
        LiteratureStructList entries;
        if (compare == "choose") {
            // As the program's compare reading: the two records picked in the chooser.
            View::CReadCompareSplit::ChooseLiterature(nullptr, entries);
        } else {
            std::istringstream in(compare);
            for (std::string guid; std::getline(in, guid, ',');) {
                auto entry = std::make_shared<SLiteratureStruct>();
                entry->sVunGuid = W(unit);
                if (sb.GetLiteratureInfo(entry->spLiterature, W(unit), W(user), W(guid), -1, -1) != 0 ||
                    !entry->spLiterature) {
                    entry->spLiterature = std::make_shared<SLiteratureInfo>();
                    entry->spLiterature->sLiterGuid = W(guid);
                }
                entries.push_back(entry);
            }
        }
        g_quitOnClose = true;
        ShowWindow(top, SW_SHOW);
        {
            View::CReadCompareSplit view;
            view.CreateWindowIn(top, RECT{0, 0, kWidth, kHeight});
            view.CompareLiterature(entries);
            UpdateWindow(top);
            if (std::getenv("VEMO_UI_SCRIPT")) loop.Run();
            demohost::PumpAndPaint(top);
            if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
            if (state) {
                CReadCompareLiterature* panes[2] = {&view.Left(), &view.Right()};
                const char* names[2] = {"left", "right"};
                for (int i = 0; i < 2; ++i) {
                    auto* tab = panes[i]->Strip().GetItem(0);
                    std::fprintf(vemo::console::ResultOutput(), "%s_title=%s\n%s_tip=%s\n%s_opened=%d\n%s_message=%s\n", names[i],
                                tab ? OneLine(tab->text).c_str() : "", names[i], tab ? OneLine(tab->toolTip).c_str() : "",
                                names[i], panes[i]->Opened() ? 1 : 0, names[i],
                                panes[i]->Opened() ? "" : OneLine(panes[i]->Message()).c_str());
                }
                std::fprintf(vemo::console::ResultOutput(), "bar=%d\n", view.BarPosition());
                std::fflush(vemo::console::ResultOutput());
            }
        }
        if (IsWindow(top)) DestroyWindow(top);
    } else {
        // The retrieval page's browser starts as the program starts it.
        if (kind == 31 || kind == 32) webpane_dll::IWebPane::Instance()->CefInit(nullptr, SW_SHOW, nullptr);
        // Released before the data layer goes (its views detach from it).
        auto held = std::make_unique<CWndContainer>();
        CWndContainer& container = *held;
        g_container = &container;
        container.Create(top, RECT{0, 0, kWidth, kHeight});
        if (!sequence.empty()) {
            ShowWindow(top, SW_SHOW);
            status = demohost::RunSequence(container, sequence);
            DestroyWindow(top);
            g_container = nullptr;
            held.reset();
            IZyMoudle::Instance().DetachNotice(&bus);
            DestroyWindow(frame);
            return finish(status);
        }

        auto item = std::make_shared<SItemData>();
        item->sVunGuid = W(unit);
        if (kind >= 0) {
            item->nType = kind;
            if (kind == eItemScholarSearch) {
                item->nCount = source;
                if (haveSearch) item->sSearchText = W(search);
            }
        } else if (!open.empty()) {
            // As the installer would: the engine beside this program goes into the engine folder.
            if (GetFileAttributesW((ReaderEngineFolder() + L"Leafscan.so").c_str()) == INVALID_FILE_ATTRIBUTES)
                vemo::lumio::InstallReaderEngine();
            item->nType = eItemLiterature;
            item->sObjGuid = W(open);
        } else if (folder.empty()) {
            item->nType = eItemVunOpened;
            item->sObjGuid = W(unit);
        } else if (folder == "TempRead" || folder == "BroswerImport") {
            item->nType = folder == "TempRead" ? eItemTempRead : eItemBrowserImport;
            item->sVunGuid = item->sObjGuid = W(folder);
        } else {
            item->nType = eItemFolder;
            item->sObjGuid = W(folder);
        }
        ShowWindow(top, SW_SHOW);
        if (!packageOut.empty()) View::CViewLiterature::SetPackageCopyPath(W(packageOut));
        if (!noteList.label.empty()) item->sText = W(noteList.label);
        demohost::PrepareNoteList(noteList);
        container.ShowView(item.get(), nullptr);
        if (auto* notes = dynamic_cast<View::CViewNoteList*>(container.CurrentView().get())) {
            g_quitOnClose = true;
            if (std::getenv("VEMO_UI_SCRIPT")) loop.Run();
            if (IsWindow(top))
                status = demohost::RunNoteList(*notes, top, noteList, search, haveSearch, select, commands, dumpRows, snap);
            if (!dumpRows && snap.empty() && commands.empty() && !std::getenv("VEMO_UI_SCRIPT") && IsWindow(top))
                loop.Run();
            if (IsWindow(top)) DestroyWindow(top);
            g_container = nullptr;
            held.reset();
            IZyMoudle::Instance().DetachNotice(&bus);
            DestroyWindow(frame);
            return finish(status);
        }
        if (tabs) {
            g_quitOnClose = true;
            if (std::getenv("VEMO_UI_SCRIPT")) loop.Run();
            if (IsWindow(top) && !snap.empty()) {
                demohost::PumpAndPaint(top);
                if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
            }
            if (dumpRows) demohost::DumpTabs(container);
            if (!dumpRows && snap.empty() && !std::getenv("VEMO_UI_SCRIPT")) loop.Run();
            if (IsWindow(top)) DestroyWindow(top);
            g_container = nullptr;
            held.reset();
            IZyMoudle::Instance().DetachNotice(&bus);
            DestroyWindow(frame);
            return finish(status);
        }
        auto* list = dynamic_cast<View::CViewLiteratureList*>(container.CurrentView().get());
        auto* bin = dynamic_cast<View::CViewRecycleList*>(container.CurrentView().get());
        auto* reports = dynamic_cast<View::CViewThesisProposalList*>(container.CurrentView().get());
        IGridView* grid = list ? list->GridView() : bin ? bin->GridView() : reports ? reports->GridView() : nullptr;
        if (list && haveSearch) list->SetSearchText(W(search));
        if (grid && !select.empty()) {
            std::set<int> rows;
            std::set<std::wstring> guids;
            if (select == "all") {
                for (int r = 0; r < grid->GetItemCount(); ++r) rows.insert(r);
            } else {
                std::istringstream in(select);
                for (std::string part; std::getline(in, part, ',');) {
                    if (part.find_first_not_of("0123456789") == std::string::npos) rows.insert(std::atoi(part.c_str()));
                    else guids.insert(W(part));
                }
            }
            if (!rows.empty()) grid->SelectRows(rows);
            if (!guids.empty()) grid->SelectItems(item->sVunGuid, guids);
        }
        UpdateWindow(top);
        if (rowPoint >= 0 && !(list && demohost::PrintRowPoint(*list, top, rowPoint, vemo::console::ResultOutput())))
            status = 1;
        // The bins and the report list: commands first, then a script before the dumps.
        if (kind == eItemRecycleRoot || kind == eItemRecycleVun || kind == eItemRecycleLiterature ||
            kind == eItemThesisReport) {
            g_quitOnClose = true;
            HWND viewWnd = container.CurrentView() ? container.CurrentView()->GetHwnd() : nullptr;
            for (int c : commands)
                if (viewWnd) SendMessageW(viewWnd, WM_COMMAND, static_cast<WPARAM>(c), 0);
            if (std::getenv("VEMO_UI_SCRIPT") && (dumpRows || dumpMenu || !snap.empty())) loop.Run();
        }
        auto* split = dynamic_cast<View::CViewSplitLiterature*>(container.CurrentView().get());
        if (split && layout) split->Reading().SetLayoutMode(layout);
        if (split && !demohost::RunReadingSteps(split->Reading(), top, readingSteps)) status = 1;
        for (int c : commands)
            if (split) SendMessageW(split->Reading().GetHwnd(), WM_COMMAND, static_cast<WPARAM>(c), 0);
        if (split) demohost::RunSaveSteps(split->Reading(), readingSteps);
        if (split && zoomMode) {
            View::CViewLiterature& v = split->Reading();
            if (zoomMode >= 1 && zoomMode <= 3) v.SetZoomMode(zoomMode);
            else v.SetZoom(static_cast<float>(zoomMode / 100.0));
            RECT rc{};
            GetClientRect(v.GetHwnd(), &rc);
            v.Relayout(rc.right, rc.bottom);
        }
        for (const std::string& e : readerEvents)
            if (split && !demohost::DeliverReaderEvent(split->Reading(), e)) {
                std::fprintf(stderr, "host-vemolumio-views: a reader event cannot be read: %s\n", e.c_str());
                status = 1;
            }

        if (split && !paneSteps.empty()) {
            demohost::PumpAndPaint(top);
            if (!demohost::RunPaneSteps(*split, top, paneSteps, &picked)) status = 1;
        }

        if (!open.empty() && readerMenu >= 0) {
            if (!split) {
                std::fputs("host-vemolumio-views: no reading view for this record\n", stderr);
                status = 1;
            } else {
                View::CViewLiterature& v = split->Reading();
                v.SetSelectionKind(readerMenu);
                if (HMENU menu = v.BuildReaderMenu(readerMenu, POINT{2, 2})) {
                    demohost::DumpMenu(vemo::console::ResultOutput(), menu);
                    DestroyMenu(menu);
                }
                std::fflush(vemo::console::ResultOutput());
            }
        } else if (!open.empty() && (state || !snap.empty() || dumpCommands || leave || dumpPanes)) {
            if (!split) {
                std::fputs("host-vemolumio-views: no reading view for this record\n", stderr);
                status = 1;
            } else {
                g_quitOnClose = true;
                if (std::getenv("VEMO_UI_SCRIPT")) loop.Run();
                else demohost::PumpAndPaint(top);
                if (leave) {
                    // Another view takes the place, as a tab change would, and the record is
                    // shown anew.
                    auto other = std::make_shared<SItemData>();
                    other->nType = eItemVunOpened;
                    other->sVunGuid = other->sObjGuid = item->sVunGuid;
                    container.ShowView(other.get(), nullptr);
                    demohost::PumpAndPaint(top);
                    container.ShowView(item.get(), nullptr);
                    demohost::PumpAndPaint(top);
                }
                if (!snap.empty()) {
                    demohost::PumpAndPaint(top);
                    if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
                }
                if (state) {
                    demohost::PrintReadingState(split->Reading());
                    demohost::DumpReadingActions(split->Reading(), vemo::console::ResultOutput());
                    std::fflush(vemo::console::ResultOutput());
                }
                if (dumpCommands) {
                    demohost::PumpAndPaint(top);
                    demohost::DumpReadingCommands(g_commandStates);
                }
                if (dumpPanes) demohost::DumpPanes(*split, vemo::console::ResultOutput(), picked);
            }
        } else if (auto* root = dynamic_cast<View::CViewVunRoot*>(container.CurrentView().get())) {
            RunUnitPage(loop, top, snap, dumpRows, status, [&] {
                for (const auto& [id, vun] : root->Units())
                    if (auto c = root->Ctrl(id)) std::fprintf(vemo::console::ResultOutput(), "%d\t%s\t%s\n", id, U(vun->sVunGuid).c_str(), U(c->GetText()).c_str());
                for (const auto& [id, record] : root->Literature())
                    if (auto c = root->Ctrl(id))
                        std::fprintf(vemo::console::ResultOutput(), "%d\t%s\t%s\t%s\n", id, U(record->sLiterGuid).c_str(), U(c->GetText()).c_str(),
                                    U(root->ToolTip(id)).c_str());
            });
        } else if (auto* cite = dynamic_cast<View::CViewCitationSearch*>(container.CurrentView().get())) {
            g_quitOnClose = true;
            if (std::getenv("VEMO_UI_SCRIPT")) loop.Run();
            else demohost::ServeUntil(loop, [&] { return !cite->Searching(); }, 600000);
            if (IsWindow(top) && !snap.empty()) {
                demohost::PumpAndPaint(top);
                if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
            }
            if (dumpRows) DumpCitationRows(*cite);
            if (!dumpRows && snap.empty() && !std::getenv("VEMO_UI_SCRIPT")) loop.Run();
        } else if (auto* page = dynamic_cast<View::CViewGlobalSearch*>(container.CurrentView().get())) {
            g_quitOnClose = true;
            if (!pageCommand.empty()) {
                std::ifstream in(pageCommand, std::ios::binary);
                const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                int result = -1;
                const int rc = webpane_dll::RunPageCommand(json, &result);
                std::fprintf(vemo::console::ResultOutput(), "page-command %d result %d\n", rc, result);
                std::fflush(vemo::console::ResultOutput());
                // What the request posted to the frame reaches it before the program ends.
                for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
                    TranslateMessage(&m);
                    DispatchMessageW(&m);
                }
            }
            (void)page;
            if (IsWindow(top) && !snap.empty()) {
                // The browser fetches the page on a thread of its own: the picture waits until
                // it has come.
                demohost::ServeUntil(loop, [] {
                    const auto views = vemo::platform::browser::Views();
                    for (const auto& v : views)
                        if (v->Loading()) return false;
                    return !views.empty();
                }, 60000);
                demohost::PumpAndPaint(top);
                if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
            }
            if (pageCommand.empty() && snap.empty()) loop.Run();
        } else if (auto* closed = dynamic_cast<View::CViewVunClosed*>(container.CurrentView().get())) {
            RunUnitPage(loop, top, snap, dumpRows, status, [&] {
                std::fprintf(vemo::console::ResultOutput(), "%d\t%s\t%s\n", View::CViewVunClosed::kText, U(closed->VunGuid()).c_str(),
                            U(closed->Text()).c_str());
            });
        } else if (dumpRows || dumpMenu) {
            if (!grid) {
                std::fputs("host-vemolumio-views: no list for this node\n", stderr);
                status = 1;
            } else if (dumpRows) {
                for (int r = 0; r < grid->GetItemCount(); ++r) {
                    // The bins and the report list: the texts the view stored (the report list's
                    // leading number column holds none and is left out).
                    std::vector<std::wstring> texts = kind >= 0 ? GridViewRowStoredTexts(grid, r) : GridViewRowTexts(grid, r);
                    if (reports && texts.size() > 1) texts.erase(texts.begin() + 1);
                    std::string line;
                    for (size_t i = 0; i < texts.size(); ++i) line += (i ? "\t" : "") + U(texts[i]);
                    vemo::console::ResultLine(line.c_str());
                }
            } else {
                HMENU menu = list ? list->BuildContextMenu() : bin ? bin->BuildContextMenu() : reports->BuildContextMenu();
                if (menu) demohost::DumpMenu(vemo::console::ResultOutput(), menu);
                else vemo::console::ResultLine("no menu");
                DestroyMenu(menu);
            }
            std::fflush(vemo::console::ResultOutput());
        } else if (list && !commands.empty()) {
            for (int c : commands) list->OnCommand(static_cast<UINT>(c));
        } else if (!snap.empty()) {
            demohost::PumpAndPaint(top);
            if (!vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
        } else if (rowPoint < 0 || std::getenv("VEMO_UI_SCRIPT")) {
            loop.Run();
        }
        if (IsWindow(top)) DestroyWindow(top);
        g_container = nullptr;
    }
    IZyMoudle::Instance().DetachNotice(&bus);
    DestroyWindow(frame);
    webpane_dll::IWebPane::Instance()->CefRelease();
    webpane_dll::IWebPane::Free();
    return finish(status);
}
