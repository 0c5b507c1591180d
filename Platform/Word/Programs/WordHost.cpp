// wordhost: the word processor stand-in's host program. It opens a document (a new one
// without FILE) in a top-level window of class "OpusApp" titled "<name> - wordhost" with the
// ribbon strip, the page and the task panes, loads the add-ins registered under
// HKEY_CURRENT_USER\Software\Microsoft\Office\Word\Addins, runs the batch commands in order
// and, without any, stays until its window is closed. docs/tools.md lists the flags and
// commands. Exit 0 when every command ran, 3 when one failed, 2 on bad arguments.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <strings.h>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/Picture.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "Platform/System/ResultOutput.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Engine.h"
#include "Platform/Word/OfficeApps.h"
#include "Platform/Word/Host/AddIns.h"
#include "Platform/Word/Host/FileCommands.h"
#include "Platform/Word/Host/View.h"

namespace {

using namespace vemo::platform::word;
using namespace vemo::platform::word::host;

std::wstring Wide(const std::string& s) { return ToWide(ToU16(s)); }
std::string Narrow(const std::u16string& s) { return ToUtf8(s); }
// The stream of the host's documented lines (standard output as it was at the start).
FILE* Out() { return vemo::platform::ResultOutput(); }

struct Command {
    std::string name;
    std::vector<std::string> args;
};

struct Options {
    std::string file;
    HostOptions host;
    std::string version = "16.0";
    std::vector<std::string> refuse;
    std::string snap;
    std::u16string paneProgId, paneTitle;
    bool automation = false;
    std::string app = "word";  // word, excel, powerpoint
    int registration = 0;      // 1 -RegServer, -1 -UnregServer
    bool embedded = false;     // started by activation for another program
    std::vector<Command> commands;
};

const char kUsage[] =
    "usage: wordhost [FILE.docx] [--no-addins] [--addin PROGID] [--version TEXT] [--connect-mode N]\n"
    "                [--arch amd64|x86] [--task-pane PROGID TITLE] [--refuse NAME]... [--snap FILE.png]\n"
    "                [--automation | -Embedding] [--app word|excel|powerpoint] [-RegServer | -UnregServer]\n"
    "                [batch commands: --select START[:END] --type TEXT\n"
    "                --add-field CODE RESULT [DATA] --bookmark NAME START:END --press ID --call METHOD [ARG]\n"
    "                --open FILE.docx --save [OUT.docx] --dump --ribbon --close --quit]\n";

int Bad(const std::string& why) {
    std::fprintf(stderr, "wordhost: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

bool Optional(int argc, char** argv, int i) { return i < argc && std::strncmp(argv[i], "--", 2) != 0; }

// Parses the command line; false with the reason.
bool Parse(int argc, char** argv, Options* o, std::string* why) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto need = [&](int n) {
            if (i + n >= argc) {
                *why = "missing value for " + a;
                return false;
            }
            return true;
        };
        if (strcasecmp(a.c_str(), "-Embedding") == 0 || strcasecmp(a.c_str(), "/Embedding") == 0) {
            o->automation = true;  // started by the activation of Word.Application
            o->embedded = true;
        } else if (strcasecmp(a.c_str(), "-RegServer") == 0 || strcasecmp(a.c_str(), "/RegServer") == 0) {
            o->registration = 1;
        } else if (strcasecmp(a.c_str(), "-UnregServer") == 0 || strcasecmp(a.c_str(), "/UnregServer") == 0) {
            o->registration = -1;
        } else if (a == "--app") {
            if (!need(1)) return false;
            o->app = argv[++i];
            if (o->app != "word" && o->app != "excel" && o->app != "powerpoint") {
                *why = "bad application " + o->app;
                return false;
            }
        } else if (a.rfind("--", 0) != 0) {
            if (!o->file.empty()) {
                *why = "more than one file: " + a;
                return false;
            }
            o->file = a;
        } else if (a == "--no-addins") {
            o->host.noAddIns = true;
        } else if (a == "--automation") {
            o->automation = true;
        } else if (a == "--addin" || a == "--version" || a == "--connect-mode" || a == "--arch" || a == "--refuse" ||
                   a == "--snap") {
            if (!need(1)) return false;
            std::string v = argv[++i];
            if (a == "--addin") o->host.onlyAddIn = ToU16(v);
            else if (a == "--version") o->version = v;
            else if (a == "--connect-mode") {
                char* end = nullptr;
                long n = std::strtol(v.c_str(), &end, 10);
                if (!end || *end || n < 0 || n > 3) {
                    *why = "bad connect mode " + v;
                    return false;
                }
                o->host.connectMode = static_cast<int>(n);
            } else if (a == "--arch") {
                if (v != "amd64" && v != "x86") {
                    *why = "bad architecture " + v;
                    return false;
                }
                o->host.arch = v;
            } else if (a == "--refuse") o->refuse.push_back(v);
            else o->snap = v;
        } else if (a == "--task-pane") {
            if (!need(2)) return false;
            o->paneProgId = ToU16(std::string(argv[i + 1]));
            o->paneTitle = ToU16(std::string(argv[i + 2]));
            i += 2;
        } else if (a == "--select" || a == "--type" || a == "--press" || a == "--bookmark" || a == "--add-field" ||
                   a == "--call" || a == "--save" || a == "--dump" || a == "--ribbon" || a == "--close" || a == "--quit" ||
                   a == "--open") {
            Command c{a.substr(2), {}};
            int fixed = a == "--select" || a == "--type" || a == "--press" || a == "--call" || a == "--open" ? 1
                        : a == "--bookmark" || a == "--add-field"                           ? 2
                                                                                             : 0;
            if (!need(fixed)) return false;
            for (int k = 0; k < fixed; ++k) c.args.push_back(argv[++i]);
            if ((a == "--add-field" || a == "--call" || a == "--save") && Optional(argc, argv, i + 1))
                c.args.push_back(argv[++i]);
            o->commands.push_back(c);
        } else {
            *why = "unknown option " + a;
            return false;
        }
    }
    return true;
}

// Positions "N" or "N:M".
bool ParseSpan(const std::string& s, long* a, long* b) {
    char* end = nullptr;
    *a = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *a < 0) return false;
    if (*end == 0) {
        *b = *a;
        return true;
    }
    if (*end != ':') return false;
    const char* rest = end + 1;
    *b = std::strtol(rest, &end, 10);
    return end != rest && *end == 0 && *b >= *a;
}

