// host-marginalia-notes: the note model of the page-note library from the command line, over the
// running data server where a command needs it (docs/test-hosts.md).
//   host-marginalia-notes text|normalise FILE.html
//   host-marginalia-notes for-display FILE.html --folder DIR --key KEY
//   host-marginalia-notes for-storage FILE.html --key KEY
//   host-marginalia-notes entries --user USER --unit GUID --literature GUID [--dpi N] [--bin]
//   host-marginalia-notes old-form --user USER --unit GUID --literature GUID --mark-pos FILE.xml --note FILE.xml...
//   host-marginalia-notes note-xml --type NAME --created TEXT --modified TEXT --literature GUID --position ID
//   host-marginalia-notes time TEXT
//   host-marginalia-notes list --user USER --unit GUID --literature GUID [--size WxH] [--locate POSID]
//                         [--snap FILE.png] [--dump] [--wait-notices MS]
//   host-marginalia-notes item --user USER --unit GUID --literature GUID --pos POSID [--width W]
//                         [--max-height H] [--zoom PCT] [--snap FILE.png] [--dump]
//   host-marginalia-notes snapshot DOC.pdf OUT.bmp --page N --x X --y Y --w W --h H
//   host-marginalia-notes guid
// Files are UTF-8 and so is the output. Exit 0; 1 when a request failed; 2 on bad arguments
// (the reason on one line of standard error).
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Code/Marginalia/NoteItem.h"
#include "Header/Marginalia/ILiteratureNote.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Code/Marginalia/NoteHtml.h"
#include "Code/Marginalia/NoteRecord.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Marginalia/PageSnapshot.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Html/PageView.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Text/Unicode.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

// Thrown for a command line that cannot be used, including a named file that cannot be opened;
// main prints the reason and exits with 2.
struct BadArguments {
    std::string reason;
};
// Thrown when the data server or a window refuses a request. main prints what and the code as
// eight hexadecimal digits, so a code of -1 appears as 0xFFFFFFFF, and exits with 1.
struct RequestFailed {
    std::string what;
    int code;
};

// The command line after Parse. An option can be given more than once, so each name keeps its
// values in the order given; a flag is present only when it was set, so counting it is enough to
// test it.
struct Arguments {
    std::string command;
    std::vector<std::string> words;
    std::map<std::string, std::vector<std::string>> options;
    std::map<std::string, bool> flags;

    // Gives the first value of an option and refuses the command line when there is none. With
    // --dpi 96 --dpi 120 the result is 96. The name is passed without its dashes.
    std::wstring Need(const char* name) const {
        auto it = options.find(name);
        if (it == options.end() || it->second.empty()) throw BadArguments{std::string("--") + name + " is missing"};
        return Utf8ToWide(it->second.front());
    }
    // Gives every value of an option, for the repeatable --note; a missing option yields an empty
    // list here, not an exception.
    std::vector<std::string> All(const char* name) const {
        auto it = options.find(name);
        return it == options.end() ? std::vector<std::string>() : it->second;
    }
    // Looks at options that carry a value only. The switches bin, dump and boxes live in flags and
    // are not found here.
    bool Has(const char* name) const { return options.count(name) != 0; }
};

// Sorts the words after the command into plain words, switches and options with values. It checks
// names and the presence of values only; what a value must look like is left to the command that
// reads it, and an option that the command does not use is accepted silently.
Arguments Parse(int argc, char** argv) {
    static const char* const kValued[] = {"folder", "key", "user",    "unit",   "literature", "dpi",
                                          "mark-pos", "type", "created", "modified", "position", "size",
                                          "locate", "snap", "wait-notices", "clipboard", "pos", "width", "max-height", "zoom",
                                          "page", "x", "y", "w", "h"};
    if (argc < 2) throw BadArguments{"no command"};
    Arguments a;
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string w = argv[i];
        if (w.rfind("--", 0) != 0) {
            a.words.push_back(w);
            continue;
        }
        const std::string name = w.substr(2);
        if (name == "bin" || name == "dump" || name == "boxes") {
            a.flags[name] = true;
            continue;
        }
        // A new option that takes a value has to be listed in kValued, otherwise it is refused as
        // unknown below.
        bool valued = false;
        for (const char* known : kValued) valued = valued || name == known;
        if (name == "note") {
            // --note FILE...: every following word that is no option.
            auto& files = a.options[name];
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) files.push_back(argv[++i]);
            // Reached when --note is the last word or is followed directly by another option.
            // Files of a repeated --note are appended to the same list, so the second one passes
            // this test on the files of the first.
            if (files.empty()) throw BadArguments{"--note needs a file"};
            continue;
        }
        if (!valued) throw BadArguments{"unknown option " + w};
        if (i + 1 >= argc) throw BadArguments{w + " needs a value"};
        // The next word is taken as it stands, even when it begins with two dashes, so "--key --a"
        // stores "--a" as the key.
        a.options[name].push_back(argv[++i]);
    }
    return a;
}

