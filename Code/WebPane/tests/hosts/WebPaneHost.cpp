// host-webpane: one top-level window standing for the global-search view, with the retrieval
// browser in it (docs/test-hosts.md describes the flags and the lines it prints).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Base/Root.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Browser/Browser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

namespace browser = vemo::platform::browser;

// Runs the browser pane in a plain window as the command line asks and prints a line for each
// result. Main reads the flags, starts itself again if the engine needs switches, opens the window
// and browser, and then works through the requests in a fixed order: dump, script, queries,
// downloads, reload, title, picture. Waiting is done by Serve, which keeps handling this thread's
// messages so the pages can go on. Scripts run in pages are known only through the trace file,
// which PageScripts reads back. This variable marks the restarted process, so that it does not
// restart again.
constexpr char kSwitched[] = "VEMO_WEBPANE_HOST_SWITCHED";

// Some values have a separate flag because their empty or zero form is a valid request: an empty
// title prefix and an import result of 0. For the same reason waitDownloads uses -1 for not asked,
// as waiting for 0 downloads is allowed.
struct Options {
    std::string url;
    int width = 1000, height = 700;
    bool noLoad = false;
    std::vector<std::string> switches;
    bool dump = false, reload = false, reloadClosed = false, quit = false;
    std::string waitTitle;
    bool waitTitleSet = false;
    int timeoutMs = 20000;
    std::string script, callbackLog, snap;
    std::vector<std::string> queries;
    std::string origin, user, importUnit = "BroswerImport", importFolder, downloadTask;
    int importResult = 0;
    bool importResultSet = false, printScripts = false;
    int waitDownloads = -1;
};

// Returns the exit status 2, so that main can complain and leave in one statement.
int Usage(const char* why) {
    std::fprintf(stderr, "host-webpane: %s\n", why);
    return 2;
}

void Print(const std::string& line) { vemo::console::ResultLine(line.c_str()); }

std::string Hwnd(HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)));
    return buf;
}

// Writes a line with tab-separated fields for each callback and, when told to, stores imported
// records through the switchboard. Main keeps it on its stack and must detach it before returning.
class RecordingCallback final : public webpane_dll::ICallback {
public:
    explicit RecordingCallback(std::string file) : m_file(std::move(file)) {}
    // --import-result: the result the import sets, and the unit it adds the records to.
    void SetImport(int result, const std::string& unit, const std::string& folder) {
        m_result = result;
        m_unit = vemo::text::Utf8ToWide(unit);
        m_folder = vemo::text::Utf8ToWide(folder);
    }
    void OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int download, int& result) override {
        std::string titles;
        for (const auto& r : records) titles += "\t" + vemo::text::WideToUtf8(r ? r->sTitle : L"");
        // The line is written before anything is stored, so the import is on record even if the
        // store then fails. A null record counts and shows as an empty title.
        Line("OnLiteratureImport\t" + std::to_string(records.size()) + "\t" + std::to_string(download) + titles);
        result = m_result;
        // With the default result 0 nothing is stored; the host then merely reports what it was
        // given.
        if (!m_result || records.empty()) return;
        // As the main program does: the records added to the unit come back as stored.
        const std::wstring user = ZySysUser::Instance().GetUser();
        const int rc = ISwitchboard::Instance().AddMultiLiterature(records, m_unit, user, m_folder, 0);
        if (rc != 0) {
            Line("AddMultiLiterature\t" + std::to_string(rc));
            result = 0;  // nothing was added
        }
    }
    void OnLiteratureJumpCategory(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        Line("OnLiteratureJumpCategory" + Four(a, b, c, d));
    }
    void OnLiteratureJumpFulltext(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        Line("OnLiteratureJumpFulltext" + Four(a, b, c, d));
    }
    void OnNoteJumpFulltext(std::wstring a, std::wstring b, std::wstring c, std::wstring d) override {
        Line("OnNoteJumpFulltext" + Four(a, b, c, d));
    }

private:
    // A tab goes before each field, so the callers add the event name without one: a, b, c, d
    // become the name followed by four tabbed fields.
    static std::string Four(const std::wstring& a, const std::wstring& b, const std::wstring& c, const std::wstring& d) {
        std::string out;
        for (const std::wstring* s : {&a, &b, &c, &d}) out += "\t" + vemo::text::WideToUtf8(*s);
        return out;
    }
    void Line(const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so a line is in the
        // file as soon as the callback returns and a test can read it while the host runs. Without
        // a file name nothing is written.
        if (!m_file.empty()) std::ofstream(m_file, std::ios::app) << text << '\n';
    }
    std::string m_file;
    int m_result = 0;
    std::wstring m_unit, m_folder;
};