struct Host {
    Options options;
    CComPtr<ApplicationObj> spApp;
    Ribbon ribbon;
    std::unique_ptr<AddInHost> addIns;
    std::unique_ptr<View> view;
    HWND window = nullptr;
    int exitCode = 0;
    // The window is closed by the program (its script ended, a client quit it), not by its
    // user: nothing is asked.
    bool programClose = false;

    void CloseByProgram() {
        programClose = true;
        if (window && IsWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    }

    // The title and the whole window marked for painting: drawn when the queue is next idle.
    void Invalidate() {
        if (!window || !IsWindow(window)) return;
        DocumentObj* doc = spApp->active();
        SetWindowTextW(window, doc ? (ToWide(DocumentTitle(doc)) + L" - wordhost").c_str() : L"wordhost");
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    void Repaint() {
        if (!window || !IsWindow(window)) return;
        DocumentObj* doc = spApp->active();
        SetWindowTextW(window, doc ? (ToWide(DocumentTitle(doc)) + L" - wordhost").c_str() : L"wordhost");
        // The task panes' controls are children: they paint now as well.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EnumChildWindows(
            window, [](HWND child, LPARAM) -> BOOL {
                UpdateWindow(child);
                return TRUE;
            },
            0);
    }

    // One batch command: 0 done, 3 failed, 2 bad arguments.
    int Run(const Command& c) {
        DocumentObj* doc = spApp->active();
        auto fail = [&](const std::string& why, int code = 3) {
            std::fprintf(stderr, "wordhost: --%s: %s\n", c.name.c_str(), why.c_str());
            return code;
        };
        // An add-in's button is pressed without a document as well (the add-in decides); the
        // host's own buttons need one.
        if (!doc && c.name != "quit" && c.name != "ribbon" && c.name != "call" && c.name != "press" && c.name != "open")
            return fail("no document is open");
        if (c.name == "open") {
            // Another document opened (or the open one activated), as the user would.
            if (!spApp->OpenDocument(c.args[0])) return fail(Narrow(LastFailureText()));
        }
        if (c.name == "select") {
            long a, b;
            if (!ParseSpan(c.args[0], &a, &b)) return fail("bad position " + c.args[0], 2);
            if (b > doc->OpenedLength()) return fail("position out of range " + c.args[0], 2);
            // Positions of the document as it was read: what the add-ins wrote while it
            // opened does not move them.
            doc->selection.start = doc->OpenedPosition(static_cast<int>(a));
            doc->selection.end = a == b ? doc->selection.start : doc->OpenedPosition(static_cast<int>(b));
            doc->pending.reset();
        } else if (c.name == "type") {
            std::u16string text;
            std::u16string raw = ToU16(c.args[0]);
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == u'\\' && i + 1 < raw.size() && raw[i + 1] == u'n') {
                    text += u'\r';
                    ++i;
                } else {
                    text += raw[i];
                }
            }
            int a = doc->selection.start;
            int n = PutText(doc->story(), doc->selection.start, doc->selection.end, text,
                            doc->pending ? doc->pending->node() : pugi::xml_node());
            doc->selection.start = doc->selection.end = a + n;
            doc->pending.reset();
        } else if (c.name == "bookmark") {
            long a, b;
            if (!ParseSpan(c.args[1], &a, &b)) return fail("bad range " + c.args[1], 2);
            if (b > doc->OpenedLength()) return fail("range out of range " + c.args[1], 2);
            std::u16string name = ToU16(c.args[0]);
            if (!ValidBookmarkName(name)) return fail("bad bookmark name " + c.args[0]);
            AddBookmark(doc->story(), name, doc->OpenedPosition(static_cast<int>(a)), doc->OpenedPosition(static_cast<int>(b)));
        } else if (c.name == "add-field") {
            std::uint64_t id = 0;
            std::string why;
            Story& s = doc->story();
            if (!AddField(s, doc->selection.start, doc->selection.end, u" ADDRESSBLOCK ", &id, &why)) return fail(why);
            FieldSpan f;
            s.FindField(id, &f);
            PutText(s, f.begin + 1, f.sep, ToU16(c.args[0]));
            s.FindField(id, &f);
            PutText(s, f.sep + 1, f.end, ToU16(c.args[1]));
            if (c.args.size() > 2) {
                if (FieldTypeOfCode(ToU16(c.args[0])) != 81) return fail("only ADDIN fields carry data");
                Atom* begin = FieldBeginAtom(s, id);
                begin->data = ToU16(c.args[2]);
                begin->dataChanged = true;
            }
            s.FindField(id, &f);
            doc->selection.start = doc->selection.end = f.end + 1;
        } else if (c.name == "press") {
            std::string why;
            // Without such a ribbon button, a command bar button of that tag or caption.
            if (!addIns->Press(ToU16(c.args[0]), &why)) {
                if (!spApp->commandBars() || !spApp->commandBars()->Click(ToU16(c.args[0]))) return fail(why);
                why.clear();
            }
            if (why == "host" && c.args[0] == "FileExit") {
                // As the window's close box: the questions about unsaved changes, then the end
                // (the batch stops with the window).
                if (window && IsWindow(window)) SendMessageW(window, WM_CLOSE, 0, 0);
                if (!window || !IsWindow(window)) spApp->quitRequested = true;
            } else if (why == "host") {
                if (!doc) return fail("no document is open");
                if (c.args[0] == "FileSave" || c.args[0] == "FileSaveAs") SaveFromWindow(window, spApp, c.args[0] == "FileSaveAs");
                else if (c.args[0] == "FileClose") CloseFromWindow(window, spApp);
                else if (c.args[0] == "Cut") CutToClipboard(doc->story(), doc->selection.start, doc->selection.end);
                else if (c.args[0] == "Paste") PasteAtoms(doc->story(), doc->selection.start, doc->selection.end, WordClipboard());
            }
        } else if (c.name == "call") {
            return Call(c);
        } else if (c.name == "save") {
            std::string target = c.args.empty() ? doc->path : c.args[0];
            HRESULT hr;
            if (target.empty()) {
                CComVariant v;
                std::wstring why;
                hr = InvokeByName(doc, L"Save", DISPATCH_METHOD, {}, &v, &why);
                if (FAILED(hr)) return fail(Narrow(ToU16(why)));
            } else {
                hr = doc->SaveTo(target);
                if (FAILED(hr)) return fail(Narrow(LastFailureText()));
            }
        } else if (c.name == "dump") {
            std::vector<std::string> lines;
            DumpDocument(doc, false, &lines);
            for (const std::string& l : lines) std::fprintf(Out(), "%s\n", l.c_str());
        } else if (c.name == "ribbon") {
            // Each control with its tab and group (label and id), and where it is drawn.
            for (const RibbonItem& item : ribbon.items) {
                std::u16string tab, group;
                for (const RibbonTab& t : ribbon.tabs)
                    if (t.id == item.tab && t.addIn == item.addIn) tab = t.label;
                for (const RibbonGroup& g : ribbon.groups)
                    if (g.id == item.group && g.tab == item.tab) group = g.label;
                std::string image = item.bitmap ? std::to_string(item.imageWidth) + "x" + std::to_string(item.imageHeight) : "-";
                const RECT& r = item.rect;
                const std::string place = r.right > r.left ? std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                                                 std::to_string(r.right) + "," + std::to_string(r.bottom)
                                                           : "-";
                std::fprintf(Out(), "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", Narrow(tab).c_str(), Narrow(item.tab).c_str(),
                            Narrow(group).c_str(), Narrow(item.group).c_str(), Narrow(item.id).c_str(), Narrow(item.kind).c_str(),
                            Narrow(item.size).c_str(), Narrow(item.label).c_str(), image.c_str(), place.c_str());
            }
        } else if (c.name == "close") {
            spApp->CloseDocument(doc);
        } else if (c.name == "quit") {
            spApp->quitRequested = true;
        }
        std::fflush(Out());
        Repaint();
        return 0;
    }

    int Call(const Command& c) {
        IDispatch* object = nullptr;
        for (const AddInEntry& e : spApp->addIns())
            if (e.spObject && !object) object = e.spObject;
        if (!object) {
            std::fprintf(stderr, "wordhost: --call: no loaded add-in has an object\n");
            return 3;
        }
        std::vector<VARIANT> args;
        if (c.args.size() > 1) args.push_back(vemo::platform::com::TextVariant(Wide(c.args[1])));
        CComVariant result;
        std::wstring why;
        HRESULT hr = InvokeByName(object, Wide(c.args[0]), DISPATCH_METHOD, args, &result, &why);
        for (VARIANT& a : args) VariantClear(&a);
        std::wstring text;
        if (result.vt == VT_I4) text = std::to_wstring(result.lVal);
        else if (result.vt == VT_BOOL) text = result.boolVal ? L"true" : L"false";
        else vemo::platform::com::ArgText(result, &text);
        std::fprintf(Out(), "call %s 0x%08X %s\n", c.args[0].c_str(), static_cast<unsigned>(hr), Narrow(ToU16(text)).c_str());
        std::fflush(Out());
        if (FAILED(hr)) {
            std::fprintf(stderr, "wordhost: --call %s: %s\n", c.args[0].c_str(), Narrow(ToU16(why)).c_str());
            return 3;
        }
        Repaint();
        return 0;
    }
};