std::wstring ReadText(const std::string& path) {
    // Binary mode keeps carriage returns as they are in the file, so the commands work on its
    // exact line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BadArguments{"cannot read " + path};
    return Utf8ToWide(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The input of the commands that work on a single HTML file: exactly one plain word is accepted,
// and it is the path.
std::wstring OneFile(const Arguments& a) {
    if (a.words.size() != 1) throw BadArguments{a.command + " needs one file"};
    return ReadText(a.words.front());
}

// Writes the text by its length and adds no line end, so a transformed document comes out as it
// was returned. The flush makes it available to a reading process at once.
void Print(const std::wstring& text) {
    const std::string bytes = WideToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), vemo::console::ResultOutput());
    std::fflush(vemo::console::ResultOutput());
}

// Prints one result line as UTF-8. The text is handed over as a C string, so it ends at the first
// null character, and fields taken from notes should go through Field first to keep the line
// whole.
void Line(const std::wstring& text) { vemo::console::ResultLine(WideToUtf8(text).c_str()); }

// A text on one field of a line: tabs and line breaks as spaces.
std::wstring Field(std::wstring text) {
    // Replaced one for one, so "a", tab, "b" becomes "a b" and a reader that splits the line at
    // tabs still finds one field.
    for (wchar_t& c : text)
        if (c == L'\t' || c == L'\n' || c == L'\r') c = L' ';
    return text;
}

// The resolution for converting note positions: the screen's own when --dpi is absent, otherwise a
// plain decimal number from 1 to 4800.
int Dpi(const Arguments& a) {
    if (!a.Has("dpi")) return ScreenDpi();
    const std::wstring text = a.Need("dpi");
    int dpi = 0;
    for (wchar_t c : text) {
        // The test against 100000 comes before the multiplication, so the number never grows past
        // 1000009 and cannot overflow however many digits are given. The range itself is checked
        // after the loop, which also refuses an empty value, as that leaves 0.
        if (c < L'0' || c > L'9' || dpi > 100000) throw BadArguments{"--dpi needs a number from 1 to 4800"};
        dpi = dpi * 10 + (c - L'0');
    }
    if (dpi < 1 || dpi > 4800) throw BadArguments{"--dpi needs a number from 1 to 4800"};
    return dpi;
}

// The data middle layer of this process, connected to the running data server.
class DataClient {
public:
    // Connects or throws, so a command that holds a DataClient can go straight to its requests.
    DataClient() {
        vemo::console::ResultOutput();
        ISwitchboard::Initialize(-1);
        if (const int rc = ISwitchboard::Instance().TestConnect(); rc != 0) {
            // The destructor does not run for an object whose constructor throws, so the
            // initialisation is undone by hand here.
            ISwitchboard::Uninitialize();
            throw RequestFailed{"the data server cannot be reached", rc};
        }
    }
    // Runs on every way out of a command, including a thrown RequestFailed. Declare the client
    // before whatever uses the switchboard, so that it is destroyed after them.
    ~DataClient() { ISwitchboard::Uninitialize(); }
    ISwitchboard& sb() { return ISwitchboard::Instance(); }
};

// A new note id (32 upper-case hexadecimal digits): notes are stored under the id their writer
// gives them.
std::wstring NewNoteId() {
    GUID g{};
    CoCreateGuid(&g);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&g);
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring id;
    // The bytes are written in memory order, the high half of each first: 0x3F gives "3F". As the
    // first GUID members are little-endian, a Data1 of 0x12345678 begins the id with "78563412",
    // unlike the usual GUID notation.
    for (size_t i = 0; i < sizeof(g); ++i) {
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 15];
    }
    return id;
}

// Turns a nonzero result code into RequestFailed. The text names the thing asked for, since main
// completes it with "failed" and the code.
void Check(int rc, const std::string& what) {
    if (rc != 0) throw RequestFailed{what, rc};
}