// The scripts the stand-in ran in pages so far (its UI trace lines "browser-script").
std::vector<std::string> PageScripts(const std::string& trace) {
    std::vector<std::string> out;
    std::ifstream in(trace);
    const std::string tag = "browser-script\t";
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(tag, 0) != 0) continue;
        std::string field, raw = l.substr(tag.size());
        // Undoes the trace's escaping in one pass from left to right. The characters a, backslash,
        // backslash, n become a, backslash, n; replacing the sequences one kind after another
        // could wrongly make a line break of the last two. A single backslash at the end of the
        // line is kept.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                field += raw[i];
                continue;
            }
            const char c = raw[++i];
            field += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        out.push_back(field);
    }
    return out;
}

// Downloads that have ended, as the page heard of them.
int EndedDownloads(const std::vector<std::string>& scripts) {
    // The report is JSON inside a script's string literal, so its quotes appear with a backslash
    // in front, and the searched texts contain those backslashes. A report counts as an end when
    // it says complete, canceled or not valid; progress reports match none of these.
    int n = 0;
    for (const auto& s : scripts)
        if (s.rfind("onFileDownloadUpdate(", 0) == 0 &&
            (s.find("\\\"IsComplete\\\":\\\"1\\\"") != std::string::npos ||
             s.find("\\\"IsCanceled\\\":\\\"1\\\"") != std::string::npos ||
             s.find("\\\"IsValid\\\":\\\"0\\\"") != std::string::npos))
            ++n;
    return n;
}

// The records of a JSON array of literature objects (string members by their field names).
bool ReadRecords(const std::string& file, std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) return false;
    // Pairs each JSON name with a pointer to the matching member, so one loop fills all the
    // fields; a new field needs just one more entry.
    static const std::pair<const char*, std::wstring SLiteratureInfo::*> kFields[] = {
        {"sVunGuid", &SLiteratureInfo::sVunGuid}, {"sLiterGuid", &SLiteratureInfo::sLiterGuid},
        {"sTitle", &SLiteratureInfo::sTitle},     {"sAuthors", &SLiteratureInfo::sAuthors},
        {"sLink", &SLiteratureInfo::sLink},       {"sPath", &SLiteratureInfo::sPath},
        {"sYear", &SLiteratureInfo::sYear},       {"sSource", &SLiteratureInfo::sSource},
    };
    for (const auto& item : doc.GetArray()) {
        // A record is added even for an item that is no object, so the count and order match the
        // array. Members that are missing or no strings leave their field empty.
        auto r = std::make_shared<SLiteratureInfo>();
        if (item.IsObject())
            for (const auto& [name, field] : kFields) {
                auto m = item.FindMember(name);
                if (m != item.MemberEnd() && m->value.IsString())
                    (*r).*field = vemo::text::Utf8ToWide(std::string(m->value.GetString(), m->value.GetStringLength()));
            }
        records.push_back(r);
    }
    // An empty array is a success with no records; false is kept for a file that cannot be opened,
    // a parse error, or JSON that is not an array.
    return true;
}

// Serves the thread's messages until done() or the time is up; false on time-out or quit.
template <class Done>
bool Serve(Done done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // GetMessageW blocks until a message comes. The timer provides one about every 10 ms, so the
    // condition and the deadline are looked at again even when nothing else happens.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    bool ok = true;
    // The condition is tested before the deadline, so one that already holds succeeds without
    // handling any message.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            ok = false;
            break;
        }
        MSG m;
        // The value is 0 for WM_QUIT and -1 for an error; both end the wait as failed.
        if (GetMessageW(&m, nullptr, 0, 0) <= 0) {
            ok = false;
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // The breaks above lead here as well, so the timer is removed however the wait ended.
    KillTimer(nullptr, timer);
    return ok;
}

// The views of the root windows, in creation order.
std::vector<std::shared_ptr<browser::View>> Roots() { return browser::Views(); }

std::shared_ptr<browser::View> ViewOf(HWND root) {
    for (auto& v : Roots())
        if (GetParent(v->Window()) == root) return v;
    return nullptr;
}