Host* g_host = nullptr;

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Host* host = g_host;
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            if (dc && host && host->view) host->view->Paint(dc, c);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: {
            if (!host || !host->addIns) return 0;
            RECT c;
            GetClientRect(h, &c);
            for (TaskPane* p : host->addIns->panes()) {
                int width = 0;
                p->get_Width(&width);
                const int top = host->view ? host->view->TopHeight() : kRibbonHeight;
                if (p->window) MoveWindow(p->window, c.right - width, top, width, c.bottom - top, TRUE);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (!host) return 0;
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            ViewHit hit = host->view->HitTest(p);
            if (hit.barButton) {
                if (CommandBarSet* bars = host->spApp->commandBars()) bars->Click(hit.barButton);
            } else if (hit.tab >= 0) {
                host->ribbon.activeTab = static_cast<std::size_t>(hit.tab);
            } else if (hit.item >= 0) {
                const RibbonItem& item = host->ribbon.items[hit.item];
                if (item.kind == u"button") host->Run(Command{"press", {Narrow(item.id)}});
            } else if (hit.position >= 0 && host->spApp->active()) {
                DocumentObj* doc = host->spApp->active();
                doc->selection.start = doc->selection.end = hit.position;
                doc->pending.reset();
            }
            host->Repaint();
            return 0;
        }
        case WM_CHAR: {
            if (!host || !host->spApp->active()) return 0;
            DocumentObj* doc = host->spApp->active();
            wchar_t c = static_cast<wchar_t>(w);
            if (c == 8) {
                if (doc->selection.start == doc->selection.end && doc->selection.start > 0)
                    doc->story().Delete(doc->selection.start - 1, doc->selection.start);
                else
                    doc->story().Delete(doc->selection.start, doc->selection.end);
            } else if (c == 13 || c >= 32) {
                std::u16string text = c == 13 ? u"\r" : ToU16(std::wstring(1, c));
                int a = doc->selection.start;
                int n = PutText(doc->story(), doc->selection.start, doc->selection.end, text,
                                doc->pending ? doc->pending->node() : pugi::xml_node());
                doc->selection.start = doc->selection.end = a + n;
                doc->pending.reset();
            }
            host->Repaint();
            return 0;
        }
        case WM_KEYDOWN: {
            if (!host) return 0;
            const bool ctrl = GetKeyState(VK_CONTROL) < 0;
            if (ctrl && (w == 'S' || w == 's') && GetKeyState(VK_SHIFT) >= 0) SaveFromWindow(h, host->spApp, false);
            else if (w == VK_F12 && !ctrl) SaveFromWindow(h, host->spApp, true);
            else return DefWindowProcW(h, m, w, l);
            host->Repaint();
            return 0;
        }
        case WM_CLOSE:
            // Closed by its user, the window first asks about unsaved changes.
            if (host && !host->programClose && !AskToSaveChanges(h, host->spApp)) {
                host->Repaint();
                return 0;
            }
            DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcW(h, m, w, l);
    }
}

void SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

// The applications this program stands in for: ProgID, class id, the file name their
// processes show in process snapshots (a hard link to this program beside it, made by the
// build), and the --app value.
struct AppClass {
    const char* app;
    const wchar_t* progId;
    const wchar_t* clsid;
    const wchar_t* image;
};
const AppClass kClasses[] = {
    {"word", L"Word.Application", L"{000209FF-0000-0000-C000-000000000046}", L"WINWORD.EXE"},
    {"excel", L"Excel.Application", L"{00024500-0000-0000-C000-000000000046}", L"EXCEL.EXE"},
    {"powerpoint", L"PowerPoint.Application", L"{91493441-5A91-11CF-8700-00AA0060263B}", L"POWERPNT.EXE"},
};
const AppClass& ClassOf(const std::string& app) {
    for (const AppClass& c : kClasses)
        if (app == c.app) return c;
    return kClasses[0];
}

// The local server's command: the application's file name beside this program when it is
// there (so that process snapshots show that name), else this program.
std::wstring ServerCommand(const AppClass& c) {
    wchar_t self[4096] = {};
    GetModuleFileNameW(nullptr, self, 4096);
    std::wstring program = self;
    const std::size_t slash = program.find_last_of(L"/\\");
    const std::wstring beside = (slash == std::wstring::npos ? L"" : program.substr(0, slash + 1)) + c.image;
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) program = beside;
    std::wstring command = program + L" --automation";
    if (std::string(c.app) != "word") command += L" --app " + Wide(c.app);
    return command;
}