// Prints one tab-separated line per note: page, rectangle as left,top,right,bottom, position id,
// type, "deleted" or "-", modification time and title.
int Entries(const Arguments& a) {
    const std::wstring user = a.Need("user"), unit = a.Need("unit"), literature = a.Need("literature");
    // Read before the client exists, so a bad --dpi is reported as a bad argument even when no
    // data server is running.
    const int dpi = Dpi(a);
    DataClient client;
    ISwitchboard& sb = client.sb();
    NoteEntries entries;
    Check(LoadLiteratureNotes(sb, unit, literature, user, entries, dpi), "the literature's notes");
    if (a.flags.count("bin")) {
        // The literature's notes in the unit's note bin ("no result" when the bin is empty).
        RecordList<SNoteInfo> bin, mine;
        // The bin is asked for by unit and user, not by literature, which is why the loop below
        // picks out this literature's notes and skips empty pointers.
        const int rc = sb.GetMultiRecycleNoteInfo(bin, unit, user, -1);
        if (rc != 0 && rc != 0x20001F7F) Check(rc, "the note bin");
        for (const auto& note : bin)
            if (note && note->sLiterGuid == literature) mine.push_back(note);
        ConvertNoteRecords(mine, entries, dpi);
    }
    for (const auto& [page, set] : entries.pages)
        for (const NoteStruct& e : set) {
            wchar_t rect[64];
            std::swprintf(rect, 64, L"%ld,%ld,%ld,%ld", static_cast<long>(e.rcNote.left), static_cast<long>(e.rcNote.top),
                          static_cast<long>(e.rcNote.right), static_cast<long>(e.rcNote.bottom));
            Line(std::to_wstring(page) + L"\t" + rect + L"\t" + Field(e.sPosID) + L"\t" + std::to_wstring(e.nType) +
                 L"\t" + (e.bRecycled ? L"deleted" : L"-") + L"\t" + FormatTimeText(e.tmModified) + L"\t" +
                 Field(e.sTitle));
        }
    return 0;
}

// Stores a literature's marks and notes from XML files: the mark positions go into the reading
// record, then each --note file becomes one new note whose id is printed.
int OldForm(const Arguments& a) {
    const std::wstring user = a.Need("user"), unit = a.Need("unit"), literature = a.Need("literature");
    // All files are read before the connection is made, so an unreadable one ends the command
    // before anything on the server has changed.
    const std::wstring marks = ReadText(WideToUtf8(a.Need("mark-pos")));
    std::vector<std::wstring> notes;
    for (const std::string& file : a.All("note")) notes.push_back(ReadText(file));
    if (notes.empty()) throw BadArguments{"--note is missing"};
    DataClient client;
    ISwitchboard& sb = client.sb();
    std::shared_ptr<SLiteratureRelate> reading;
    // The existing record is fetched and changed, not built anew, so its other fields go back with
    // the values they came with.
    Check(sb.GetLiteratureAppendix(reading, unit, user, literature, -1), "the reading record");
    reading->sMarkPos = marks;
    reading->nMask = 0x20;
    Check(sb.UpdateLiteratureAppendix(reading, unit, user, L"", 0), "mark_pos");
    int n = 0;
    for (const std::wstring& comments : notes) {
        auto note = std::make_shared<SNoteInfo>();
        note->sNoteGuid = NewNoteId();
        note->sVunGuid = unit;
        note->sLiterGuid = literature;
        note->sUserId = user;
        // The counter is raised before use, so the titles are numbered from 1 in the order the
        // files were given.
        note->sTitle = L"笔记" + std::to_wstring(++n);
        note->sComments = comments;
        note->nTypeId = 1;
        // The note is anchored on the first item it names.
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        // Without loadable XML or a Comment element sPosID keeps its initial value, and the note
        // is still added.
        if (doc->loadXML(comments) == VARIANT_TRUE)
            if (IXMLDOMNodeListPtr list = doc->getElementsByTagName(L"Comment"); list && list->length() > 0)
                note->sPosID = list->item(0)->getAttribute(L"id");
        // A failure ends the command at this note. The ids already printed belong to notes that
        // were added before it, and they stay stored.
        Check(sb.AddNote(note, {}, unit, user, 0), "note");
        Line(note->sNoteGuid);
    }
    return 0;
}

// ---- The literature-note window ---------------------------------------------------------

constexpr UINT kNoticeSeen = WM_APP + 100;
// Tells the timer of --wait-notices from any other timer of the host window.
constexpr UINT_PTR kWaitTimer = 77;

// The host window of the command that is running. It is shared with the script end handler and
// NoticeWatch, which have no other way to reach it; one process runs one command, so it is set
// once.
HWND g_top = nullptr;
// Set when the host window is closed or the waiting time is over. It is never cleared, so later
// Serve calls that test it return at once.
bool g_ended = false;