// Waits for the end of a load of the view that is under way or about to start.
void WaitLoaded(HWND root, int ms) {
    // Right after a request the view may not be loading yet. Remembering that a load was seen
    // keeps the wait from ending in that gap; a view that has vanished ends it at once.
    bool seen = false;
    Serve([&] {
        auto v = ViewOf(root);
        if (!v) return true;
        seen = seen || v->Loading();
        return seen && !v->Loading();
    }, ms);
}

LRESULT CALLBACK TopProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        // Gives each direct child the whole client area, whose new width and height WM_SIZE
        // carries in lp, so the browser follows the window's size.
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            MoveWindow(c, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    if (msg == WM_DESTROY) {
        // Closing the window is what ends the message loop near the end of main.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Read before the variable is removed below; it decides both how arguments are parsed and
    // whether a restart is still due.
    const bool switched = std::getenv(kSwitched) != nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the index on as it takes the value, so the loop does not see the value as a flag.
        // It gives null when the flag was the last argument.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (switched && (a == "-no_load_cef" || (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos))) continue;
        if (a == "--url") {
            const char* v = value("--url");
            if (!v) return Usage("--url needs a URL");
            o.url = v;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1 ||
                o.width > 8000 || o.height > 8000)
                return Usage("--size needs WxH");
        } else if (a == "--no-load-cef") {
            o.noLoad = true;
        } else if (a == "--switch") {
            const char* v = value("--switch");
            // The two leading dashes are added at the restart, so the name must come without them.
            if (!v || !*v || *v == '-' || *v == '=') return Usage("--switch needs NAME[=VALUE]");
            o.switches.push_back(v);
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--reload") {
            o.reload = true;
        } else if (a == "--reload-closed") {
            o.reloadClosed = true;
        } else if (a == "--wait-title") {
            const char* v = value("--wait-title");
            if (!v) return Usage("--wait-title needs a prefix");
            o.waitTitle = v;
            o.waitTitleSet = true;
        } else if (a == "--timeout-ms") {
            const char* v = value("--timeout-ms");
            char* end = nullptr;
            o.timeoutMs = v ? static_cast<int>(std::strtol(v, &end, 10)) : -1;
            // The end pointer rejects trailing text such as 10x. An empty value converts to 0 and
            // falls to the lower bound.
            if (!v || *end || o.timeoutMs < 1) return Usage("--timeout-ms needs a positive number");
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return Usage("--script needs a script");
            o.script = v;
        } else if (a == "--callback-log") {
            const char* v = value("--callback-log");
            if (!v) return Usage("--callback-log needs a file");
            o.callbackLog = v;
        } else if (a == "--snap") {
            const char* v = value("--snap");
            if (!v) return Usage("--snap needs a file");
            o.snap = v;
        } else if (a == "--quit-after-load") {
            o.quit = true;
        } else if (a == "--query") {
            const char* v = value("--query");
            if (!v) return Usage("--query needs a text");
            o.queries.push_back(v);
        } else if (a == "--origin") {
            const char* v = value("--origin");
            if (!v) return Usage("--origin needs a URL");
            o.origin = v;
        } else if (a == "--user") {
            const char* v = value("--user");
            if (!v || !*v) return Usage("--user needs a name");
            o.user = v;
        } else if (a == "--import-result") {
            const char* v = value("--import-result");
            char* end = nullptr;
            o.importResult = v ? static_cast<int>(std::strtol(v, &end, 10)) : 0;
            // Zero is a valid result here, so the range cannot catch an empty value as it does for
            // the time-out; it needs its own test.
            if (!v || !*v || *end) return Usage("--import-result needs a number");
            o.importResultSet = true;
        } else if (a == "--import-unit") {
            const char* v = value("--import-unit");
            if (!v || !*v) return Usage("--import-unit needs a GUID");
            o.importUnit = v;
        } else if (a == "--import-folder") {
            const char* v = value("--import-folder");
            if (!v) return Usage("--import-folder needs a GUID");
            o.importFolder = v;
        } else if (a == "--download-task") {
            const char* v = value("--download-task");
            if (!v) return Usage("--download-task needs a file");
            o.downloadTask = v;
        } else if (a == "--print-scripts") {
            o.printScripts = true;
        } else if (a == "--wait-downloads") {
            const char* v = value("--wait-downloads");
            char* end = nullptr;
            o.waitDownloads = v ? static_cast<int>(std::strtol(v, &end, 10)) : -1;
            if (!v || !*v || *end || o.waitDownloads < 0) return Usage("--wait-downloads needs a count");
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    // The engine reads its switches from the process's command line, as the program has them.
    if (!switched && (o.noLoad || !o.switches.empty())) {
        std::vector<std::string> args(argv, argv + argc);
        if (o.noLoad) args.push_back("-no_load_cef");
        // A switch without a value gets a bare equals sign, so lang becomes --lang=. Without it
        // the restarted process would take the switch for an unknown argument.
        for (const std::string& s : o.switches) args.push_back("--" + s + (s.find('=') == std::string::npos ? "=" : ""));
        std::vector<char*> raw;
        // These pointers lead into the strings of args, so args must not change from here on. The
        // closing null is what execv needs to find the end of the list.
        for (auto& s : args) raw.push_back(s.data());
        raw.push_back(nullptr);
        // Set before execv, which hands the current environment to the new program image.
        setenv(kSwitched, "1", 1);
        execv("/proc/self/exe", raw.data());
        // Reached only if execv failed, since on success it does not return.
        return Usage("the host cannot start itself again");
    }
    // Removed so that a process started from here does not inherit it and take itself for a
    // restarted host.
    unsetenv(kSwitched);
    vemo::console::ResultOutput();
    std::vector<std::shared_ptr<SLiteratureInfo>> downloadTask;
    if (!o.downloadTask.empty() && !ReadRecords(o.downloadTask, downloadTask))
        return Usage("--download-task needs a file holding a JSON array");
    // The stand-in's page scripts are read from its UI trace.
    std::string trace = std::getenv("VEMO_UI_TRACE") ? std::getenv("VEMO_UI_TRACE") : "";
    // A trace named by the caller is used as it is. Otherwise one is set up only when scripts are
    // to be printed or downloads counted, with the process number in its name so that hosts
    // running side by side do not share it.
    if (trace.empty() && (o.printScripts || o.waitDownloads >= 0)) {
        trace = vemo::platform::RootDir() + "/webpane-host-trace-" + std::to_string(getpid()) + ".txt";
        setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    }
    // The trace may already hold scripts from before this run. Their number is kept, and the
    // counting and printing below start behind them.
    const size_t traceStart = trace.empty() ? 0 : PageScripts(trace).size();
    if (!o.user.empty()) {
        // The name is set in two places: the settings, and the user object that the import
        // callback asks.
        SetSyncroName(vemo::text::Utf8ToWide(o.user));
        ZySysUser::Instance().SetUser(vemo::text::Utf8ToWide(o.user));
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TopProc;
    wc.lpszClassName = L"WebPaneHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassExW(&wc);
    RECT frame{0, 0, o.width, o.height};
    // The requested size is that of the page, so the window is enlarged by its frame. The left and
    // top may become negative, hence the width is taken as a difference.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // At the screen's right: the root windows of new tabs and pop-ups come at the top left.
    const int width = frame.right - frame.left;
    // On a screen 1920 wide, a window of 1016 starts at 1920 - 1016 - 40 = 864; on a narrow screen
    // it starts at 40.
    const int x = std::max(40, GetSystemMetrics(SM_CXSCREEN) - width - 40);
    HWND top = CreateWindowExW(0, L"WebPaneHost", L"host-webpane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, 40, width,
                               frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    // A UI script acts on the page once its first load has ended.
    vemo::platform::window::HoldUiScript();

    auto pane = webpane_dll::IWebPane::Instance();
    Print("init " + std::to_string(pane->CefInit(nullptr, SW_SHOW, nullptr)));
    RecordingCallback callback(o.callbackLog);
    if (o.importResultSet) callback.SetImport(o.importResult, o.importUnit, o.importFolder);
    // Set before the browser is created, so that calls from the first page already find it.
    pane->SetCallback(&callback);
    HWND page = pane->CreateBrowser(top, RECT{0, 0, o.width, o.height}, o.url);
    Print(page ? "browser " + Hwnd(page) : "browser null");

    int status = 0;
    if (page) WaitLoaded(page, o.timeoutMs);
    // Released even if the browser could not be created or the load timed out, so a script is not
    // held back for the rest of the run.
    vemo::platform::window::ReleaseUiScript();
    if (o.dump) {
        for (auto& v : Roots()) {
            HWND root = GetParent(v->Window());
            Print("root " + Hwnd(root) + " url " + v->Url() + " title " + vemo::text::WideToUtf8(v->Title()) + " loading " +
                  (v->Loading() ? "1" : "0") + " page " + (root == page ? "1" : "0"));
        }
    }
    if (!o.script.empty())
        if (auto v = ViewOf(page)) v->RunScript(o.script);
    for (const std::string& q : o.queries) {
        // Looked up anew for each query, because handling the one before may have closed the
        // browser.
        auto v = ViewOf(page);
        if (!v) {
            Print("fail -1 The query has been canceled");
            continue;
        }
        bool answered = false;
        v->DeliverQueryForTests(q, [&](bool ok, int code, const std::string& text) {
            // Only the first answer is printed, which keeps it to one line for each query.
            if (answered) return;
            answered = true;
            Print(ok ? "ok " + text : "fail " + std::to_string(code) + " " + text);
        }, o.origin);
        // A time-out prints the same text as a browser that is gone, so the output has a line for
        // the query either way.
        if (!Serve([&] { return answered; }, o.timeoutMs)) Print("fail -1 The query has been canceled");
    }
    // The flag decides, not the number of records, so a file with an empty array still makes the
    // call.
    if (!o.downloadTask.empty()) pane->AddDownloadTask(downloadTask);
    // Each check reads the trace again and drops what was there before this run; the limit on the
    // start index keeps the range valid if the file has become shorter. A time-out sets status 4,
    // but the steps below still run.
    if (o.waitDownloads >= 0 && !Serve([&] {
            auto all = PageScripts(trace);
            return EndedDownloads(std::vector<std::string>(all.begin() + std::min(traceStart, all.size()), all.end())) >=
                   o.waitDownloads;
        }, o.timeoutMs)) {
        Print("timeout");
        status = 4;
    }
    if (o.reloadClosed && page) {
        SendMessageW(page, WM_CLOSE, 0, 0);
        // The handle must be dead before the reload is tried, as this case reports the answer for
        // a browser that has closed.
        Serve([&] { return !IsWindow(page); }, o.timeoutMs);
        Print("reload " + std::to_string(pane->ReloadBrowser(page)));
    } else if (o.reload) {
        const int done = pane->ReloadBrowser(nullptr);
        Print("reload " + std::to_string(done));
        // When the reload was refused no load will begin, and waiting for one would use up the
        // whole time-out.
        if (page && done) WaitLoaded(page, o.timeoutMs);
    }
    if (o.waitTitleSet) {
        std::wstring title;
        const std::wstring want = vemo::text::Utf8ToWide(o.waitTitle);
        // The title is kept outside the condition so that the matching one can be printed in full.
        // An empty prefix matches at once, even with the view gone.
        const bool got = Serve([&] {
            auto v = ViewOf(page);
            title = v ? v->Title() : L"";
            return title.rfind(want, 0) == 0;
        }, o.timeoutMs);
        if (got) {
            Print("title " + vemo::text::WideToUtf8(title));
        } else {
            Print("timeout");
            status = 4;
        }
    }
    if (!o.snap.empty()) {
        MSG m;
        // Pending messages are handled first, so their effect is in the picture. The limit of 1000
        // ends the loop even if pages keep posting new ones.
        for (int i = 0; i < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        // Paints the window and its children at once instead of waiting for a paint message; the
        // display is flushed before the surface is saved.
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        vemo::platform::window::FlushDisplay();
        if (!vemo::platform::gdi::SaveWindowSurfacePng(top, vemo::text::Utf8ToWide(o.snap))) status = 1;
    }
    // The window stays open for use only if all went well and neither a picture nor an early end
    // was asked for. After a time-out the host therefore leaves by itself with its status.
    if (status == 0 && o.snap.empty() && !o.quit) {
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // Printed after the message loop, so scripts that ran while the window stayed open are
    // included.
    if (o.printScripts && !trace.empty()) {
        auto all = PageScripts(trace);
        for (size_t i = std::min(traceStart, all.size()); i < all.size(); ++i) Print("script " + all[i]);
    }
    // The browsers go first, while the callback object still exists; then the callback is
    // detached, the engine released, and the last reference given up before Free. The callback
    // lives on this stack, so it may not stay registered past the return.
    pane->CloseAllBrowsers();
    pane->DetachCallback();
    pane->CefRelease();
    pane.reset();
    webpane_dll::IWebPane::Free();
    // If the user closed the window it is already destroyed, and the handle must not be used
    // again.
    if (IsWindow(top)) DestroyWindow(top);
    return status;
}