// The class as a running host offers it: programs find its class id by the ProgID, and its
// local server is this program.
void RegisterApplicationClass(const AppClass& c) {
    SetText(HKEY_CLASSES_ROOT, std::wstring(c.progId) + L"\\CLSID", nullptr, c.clsid);
    SetText(HKEY_CLASSES_ROOT, L"CLSID\\" + std::wstring(c.clsid) + L"\\ProgID", nullptr, c.progId);
    SetText(HKEY_CLASSES_ROOT, L"CLSID\\" + std::wstring(c.clsid) + L"\\LocalServer32", nullptr, ServerCommand(c));
}

// -RegServer: the class with its versioned ProgID and CurVer "<ProgID>.<major version>", as an
// installed application registers itself. Without a layout engine nothing could be written,
// so the application is not registered then (its version reads as 0). -UnregServer removes it.
int Registration(const Options& o) {
    const AppClass& c = ClassOf(o.app);
    const std::wstring progId = c.progId;
    const std::wstring major = Wide(o.version.substr(0, o.version.find('.')));
    const std::wstring versioned = progId + L"." + major;
    if (o.registration < 0) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, progId.c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, versioned.c_str());
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + std::wstring(c.clsid)).c_str());
        return 0;
    }
    if (EngineProgram().empty()) {
        std::fprintf(stderr, "wordhost: no layout engine is installed; %s is not registered\n", Narrow(ToU16(progId)).c_str());
        return 1;
    }
    RegisterApplicationClass(c);
    SetText(HKEY_CLASSES_ROOT, progId + L"\\CurVer", nullptr, versioned);
    SetText(HKEY_CLASSES_ROOT, versioned + L"\\CLSID", nullptr, c.clsid);
    return 0;
}