// Runs the message loop until done() holds or WM_QUIT arrives. done() is tested only between
// messages, so code that makes it true outside a message handler also has to post a message, or
// the loop stays asleep in GetMessageW.
void Serve(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Serves the windows while a VEMO_UI_SCRIPT replays (until it ends or the window goes); false
// without a script.
bool ServeUiScript() {
    if (!std::getenv("VEMO_UI_SCRIPT")) return false;
    bool scriptEnded = false;
    vemo::platform::window::SetUiScriptEndHandler([&](bool) {
        scriptEnded = true;
        // WM_NULL does nothing in itself; it wakes GetMessageW so that Serve tests scriptEnded
        // again.
        PostMessageW(g_top, WM_NULL, 0, 0);
    });
    Serve([&] { return scriptEnded || g_ended || !IsWindow(g_top); });
    return true;
}

// Handles what is already queued without waiting for more. The limit of 10000 messages ends the
// loop even when a window keeps posting new ones to itself.
void Pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One line per item of the list page in page order: "item", position id, user, title, body
// text, and "highlighted" for the located one.
void DumpItems(HWND window) {
    // The page view is the first child of the window passed in, so callers pass the note window
    // and not the host. With no window, child or loaded body nothing is printed.
    HWND child = window ? GetWindow(window, GW_CHILD) : nullptr;
    vemo::platform::html::PageView* view = child ? vemo::platform::html::PageView::Of(child) : nullptr;
    if (!view || !view->Body()) return;
    for (const auto& kid : view->Body()->Children()) {
        // The class has to be exactly "divitem"; text nodes and other elements directly under the
        // body are passed over.
        if (kid->IsText() || kid->Attr(L"class") != L"divitem") continue;
        std::wstring user, title, body;
        for (auto* n : kid->All()) {
            // The same element ids recur in every item, so they are looked up among this item's
            // descendants and not in the whole page. The first match with text wins.
            if (n->Id() == L"euser" && user.empty()) user = n->InnerText();
            if (n->Id() == L"etitle" && title.empty()) title = n->InnerText();
            if (n->Id() == L"content" && body.empty()) body = n->InnerText();
        }
        std::wstring line = L"item\t" + Field(kid->Id()) + L"\t" + Field(user) + L"\t" + Field(title) + L"\t" + Field(body);
        // The highlight is recognised by a background colour in the item's style; an item without
        // one gets no sixth field.
        if (!kid->StyleProp(L"background-color").empty()) line += L"\thighlighted";
        Line(line);
    }
}

// Where the title and body editors of each item are now (window client coordinates).
void DumpBoxes(HWND window) {
    HWND child = window ? GetWindow(window, GW_CHILD) : nullptr;
    vemo::platform::html::PageView* view = child ? vemo::platform::html::PageView::Of(child) : nullptr;
    if (!view || !view->Body()) return;
    for (const auto& kid : view->Body()->Children()) {
        if (kid->IsText() || kid->Attr(L"class") != L"divitem") continue;
        for (auto* n : kid->All()) {
            if (n->Id() != L"etitle" && n->Id() != L"content") continue;
            RECT b = view->BoxOf(n);
            // BoxOf gives page coordinates, and taking off the scroll position makes them window
            // coordinates: a top of 500 with the page scrolled by 120 becomes 380. Parts scrolled
            // out above come out negative.
            OffsetRect(&b, 0, -view->ScrollY());
            wchar_t rect[64];
            std::swprintf(rect, 64, L"%ld,%ld,%ld,%ld", static_cast<long>(b.left), static_cast<long>(b.top),
                          static_cast<long>(b.right), static_cast<long>(b.bottom));
            Line(L"box\t" + Field(kid->Id()) + L"\t" + n->Id() + L"\t" + rect);
        }
    }
}

// Replaces the clipboard content with the text. If the clipboard cannot be opened or the memory is
// not available, the command goes on without it.
void PutOnClipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    // SetClipboardData requires movable memory, and the extra character holds the terminating null
    // that CF_UNICODETEXT needs.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (block) {
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        // Once this succeeds the system owns the block, so it must not be freed or written here
        // any more.
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

// Window procedure of the host for the list command: it keeps the note window at full size and
// prints what reaches it as "notify" lines and notice blocks.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_SIZE:
            // The first WM_SIZE can arrive while the host is being created, before it has a child.
            if (HWND child = GetWindow(hwnd, GW_CHILD)) MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
            return 0;
        case WM_CONTEXTMENU:
            // The coordinates are signed: they can be negative on a screen left of or above the
            // primary one, and a menu opened from the keyboard gives -1 and -1. Without the cast
            // to short, -1 would print as 65535.
            Line(L"notify\tcontextmenu\t" + std::to_wstring(static_cast<short>(LOWORD(lp))) + L"\t" +
                 std::to_wstring(static_cast<short>(HIWORD(lp))));
            return 0;
        case WM_TIMER:
            if (wp == kWaitTimer) {
                // A Windows timer repeats until it is killed; one tick is enough to end the
                // waiting.
                KillTimer(hwnd, wp);
                g_ended = true;
            }
            return 0;
        case kNoticeSeen:
            // Posted by the tool's own observer: every observer has handled the notice.
            Line(L"notice\t" + std::to_wstring(wp));
            // The child of the host is the note window, whose own child is the page view that
            // DumpItems reads. The closing "end" line lets a reader know that the block is
            // complete even when the list is empty.
            DumpItems(GetWindow(hwnd, GW_CHILD));
            Line(L"end");
            return 0;
        case WM_CLOSE:
            g_ended = true;
            DestroyWindow(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Receives the show requests of the note window. Both parameters carry pointers to text; lParam is
// printed before wParam, and the message is answered with 0.
LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTE_SHOW_TITLE || msg == WM_NOTE_SHOW_CONTENT) {
        Line(std::wstring(L"notify\t") + (msg == WM_NOTE_SHOW_TITLE ? L"show-title\t" : L"show-content\t") +
             Field(reinterpret_cast<const wchar_t*>(lp)) + L"\t" + Field(reinterpret_cast<const wchar_t*>(wp)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Tells the host window of every note notice once the window has handled it.
class NoticeWatch final : public IZyDataNotice {
public:
    void OnAddNoteNotice(std::shared_ptr<SNoteInfo>, Texts, Text, Text) override { Seen(10175); }
    void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo>) override { Seen(10176); }
    void OnDeleteNoteNotice(Text, Text, Text, int) override { Seen(10180); }
    void OnDeleteRecycleNoteNotice(Text, Text, Text) override { Seen(10190); }

private:
    // Posts and does not print directly, so the block is written later from the message loop,
    // after the notice has gone round. The notice number travels in wParam.
    void Seen(int notice) {
        if (g_top) PostMessageW(g_top, kNoticeSeen, static_cast<WPARAM>(notice), 0);
    }
};

// Reads an option as an unsigned decimal number within low and high, both included. Signs and
// spaces are refused, so a negative low has no effect.
int Number(const Arguments& a, const char* name, int low, int high) {
    const std::wstring text = a.Need(name);
    long long n = 0;
    // Nine digits at most keep the value below 1000000000, which fits an int, so the cast at the
    // end loses nothing.
    if (text.empty() || text.size() > 9) throw BadArguments{std::string("--") + name + " needs a number"};
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') throw BadArguments{std::string("--") + name + " needs a number"};
        n = n * 10 + (c - L'0');
    }
    if (n < low || n > high)
        throw BadArguments{std::string("--") + name + " needs a number from " + std::to_string(low) + " to " +
                           std::to_string(high)};
    return static_cast<int>(n);
}

// Shows the notes of one literature in a host window, replays a script if there is one, then
// prints or pictures the result as asked. With none of the script, dump, picture and waiting
// options it stays open until it is closed.
int ListWindow(const Arguments& a) {
    const std::wstring user = a.Need("user"), unit = a.Need("unit"), literature = a.Need("literature");
    int width = 360, height = 480;
    if (a.Has("size")) {
        const std::string size = WideToUtf8(a.Need("size"));
        const size_t x = size.find('x');
        char* end = nullptr;
        width = x == std::string::npos ? 0 : static_cast<int>(std::strtol(size.c_str(), &end, 10));
        // The width must end exactly at the 'x'. For "360x480" the x is at index 3 and strtol
        // stops there. Without an 'x' no number is parsed and end stays null, so wOk has to be
        // tested before end is read.
        const bool wOk = end == size.c_str() + x;
        height = x == std::string::npos ? 0 : static_cast<int>(std::strtol(size.c_str() + x + 1, &end, 10));
        if (!wOk || *end || width < 50 || height < 50 || width > 4000 || height > 4000)
            throw BadArguments{"--size needs WIDTHxHEIGHT from 50x50 to 4000x4000"};
    }
    // -1 means that the option is absent. A value of 0 still follows the notices and prints
    // "ready", then ends with the first timer tick.
    const int waitMs = a.Has("wait-notices") ? Number(a, "wait-notices", 0, 3600000) : -1;
    const bool dump = a.flags.count("dump") != 0 || a.flags.count("boxes") != 0;
    const std::wstring snap = a.Has("snap") ? a.Need("snap") : L"";
    const std::wstring locate = a.Has("locate") ? a.Need("locate") : L"";
    DataClient client;
    // The current user of this process, as the window reads it.
    SetSyncroName(user);
    ZySysUser::Instance().SetUser(user);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = L"LiteratureNoteHost";
    RegisterClassExW(&wc);
    WNDCLASSEXW nc{};
    nc.cbSize = sizeof nc;
    nc.lpfnWndProc = NotifyProc;
    nc.lpszClassName = L"LiteratureNoteNotify";
    RegisterClassExW(&nc);
    // A popup without a frame has a client area of exactly the requested size, so pictures and box
    // coordinates match --size.
    g_top = CreateWindowExW(0, wc.lpszClassName, L"文献笔记", WS_POPUP | WS_CLIPCHILDREN, 40, 40, width, height, nullptr,
                            nullptr, nullptr, nullptr);
    HWND notify = CreateWindowExW(0, nc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The notices are followed (and their blocks printed) with --wait-notices only.
    NoticeWatch watch;
    // Attached here and detached on both ways out below, because the observer is a local object
    // and must not be called after this function has ended.
    if (waitMs >= 0) ISwitchboard::Instance().AttachDataNotice(&watch);
    int status = 0;
    {
        // The inner block ends the life of notes while the host, the notify window and the data
        // connection still exist.
        std::shared_ptr<ILiteratureNote> notes = ILiteratureNote::NewObject();
        HWND window = notes->CreateLiteratureNote(g_top);
        if (!window) {
            ISwitchboard::Instance().DetachDataNotice(&watch);
            throw RequestFailed{"the literature-note window", -1};
        }
        notes->SetNotifyWindow(notify);
        notes->SetNotifyCallback([](std::wstring id, int kind, int isNote, int extra) {
            Line(L"notify\tselect\t" + Field(id) + L"\t" + std::to_wstring(kind) + L"\t" + std::to_wstring(isNote) +
                 L"\t" + std::to_wstring(extra));
            return 0;
        });
        if (a.Has("clipboard")) PutOnClipboard(g_top, a.Need("clipboard"));
        notes->InsertNotes(unit, literature);
        if (!locate.empty()) notes->LocateNote(locate.c_str());
        ShowWindow(g_top, SW_SHOW);
        UpdateWindow(g_top);
        // Printed after the notes are inserted and the observer is attached, so a test that waits
        // for this line can start changing notes.
        if (waitMs >= 0) Line(L"ready");
        const bool scripted = ServeUiScript();
        if (waitMs >= 0 && IsWindow(g_top)) {
            // The time starts only after a script has finished, so a slow script does not shorten
            // the waiting for notices.
            SetTimer(g_top, kWaitTimer, static_cast<UINT>(waitMs), nullptr);
            Serve([&] { return g_ended || !IsWindow(g_top); });
        } else if (!scripted && !dump && snap.empty()) {
            Serve([&] { return g_ended || !IsWindow(g_top); });
        }
        Pump();
        // Paints now and does not leave it to a later WM_PAINT, so the picture shows the state
        // after the last message.
        if (IsWindow(g_top)) RedrawWindow(g_top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (a.flags.count("dump") && IsWindow(window)) DumpItems(window);
        if (a.flags.count("boxes") && IsWindow(window)) DumpBoxes(window);
        // A picture that cannot be written gives exit code 3 and does not stop the cleanup.
        if (!snap.empty() && IsWindow(g_top) && !vemo::platform::gdi::SaveWindowSurfacePng(g_top, snap)) status = 3;
        ISwitchboard::Instance().DetachDataNotice(&watch);
        if (IsWindow(window)) DestroyWindow(window);
    }
    if (IsWindow(g_top)) DestroyWindow(g_top);
    // Destroyed last, as notes was given this window to send to.
    DestroyWindow(notify);
    return status;
}

// ---- One note item window -----------------------------------------------------------------

CNoteItem* g_item = nullptr;

// Window procedure of the host for the item command: every message from the item becomes one
// "message" line, in the order of arrival, so a test can compare the sequence.
LRESULT CALLBACK ItemHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const NoteMessageIds& ids = NoteMessages();
    auto text = [](WPARAM p) { return Field(reinterpret_cast<const wchar_t*>(p)); };
    switch (msg) {
        case WM_NOTEITEM_LOADED:
            Line(L"message\tWM_NOTEITEM_LOADED");
            return 0;
        case WM_NOTEITEM_RESIZED:
            // wParam carries the item itself, and the height is read from it while the message is
            // handled.
            Line(L"message\tWM_NOTEITEM_RESIZED\t" +
                 std::to_wstring(reinterpret_cast<CNoteItem*>(wp)->GetContentHeight()));
            return 0;
        case WM_NOTEITEM_SELECTED:
            Line(L"message\tWM_NOTEITEM_SELECTED");
            return 0;
        case WM_NOTEITEM_JUMP:
            Line(L"message\tWM_NOTEITEM_JUMP");
            return 0;
        case WM_NOTE_SAVE_TITLE:
            Line(L"message\tWM_NOTE_SAVE_TITLE\t" + Field(reinterpret_cast<const wchar_t*>(lp)) + L"\t" + text(wp));
            return 0;
        case WM_NOTE_SAVE_CONTENT:
            Line(L"message\tWM_NOTE_SAVE_CONTENT\t" + Field(reinterpret_cast<const wchar_t*>(lp)) + L"\t" + text(wp));
            return 0;
        case WM_CONTEXTMENU:
            Line(L"message\tWM_CONTEXTMENU\t" + std::to_wstring(static_cast<short>(LOWORD(lp))) + L"\t" +
                 std::to_wstring(static_cast<short>(HIWORD(lp))));
            return 0;
        case WM_CLOSE:
            g_ended = true;
            DestroyWindow(hwnd);
            return 0;
        default:
            for (size_t i = 0; i < 8; ++i) {
                // Reads the eight ids one after another, starting at noteOmit, so the members of
                // NoteMessageIds must stay in the order of kNoteMessageNames or the wrong names
                // are printed.
                const UINT id = (&ids.noteOmit)[i];
                // An id of 0 is skipped because 0 is WM_NULL, which ServeUiScript posts to this
                // window when a script ends.
                if (id && msg == id) {
                    Line(std::wstring(L"message\t") + kNoteMessageNames[i]);
                    return 1;
                }
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Shows one note, found by its position id, in a host cut to the height it needs, then prints or
// pictures it like ListWindow.
int ItemWindow(const Arguments& a) {
    const std::wstring user = a.Need("user"), unit = a.Need("unit"), literature = a.Need("literature");
    const std::wstring pos = a.Need("pos");
    const int width = a.Has("width") ? Number(a, "width", 50, 4000) : 240;
    const int maxHeight = a.Has("max-height") ? Number(a, "max-height", 20, 4000) : 160;
    const int zoom = a.Has("zoom") ? Number(a, "zoom", 10, 1000) : 100;
    const bool dump = a.flags.count("dump") != 0;
    const std::wstring snap = a.Has("snap") ? a.Need("snap") : L"";
    DataClient client;
    SetSyncroName(user);
    ZySysUser::Instance().SetUser(user);
    std::shared_ptr<SNoteInfo> info;
    Check(client.sb().GetNoteInfo(info, unit, user, pos, 1, -1), "the note");
    // The position id is looked up by unit and user only, so a note of another literature can come
    // back; it is reported as if there were no result.
    if (!info || info->sLiterGuid != literature) throw RequestFailed{"the note of the literature", 0x20001F7F};

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ItemHostProc;
    wc.lpszClassName = L"NoteItemHost";
    RegisterClassExW(&wc);
    g_top = CreateWindowExW(0, wc.lpszClassName, L"笔记", WS_POPUP | WS_CLIPCHILDREN, 40, 40, width, maxHeight, nullptr,
                            nullptr, nullptr, nullptr);
    g_item = new CNoteItem;
    SNoteInfoToNoteStruct(info, g_item->note);
    // The strings are captured by copy because the item keeps the callback and calls it on its
    // own. On failure the root is emptied, so no partly filled path is used.
    g_item->folderCallback = [unit, user](std::wstring& root) {
        if (ISwitchboard::Instance().GetSyncRootPath(root, unit, user) != 0) root.clear();
    };
    HWND window = g_item->Create(g_top, RECT{0, 0, width, maxHeight});
    if (!window) {
        throw RequestFailed{"the note item window", -1};
    }
    // Applied before the height is read, so that the choice between full and clipped layout is
    // made at the final zoom.
    if (zoom != 100) g_item->SetZoom(zoom);
    // Laid out as the pane does: the natural height, or the body cut with the marker.
    const int natural = g_item->GetContentHeight();
    int shown = natural;
    if (natural > maxHeight) {
        vemo::platform::html::PageView* view = g_item->View();
        const RECT body = view->BoxOf(view->ById(L"content"));
        g_item->clipped = 1;
        // The title part above the body keeps its height and the body gets the rest: with a
        // maximum of 160 and a body starting at 30, the body has 130. clipped is set before the
        // call in both branches.
        g_item->AdjustContent(maxHeight - body.top);
        shown = maxHeight;
    } else {
        g_item->clipped = 0;
        g_item->AdjustContent(natural);
    }
    // ItemHostProc does not handle WM_SIZE, so the item window has to be resized separately. The
    // lower limit of 20 is the same as for --max-height.
    MoveWindow(g_top, 40, 40, width, std::max(shown, 20), FALSE);
    MoveWindow(window, 0, 0, width, std::max(shown, 20), FALSE);
    ShowWindow(g_top, SW_SHOW);
    UpdateWindow(g_top);
    if (!ServeUiScript() && !dump && snap.empty()) {
        Serve([&] { return g_ended || !IsWindow(g_top); });
    }
    Pump();
    int status = 0;
    if (IsWindow(g_top)) RedrawWindow(g_top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (dump && IsWindow(window)) {
        vemo::platform::html::PageView* view = g_item->View();
        auto textOf = [&](const wchar_t* id) {
            // A missing element prints as an empty field, so the dump keeps the same lines in
            // every case.
            auto* n = view ? view->ById(id) : nullptr;
            return n ? Field(n->InnerText()) : std::wstring();
        };
        auto* omit = view ? view->ById(L"omit") : nullptr;
        Line(L"title\t" + textOf(L"etitle"));
        Line(L"body\t" + textOf(L"content"));
        Line(L"clipped\t" + std::to_wstring(g_item->clipped));
        Line(L"height\t" + std::to_wstring(g_item->GetContentHeight()));
        // "shown" needs both the element and a display style other than "none"; a page without the
        // element counts as hidden.
        Line(std::wstring(L"omit\t") + (omit && omit->StyleProp(L"display") != L"none" ? L"shown" : L"hidden"));
    }
    if (!snap.empty() && IsWindow(g_top) && !vemo::platform::gdi::SaveWindowSurfacePng(g_top, snap)) status = 3;
    if (IsWindow(g_top)) DestroyWindow(g_top);  // the item window frees itself
    return status;
}

// Chooses the command by its name. The window and server commands return their own exit code; the
// others print their result and end with 0.
int Run(const Arguments& a) {
    if (a.command == "text") {
        Print(NoteHtmlToText(OneFile(a)));
    } else if (a.command == "normalise") {
        Print(NormaliseParagraphs(OneFile(a)));
    } else if (a.command == "for-display") {
        std::wstring html = OneFile(a);
        const std::wstring folder = a.Need("folder"), key = a.Need("key");
        ImagePathsForDisplay(html, folder, key);
        Print(html);
    } else if (a.command == "for-storage") {
        std::wstring html = OneFile(a);
        ImagePathsForStorage(html, a.Need("key"));
        Print(html);
    } else if (a.command == "entries") {
        return Entries(a);
    } else if (a.command == "item") {
        return ItemWindow(a);
    } else if (a.command == "list") {
        return ListWindow(a);
    } else if (a.command == "old-form") {
        return OldForm(a);
    } else if (a.command == "note-xml") {
        std::wstring xml;
        BuildNoteXml(xml, a.Need("type"), a.Need("created"), a.Need("modified"), a.Need("literature"),
                     a.Need("position"));
        Print(xml);
    } else if (a.command == "snapshot") {
        if (a.words.size() != 2) throw BadArguments{"snapshot needs a document and a picture file"};
        // Unlike Number this accepts a minus sign, since wcstol parses it. An empty value or
        // trailing characters, as in "12a", are refused.
        const auto number = [&](const char* name) {
            const std::wstring v = a.Need(name);
            wchar_t* end = nullptr;
            const long n = std::wcstol(v.c_str(), &end, 10);
            if (v.empty() || !end || *end || n < INT32_MIN || n > INT32_MAX) throw BadArguments{std::string("--") + name + " needs a number"};
            return static_cast<int>(n);
        };
        const int result = RenderPageAreaToBmp(Utf8ToWide(a.words[0]), Utf8ToWide(a.words[1]), number("page"), number("x"),
                                               number("y"), number("w"), number("h"));
        // The result code is printed, not turned into the exit code, so a caller has to read this
        // line to learn how the rendering went.
        Line(L"result " + std::to_wstring(result));
    } else if (a.command == "guid") {
        Line(NewGuidText());
    } else if (a.command == "time") {
        if (a.words.size() != 1) throw BadArguments{"time needs one text"};
        COleDateTime t;
        ParseTimeText(Utf8ToWide(a.words.front()), t);
        // Text that is no time is an answer and not an error: "invalid" is printed and the exit
        // code stays 0.
        Line(t.GetStatus() == COleDateTime::valid ? FormatTimeText(t) : L"invalid");
    } else {
        throw BadArguments{"unknown command " + a.command};
    }
    return 0;
}

}  // namespace

// Both failures arrive here as exceptions, after unwinding has closed the data connection. The
// reason goes to standard error, which keeps it out of the results.
int main(int argc, char** argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const BadArguments& e) {
        std::fprintf(stderr, "host-marginalia-notes: %s\n", e.reason.c_str());
        return 2;
    } catch (const RequestFailed& e) {
        std::fprintf(stderr, "host-marginalia-notes: %s failed (0x%08X)\n", e.what.c_str(), static_cast<unsigned>(e.code));
        return 1;
    }
}