// The class object of Word.Application while the host serves: every client that creates the
// class gets the one running application.
class ApplicationFactory final : public IClassFactory {
public:
    explicit ApplicationFactory(IDispatch* app) : m_app(app) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : m_app->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    std::atomic<ULONG> m_refs{1};
    IDispatch* m_app;  // lives longer than the registration
};

void ClosePicture(UINT type, void* handle) {
    if (type == PICTYPE_BITMAP) DeleteObject(static_cast<HGDIOBJ>(handle));
}

// VEMO_WORD_PROMPT=TEXT: before a document opens, a prompt as the word processor shows them, a
// top-level window "Microsoft Office Word" holding the text and "确定", waits modally; Enter or
// Y closes it ("answered"), else it closes after VEMO_WORD_PROMPT_MS (5000) ms ("timeout").
// Each outcome is a line "OUTCOME<TAB>TEXT" of VEMO_ROOT/word-prompts.log.
int g_promptOutcome = 0;  // 1 answered, 2 timed out

LRESULT CALLBACK PromptProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_KEYDOWN && (w == VK_RETURN || w == 'Y')) {
        g_promptOutcome = 1;
        return 0;
    }
    if (m == WM_TIMER) {
        g_promptOutcome = 2;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

void ShowPrompt(const std::wstring& text) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PromptProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"WordHostPrompt";
    RegisterClassExW(&wc);
    HWND prompt = CreateWindowExW(WS_EX_DLGMODALFRAME, L"WordHostPrompt", L"Microsoft Office Word",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 200, 420, 140, nullptr, nullptr, nullptr, nullptr);
    if (!prompt) return;
    CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 16, 16, 380, 40, prompt, nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"BUTTON", L"确定", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 300, 70, 90, 26, prompt,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDOK)), nullptr, nullptr);
    ShowWindow(prompt, SW_SHOW);
    const char* ms = std::getenv("VEMO_WORD_PROMPT_MS");
    SetTimer(prompt, 1, ms && std::atoi(ms) > 0 ? static_cast<UINT>(std::atoi(ms)) : 5000, nullptr);
    g_promptOutcome = 0;
    MSG msg;
    while (g_promptOutcome == 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyWindow(prompt);
    const std::string line = std::string(g_promptOutcome == 1 ? "answered" : "timeout") + "\t" + Narrow(ToU16(text)) + "\n";
    if (FILE* f = std::fopen((vemo::platform::RootDir() + "/word-prompts.log").c_str(), "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

// --app excel|powerpoint: the application object alone, served to other programs until
// Quit (no window: nothing is shown).
int ServeOffice(const Options& o) {
    const AppClass& c = ClassOf(o.app);
    const CComPtr<IDispatch> app = Adopt(CreateOfficeApplication(o.app == "excel" ? OfficeKind::Spreadsheet : OfficeKind::Presentation));
    RegisterApplicationClass(c);
    DWORD cookie = 0;
    if (FAILED(vemo::platform::com::PublishRunningObject({c.progId, c.clsid}, app, &cookie)))
        std::fprintf(stderr, "wordhost: the application cannot be published for other programs\n");
    CLSID clsid{};
    CLSIDFromString(c.clsid, &clsid);
    DWORD classCookie = 0;
    if (FAILED(CoRegisterClassObject(clsid, Adopt(new ApplicationFactory(app)), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                     &classCookie)))
        classCookie = 0;
    HANDLE calls = vemo::platform::com::RemoteCallEvent();
    while (!OfficeQuitRequested(app)) {
        DWORD woke = MsgWaitForMultipleObjects(1, &calls, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) vemo::platform::com::ServeRemoteCalls();
        if (OfficeQuitRequested(app)) break;
        MSG msg;
        bool quit = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessageW(&msg);
        }
        if (quit) break;
    }
    if (classCookie) CoRevokeClassObject(classCookie);
    if (cookie) vemo::platform::com::RevokeRunningObject(cookie);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, Out());
        return 0;
    }
    // Before any add-in loads: what the libraries they start print (the data layer's start
    // lines) goes to standard error, the host's documented lines to standard output.
    Out();
    Host host;
    std::string why;
    if (!Parse(argc, argv, &host.options, &why)) return Bad(why);
    if (host.options.registration != 0) return Registration(host.options);
    // Started by activation, the host serves another program: the UI script of that program
    // (inherited with its environment) is not this host's to replay.
    if (host.options.embedded) unsetenv("VEMO_UI_SCRIPT");
    if (host.options.app != "word") return ServeOffice(host.options);
    vemo::platform::com::SetPictureHandleCloser(ClosePicture);
    for (const std::string& r : host.options.refuse) RefuseProperty(Wide(r));
    ApplicationSettings settings;
    settings.version = Wide(host.options.version);
    host.spApp.Attach(static_cast<ApplicationObj*>(static_cast<DispatchObject*>(CreateApplication(settings))));
    if (const char* prompt = std::getenv("VEMO_WORD_PROMPT"); prompt && *prompt) {
        const std::wstring text = Wide(prompt);
        host.spApp->beforeOpen = [text](const std::string&) { ShowPrompt(text); };
    }
    g_host = &host;
    if (!host.options.file.empty()) {
        // A file that is no document ends the host before any add-in is loaded.
        DocxFile probe;
        std::string error;
        if (!probe.Load(host.options.file, &error)) {
            std::fprintf(stderr, "wordhost: %s\n", error.c_str());
            host.spApp.Release();
            return 2;
        }
    }
    AddHostTab(&host.ribbon);
    // Without an add-in's tab, the host's 开始 is the one shown.
    for (std::size_t i = 0; i < host.ribbon.tabs.size(); ++i)
        if (host.ribbon.tabs[i].id == u"TabHome") host.ribbon.activeTab = i;
    host.addIns = std::make_unique<AddInHost>(host.spApp, &host.ribbon);
    host.view = std::make_unique<View>(host.spApp, &host.ribbon, host.addIns.get());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"OpusApp";
    RegisterClassExW(&wc);
    host.window = CreateWindowExW(0, L"OpusApp", L"wordhost", WS_OVERLAPPEDWINDOW, 60, 40, 1000, 720, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!host.window) {
        std::fprintf(stderr, "wordhost: the window cannot be made\n");
        return 1;
    }
    host.addIns->window = host.window;
    host.addIns->changed = [&host] {
        RECT c;
        GetClientRect(host.window, &c);
        SendMessageW(host.window, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
        InvalidateRect(host.window, nullptr, FALSE);
    };
    vemo::platform::window::SetUiScriptEndHandler([&host](bool completed) {
        if (!completed) host.exitCode = 3;
        host.CloseByProgram();
    });
    // As the word processor does: the add-ins first, then the document (they see it open).
    // What they ask while loading takes the script's leading answers.
    if (!host.options.embedded) vemo::platform::window::QueueLeadingScriptAnswers();
    host.addIns->LoadAll(host.options.host);
    // Started by activation without a file, it opens no document, as the word processor does:
    // its client adds or opens the documents it needs.
    const bool noDocument = host.options.embedded && host.options.file.empty();
    DocumentObj* doc = nullptr;
    if (!host.options.file.empty()) doc = host.spApp->OpenDocument(host.options.file);
    else if (!noDocument) doc = host.spApp->AddDocument("");
    if (!doc && !noDocument) {
        std::fprintf(stderr, "wordhost: %s\n", Narrow(LastFailureText()).c_str());
        host.addIns->UnloadAll();
        host.spApp.Release();
        return 2;
    }
    // The first add-in tab is the one shown.
    for (std::size_t i = 0; i < host.ribbon.tabs.size(); ++i)
        if (host.ribbon.tabs[i].addIn >= 0) {
            host.ribbon.activeTab = i;
            break;
        }
    if (!host.options.paneProgId.empty()) {
        CComPtr<IDispatch> pane;
        if (SUCCEEDED(host.addIns->CreatePane(host.options.paneProgId, host.options.paneTitle, &pane)) && pane)
            static_cast<_CustomTaskPane*>(pane.p)->put_Visible(VARIANT_TRUE);
    }
    ShowWindow(host.window, SW_SHOW);
    host.Repaint();
    if (!host.options.snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(host.window, Wide(host.options.snap))) {
        std::fprintf(stderr, "wordhost: cannot write %s\n", host.options.snap.c_str());
        host.exitCode = 1;
    }
    int code = 0;
    for (const Command& c : host.options.commands) {
        code = host.Run(c);
        if (code != 0 || host.spApp->quitRequested) break;
    }
    // Other programs reach the running application as "Word.Application"; their calls run in
    // this loop, one at a time (not inside a modal loop, where they wait).
    bool serving = code == 0 && (host.options.automation || host.options.commands.empty());
    DWORD cookie = 0;
    if (serving) RegisterApplicationClass(kClasses[0]);
    if (serving && FAILED(vemo::platform::com::PublishRunningObject(
                       {L"Word.Application", L"{000209FF-0000-0000-C000-000000000046}"}, host.spApp, &cookie)))
        std::fprintf(stderr, "wordhost: the application cannot be published for other programs\n");
    DWORD classCookie = 0;
    if (serving) {
        CLSID clsid{};
        CLSIDFromString(L"{000209FF-0000-0000-C000-000000000046}", &clsid);
        if (FAILED(CoRegisterClassObject(clsid, Adopt(new ApplicationFactory(host.spApp)), CLSCTX_LOCAL_SERVER,
                                         REGCLS_MULTIPLEUSE, &classCookie)))
            classCookie = 0;  // another host of this root serves the class
    }
    // The references the host holds itself; a host started by activation ends once every
    // client that reached it has let its objects go (a client that ended included), unless a
    // client made it visible (the count is read from the answers of the object's own AddRef and
    // Release).
    auto references = [&host] {
        host.spApp->AddRef();
        return host.spApp->Release();
    };
    const ULONG own = references();
    bool reached = false;
    if (serving && !host.spApp->quitRequested) {
        HANDLE calls = vemo::platform::com::RemoteCallEvent();
        // When the window is drawn at the latest while calls keep coming (none: it was just
        // drawn).
        constexpr DWORD kCallPauseMs = 10, kPaintAtLeastEveryMs = 100;
        std::optional<std::chrono::steady_clock::time_point> paintDue;
        bool running = true;
        while (running) {
            DWORD woke = MsgWaitForMultipleObjects(1, &calls, FALSE, INFINITE, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) {
                vemo::platform::com::ServeRemoteCalls();
                if (host.options.embedded) {
                    const ULONG now = references();
                    if (now > own) reached = true;
                    // Made visible, it is the user's: it stays, as the word processor does.
                    else if (reached && !host.spApp->visible) host.spApp->quitRequested = true;
                }
                if (host.spApp->quitRequested) {
                    // Quitting: new clients start another host rather than reach this one.
                    if (classCookie) CoRevokeClassObject(classCookie);
                    if (cookie) vemo::platform::com::RevokeRunningObject(cookie);
                    classCookie = cookie = 0;
                    host.CloseByProgram();
                }
                host.Invalidate();
            }
            MSG msg;
            // While calls wait, the window's painting waits for them (and the timers, which come
            // after it): it is drawn once, when they are served. A client making call after call
            // (a report typed note by note) leaves only a moment between two: the painting waits
            // that moment for the next call, and is done when the calls pause or, while they go
            // on, every tenth of a second.
            auto callsWaiting = [&](DWORD ms) {
                return MsgWaitForMultipleObjects(1, &calls, FALSE, ms, 0) == WAIT_OBJECT_0;
            };
            const auto now = std::chrono::steady_clock::now();
            if (!paintDue) paintDue = now + std::chrono::milliseconds(kPaintAtLeastEveryMs);
            const DWORD pause = now < *paintDue ? kCallPauseMs : 0;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_PAINT && callsWaiting(pause)) break;
                if (msg.message == WM_PAINT) paintDue.reset();
                if (msg.message == WM_QUIT) {
                    running = false;
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    if (classCookie) CoRevokeClassObject(classCookie);
    if (cookie) vemo::platform::com::RevokeRunningObject(cookie);
    if (IsWindow(host.window)) DestroyWindow(host.window);
    host.addIns->UnloadAll();
    host.view.reset();
    host.addIns.reset();
    host.spApp.Release();
    g_host = nullptr;
    return code != 0 ? code : host.exitCode;
}
