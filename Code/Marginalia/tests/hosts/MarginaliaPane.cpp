// host-marginalia-pane: the page-note pane of one record beside the document reader, set up as the
// reading view sets it up, over the running data server (docs/test-hosts.md).
//   host-marginalia-pane --user NAME --unit GUID --literature GUID [--page N]... [--scroll DY] [--zoom PCT]
//                   [--select POSID] [--pick OBJID] [--remove POSID [--erase 0|1]] [--restore POSID]
//                   [--select-text PAGE:L,T,R,B[;PAGE:L,T,R,B]...] [--add-note TYPE [--label TEXT]...]
//                   [--mark-area PAGE X Y W H] [--mark-knowledge] [--snap FILE.png] [--dump] [--wait-notices MS]
// One top-level window of 1100 x 800: the reader (left, 840 wide) showing the record's full
// text with the objects of its notes, and the pane (right, 260 wide). The reader's page,
// layout, scroll and pick events go to the pane. The steps run in the order of the options
// above (--add-note after --mark-area), each followed by the work it causes; a VEMO_UI_SCRIPT
// then replays (held until then), --wait-notices serves the data server's notices that long
// (after a line "ready"). --dump writes, UTF-8:
//   item POSID PAGE shown|hidden L,T,R,B clipped|full   each note window (in use, then spare)
//   element POSID ID L,T,R,B                             after each shown one: the boxes of its
//                                                        page's "headem", "etitle" and "content"
//                                                        (coordinates of the note window)
//   made N                                               note windows made
//   band PAGE L,T,R,B                                    each page band (the shown part of a page)
//   marked ID RRGGBB                                     each reader object whose colour the
//                                                        pane changed, as the reader reads it now
//   notify POSID EVENT VALUE                             each callback, in order
// and, as they happen (before the dump):
//   object ACTION RESULT                                 each object report of the reader the
//                                                        pane answered (OnReaderObjectChanged)
//   add-note RESULT POSID                                the add of --add-note (POSID "-" when
//                                                        nothing was added)
// --select-text makes the reader's note pieces of a selection over those boxes (page points)
// and reports them as the reader reports a selection made for a note. --mark-area draws a
// comment rectangle with the reader's rectangle tool and its pen, dragged over that area
// (pixels of the page at 100 %) as a user drags. --add-note then adds the note
// (AddNoteFromSelection) with the labels given, from what these left pending or, without
// them, from the reader's text selection, which the reader makes into its note pieces (one on
// each page it covers). --mark-knowledge has the reader mark its text selection as knowledge
// points (one on each page), before --add-note. Both run on the reader's selection once a
// VEMO_UI_SCRIPT has ended (its drags select).
// Exit 0; 1 on bad arguments; 2 when the data server cannot be reached or the record has no
// readable full text; 3 when the snapshot cannot be written.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "Code/Marginalia/NotePane.h"
#include "Code/Marginalia/tests/hosts/PaneSide.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Reader/Document.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;
namespace com = vemo::platform::com;

constexpr int kWidth = 1100, kHeight = 800, kPaneWidth = 260;
constexpr UINT_PTR kWaitTimer = 7;

struct Options {
    std::map<std::string, std::string> values;
    std::vector<int> pages;
    std::vector<std::string> labels;
    bool dump = false;
    bool markKnowledge = false;
    std::string Get(const char* name) const {
        auto it = values.find(name);
        return it == values.end() ? "" : it->second;
    }
    bool Has(const char* name) const { return values.count(name) != 0; }
};

void Line(const std::string& text) { std::fprintf(vemo::console::ResultOutput(), "%s\n", text.c_str()); }

int Usage(const std::string& why) {
    std::fprintf(stderr, "host-marginalia-pane: %s\n", why.c_str());
    return 1;
}

bool Number(const std::string& text, int lo, int hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// The reader's events, forwarded to the pane as the reading view forwards them.
class ReaderEvents : public IDispatch {
public:
    IMarginalia* pane = nullptr;
    PaneReader* reader = nullptr;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID_IDocReaderEvents)) {
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        if (!pane) return S_OK;
        const UINT n = p ? p->cArgs : 0;
        LONG v = 0;
        if (id == kReaderEventPageChanged && n == 1 && com::ArgInt(p->rgvarg[0], &v)) {
            pane->SetCurrentPage(static_cast<int>(v));
        } else if (id == kReaderEventScrolled) {
            int page = 0;
            if (reader->CurrentPage(&page)) pane->SetCurrentPage(page);
        } else if (id == kReaderEventDisplayChanged) {
            pane->SyncWithReader();
        } else if (id == kReaderEventAnnotationChosen && n == 1) {
            pane->OnReaderObjectSelected(com::ArgObject(p->rgvarg[0]));
        } else if (id == kReaderEventAnnotation && n == 2 && com::ArgInt(p->rgvarg[1], &v)) {
            const long result = pane->OnReaderObjectChanged(static_cast<short>(v), com::ArgObject(p->rgvarg[0]));
            std::fprintf(vemo::console::ResultOutput(), "object %ld %ld\n", static_cast<long>(v), result);
        }
        return S_OK;
    }
};

// Reports an object as the reader's event 5 reports one it made.
void ReportMade(ReaderEvents& events, IDispatch* object) {
    VARIANT args[2] = {com::LentObjectVariant(object), com::IntVariant(0)};
    DISPPARAMS p{args, nullptr, 2, 0};
    events.Invoke(kReaderEventAnnotation, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
}

std::wstring XmlText(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'&': out += L"&amp;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\r': out += L"&#13;"; break;
            case L'\n': out += L"&#10;"; break;
            default: out += c;
        }
    }
    return out;
}

struct TextBox {
    int page = 0;
    double l = 0, t = 0, r = 0, b = 0;
};

// "PAGE:L,T,R,B[;PAGE:L,T,R,B]..."; false when a part is no such box.
bool ParseBoxes(const std::string& text, std::vector<TextBox>* out) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string part = text.substr(start, end - start);
        TextBox box;
        char tail = 0;
        if (std::sscanf(part.c_str(), "%d:%lf,%lf,%lf,%lf%c", &box.page, &box.l, &box.t, &box.r, &box.b, &tail) != 5 ||
            box.page < 1 || box.r <= box.l || box.b <= box.t)
            return false;
        out->push_back(box);
        start = end + 1;
    }
    return !out->empty();
}

void Pump() {
    MSG msg;
    for (int i = 0; i < 100000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool g_waitOver = false;

LRESULT CALLBACK TopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kWaitTimer) {
        KillTimer(hwnd, kWaitTimer);
        g_waitOver = true;
        return 0;
    }
    if (msg == NoteMessages().jumpToSourceLiteral) {
        delete[] reinterpret_cast<wchar_t*>(wp);  // the pane's copy of the position id
        return 0;
    }
    if (msg == WM_CLOSE) {
        g_waitOver = true;
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Serve(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The reader object of an id in the reader's collection (a reference the caller owns).
IDispatch* ReaderObject(PaneReader& reader, const std::wstring& id) {
    IDispatch* list = reader.Objects();
    int count = 0;
    IDispatch* found = nullptr;
    if (list && reader.Count(list, &count))
        for (int i = 0; i < count && !found; ++i) {
            IDispatch* o = reader.Item(list, i);
            std::wstring oid;
            if (o && reader.ObjectId(o, &oid) && note_pane::SameNoCase(oid, id)) found = o;
            else if (o) o->Release();
        }
    if (list) list->Release();
    return found;
}

std::string Box(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void Dump(CNotePane& pane, const std::vector<std::string>& notices) {
    std::vector<CNoteItem*> all = pane.ItemsInUse();
    all.insert(all.end(), pane.SpareItems().begin(), pane.SpareItems().end());
    for (CNoteItem* item : all) {
        HWND w = item->Window();
        RECT r{};
        if (w) {
            GetWindowRect(w, &r);
            POINT a{r.left, r.top}, z{r.right, r.bottom};
            ScreenToClient(pane.Window(), &a);
            ScreenToClient(pane.Window(), &z);
            r = RECT{a.x, a.y, z.x, z.y};
        }
        Line("item " + WideToUtf8(item->note.sPosID) + " " + std::to_string(item->page) + " " +
             (w && IsWindowVisible(w) ? "shown" : "hidden") + " " + Box(r) + " " + (item->clipped ? "clipped" : "full"));
        vemo::platform::html::PageView* view = w && IsWindowVisible(w) ? item->View() : nullptr;
        for (const wchar_t* id : {L"headem", L"etitle", L"content"})
            if (vemo::platform::html::PageNode* n = view ? view->ById(id) : nullptr)
                Line("element " + WideToUtf8(item->note.sPosID) + " " + WideToUtf8(id) + " " + Box(view->BoxOf(n)));
    }
    Line("made " + std::to_string(pane.ItemsCreated()));
    for (const auto& [page, band] : pane.PageBands()) Line("band " + std::to_string(page) + " " + Box(band));
    for (const auto& [id, colour] : pane.ColoursSet()) {
        IDispatch* object = ReaderObject(pane.Reader(), id);
        unsigned now = 0;
        if (object && pane.Reader().ObjectColor(object, &now)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%06X", now);
            Line("marked " + WideToUtf8(id) + " " + hex);
        }
        if (object) object->Release();
    }
    for (const std::string& n : notices) Line(n);
}

int Run(const Options& o) {
    vemo::console::ResultOutput();
    const std::wstring user = Utf8ToWide(o.Get("user")), unit = Utf8ToWide(o.Get("unit")),
                       literature = Utf8ToWide(o.Get("literature"));
    ISwitchboard::Initialize(-1);
    struct Ending {
        ~Ending() { ISwitchboard::Uninitialize(); }
    } ending;
    ISwitchboard& sb = ISwitchboard::Instance();
    if (sb.TestConnect() != 0) {
        std::fprintf(stderr, "host-marginalia-pane: the data server cannot be reached\n");
        return 2;
    }
    SetSyncroName(user);
    ZySysUser::Instance().SetUser(user);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"MarginaliaPaneHost";
    RegisterClassExW(&wc);
    std::vector<std::string> notices;  // (the pane's callback fills it until the pane goes)
    // (the script may end before the steps below are done: the end is kept until it is served)
    bool scriptEnded = false;
    HWND top = nullptr;
    vemo::platform::window::SetUiScriptEndHandler([&](bool) {
        scriptEnded = true;
        if (top) PostMessageW(top, WM_NULL, 0, 0);
    });
    PaneSide side;
    std::string why;
    if (!side.Open(unit, literature, user, kWidth, kHeight, kPaneWidth, wc.lpszClassName, &why)) {
        std::fprintf(stderr, "host-marginalia-pane: %s\n", why.c_str());
        return 2;
    }
    top = side.top;
    // The script replays once the steps below have run (its drags meet the page they turned to).
    const bool scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    if (scripted) vemo::platform::window::HoldUiScript();
    IDispatch* reader = side.reader.Get();
    int zoom = 100;
    if (o.Has("zoom")) Number(o.Get("zoom"), 0, 10000, &zoom);
    if (zoom > 0)
        side.reader.CallReader(kReaderSetZoom, DISPATCH_METHOD,
                               {com::IntVariant(0), com::FloatVariant(static_cast<float>(zoom / 100.0))});
    CNotePane* notePane = side.pane.get();
    IMarginalia* pane = notePane;
    HWND paneWindow = notePane->Window();
    pane->SetNotifyCallback([&](const std::wstring& id, ENoteNotify event, unsigned value, int) {
        notices.push_back("notify " + WideToUtf8(id) + " " + std::to_string(event) + " " + std::to_string(value));
        return 0;
    });
    ReaderEvents events;
    events.pane = pane;
    events.reader = &side.reader;
    DWORD cookie = 0;
    AtlAdvise(reader, &events, DIID_IDocReaderEvents, &cookie);
    pane->SetZoom(zoom);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    pane->SyncWithReader();
    Pump();

    for (int page : o.pages) {
        side.reader.CallReader(kReaderGoToPage, DISPATCH_METHOD, {com::IntVariant(page), com::IntVariant(0)});
        Pump();
    }
    int dy = 0;
    if (o.Has("scroll") && Number(o.Get("scroll"), -100000, 100000, &dy)) {
        int y = 0;
        side.reader.ScrollPos(&y);
        side.reader.CallReader(kReaderScrollPos, DISPATCH_PROPERTYPUT, {com::IntVariant(1), com::IntVariant(y + dy)});
        Pump();
    }
    if (o.Has("select")) {
        pane->SelectNote(Utf8ToWide(o.Get("select")).c_str(), 1);
        Pump();
    }
    if (o.Has("pick")) {
        IDispatch* object = ReaderObject(notePane->Reader(), Utf8ToWide(o.Get("pick")));
        if (object) {
            // As the reader's event 12 reports a picked object.
            VARIANT arg = com::LentObjectVariant(object);
            DISPPARAMS p{&arg, nullptr, 1, 0};
            events.Invoke(kReaderEventAnnotationChosen, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
            object->Release();
        }
        Pump();
    }
    if (o.Has("remove")) {
        int erase = 0;
        if (o.Has("erase")) Number(o.Get("erase"), 0, 1, &erase);
        pane->DeleteNote(Utf8ToWide(o.Get("remove")), erase, 1);
        Pump();
    }
    if (o.Has("restore")) {
        // The note comes back from the note bin, and the pane is told as the reading view tells it.
        const std::wstring posId = Utf8ToWide(o.Get("restore"));
        std::shared_ptr<SNoteInfo> note;
        if (sb.GetNoteInfo(note, unit, user, posId, 1, -1) == 0 && note && note->nIsRecycled)
            sb.RestoreRecycleNoteInfo(note->sNoteGuid, unit, user);
        pane->RestoreNote(posId);
        Pump();
    }
    if (o.Has("select-text")) {
        std::vector<TextBox> boxes;
        ParseBoxes(o.Get("select-text"), &boxes);
        std::shared_ptr<SLiteratureInfo> record;
        std::unique_ptr<vemo::platform::reader::PdfDocument> doc;
        if (sb.GetLiteratureInfo(record, unit, user, literature, -1, -1) == 0 && record)
            doc = vemo::platform::reader::PdfDocument::Open(record->sPath);
        pane->BeginNoteSelection(1);
        const std::wstring time = FormatTimeText(COleDateTime::GetCurrentTime());
        for (const TextBox& box : boxes) {
            const std::wstring text = doc ? doc->TextInRect(box.page, {box.l, box.t, box.r, box.b}) : L"";
            GUID g{};
            CoCreateGuid(&g);
            OLECHAR id[40] = {};
            StringFromGUID2(g, id, 40);
            const auto n = [](double v) { return std::to_wstring(static_cast<long long>(v * 100)); };
            wchar_t rects[128];
            std::swprintf(rects, 128, L"%g,%g,%g,%g", box.l, box.t, box.r, box.b);
            // A piece of a selection made for a note: a commented mark of the selected text.
            const std::wstring xml = L"<Item id=\"" + std::wstring(id) + L"\" Type=\"Highlight\" Color=\"0000FFFF\" "
                                     L"IsComment=\"1\" Page=\"" + std::to_wstring(box.page) + L"\" Time=\"" + time +
                                     L"\" Rects=\"" + rects + L"\" Text=\"" + XmlText(text) + L"\"><RC l=\"" + n(box.l) +
                                     L"\" t=\"" + n(box.t) + L"\" r=\"" + n(box.r) + L"\" b=\"" + n(box.b) + L"\"/></Item>";
            if (IDispatch* object = side.reader.ObjectFromXml(xml)) {
                ReportMade(events, object);
                object->Release();
            }
        }
        side.reader.Redraw();
        Pump();
    }
    // The note of --add-note, from the pending selection; without one, from the reader's text
    // selection, which the reader turns into its note pieces as the reading view has it do.
    const auto addNote = [&] {
        if (notePane->PendingPieces().empty()) {
            pane->BeginNoteSelection(1);
            VARIANT made;
            VariantInit(&made);
            side.reader.CallReader(kReaderMarkSelection, DISPATCH_METHOD,
                                   {com::IntVariant(kReaderMarkNotePieces), com::IntVariant(-1)}, &made);
            VariantClear(&made);
            Pump();
        }
        // The anchor the pane will choose: the piece on the greatest page, the first in id order there.
        const auto& pieces = notePane->PendingPieces();
        std::wstring anchor;
        int page = 0;
        for (const auto& [id, piece] : pieces)
            if (anchor.empty() || piece.page > page) anchor = id, page = piece.page;
        std::vector<std::wstring> labels;
        for (const std::string& label : o.labels) labels.push_back(Utf8ToWide(label));
        IDispatch* object = anchor.empty() ? nullptr : notePane->FindReaderObject(anchor);
        const int result = pane->AddNoteFromSelection(object, Utf8ToWide(o.Get("add-note")), o.labels.empty() ? nullptr : &labels);
        Line("add-note " + std::to_string(result) + " " + (result ? WideToUtf8(anchor) : std::string("-")));
        Pump();
    };
    if (o.Has("mark-area")) {
        int page = 0, x = 0, y = 0, w = 0, h = 0;
        char tail = 0;
        LONG l = 0, t = 0, r = 0, b = 0;
        HWND host = FindWindowExW(top, nullptr, L"AtlAxWin140", nullptr);
        HWND view = host ? GetWindow(host, GW_CHILD) : nullptr;
        if (std::sscanf(o.Get("mark-area").c_str(), "%d %d %d %d %d%c", &page, &x, &y, &w, &h, &tail) == 5 && view &&
            side.reader.CallReader(kReaderPageRect, DISPATCH_METHOD,
                                   {com::IntVariant(page), com::OutIntVariant(&l), com::OutIntVariant(&t),
                                    com::OutIntVariant(&r), com::OutIntVariant(&b)})) {
            side.reader.CallReader(kReaderTool, DISPATCH_PROPERTYPUT, {com::IntVariant(9)});
            side.reader.CallReader(kReaderPen, DISPATCH_PROPERTYPUT, {com::IntVariant(1)});
            const auto at = [&](int px, int py) { return MAKELPARAM(l + px, t + py); };
            SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
            SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, at(x + w / 2, y + h / 2));
            SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, at(x + w, y + h));
            SendMessageW(view, WM_LBUTTONUP, 0, at(x + w, y + h));
            side.reader.CallReader(kReaderPen, DISPATCH_PROPERTYPUT, {com::IntVariant(0)});
            side.reader.CallReader(kReaderTool, DISPATCH_PROPERTYPUT, {com::IntVariant(0)});
        } else {
            std::fprintf(stderr, "host-marginalia-pane: --mark-area names no area of a page\n");
        }
        Pump();
    }
    // --mark-knowledge: the reader marks its text selection as knowledge points, each reported
    // as made (and made a note by the pane at once).
    const auto markKnowledge = [&] {
        VARIANT made;
        VariantInit(&made);
        side.reader.CallReader(kReaderMarkSelection, DISPATCH_METHOD,
                               {com::IntVariant(kReaderMarkKnowledgePoint), com::IntVariant(-1)}, &made);
        VariantClear(&made);
        Pump();
    };
    const auto readerSteps = [&] {
        if (o.markKnowledge) markKnowledge();
        if (o.Has("add-note")) addNote();
    };
    // A selection left to the script: its notes are made once the script has made it.
    const bool afterScript = scripted && !o.Has("select-text") && !o.Has("mark-area");
    if (!afterScript) readerSteps();
    if (scripted) {
        vemo::platform::window::ReleaseUiScript();
        Serve([&] { return scriptEnded || !IsWindow(top); });
        if (afterScript && IsWindow(top)) readerSteps();
    }
    int wait = 0;
    if (o.Has("wait-notices") && Number(o.Get("wait-notices"), 0, 3600000, &wait) && IsWindow(top)) {
        Line("ready");
        SetTimer(top, kWaitTimer, static_cast<UINT>(wait), nullptr);
        Serve([&] { return g_waitOver || !IsWindow(top); });
    } else if (!std::getenv("VEMO_UI_SCRIPT") && !o.dump && !o.Has("snap")) {
        Serve([&] { return g_waitOver || !IsWindow(top); });
    }
    Pump();
    int status = 0;
    if (IsWindow(top)) {
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        if (o.dump && notePane) Dump(*notePane, notices);
        if (o.Has("snap") && !vemo::platform::gdi::SaveWindowSurfacePng(top, Utf8ToWide(o.Get("snap")))) status = 3;
    }
    if (cookie) AtlUnadvise(reader, DIID_IDocReaderEvents, cookie);
    pane->SetActive(0);
    if (IsWindow(paneWindow)) DestroyWindow(paneWindow);
    return status;
}

}  // namespace

const char kUsage[] =
    "usage: host-marginalia-pane --user NAME --unit GUID --literature GUID [--page N]... [--scroll DY] [--zoom PCT]\n"
    "                       [--select POSID] [--pick OBJID] [--remove POSID [--erase 0|1]] [--restore POSID]\n"
    "                       [--select-text PAGE:L,T,R,B[;PAGE:L,T,R,B]...] [--add-note TYPE [--label TEXT]...]\n"
    "                       [--mark-area PAGE X Y W H] [--mark-knowledge] [--snap FILE.png] [--dump]\n"
    "                       [--wait-notices MS]\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    static const char* const kValued[] = {"user", "unit", "literature", "page", "scroll", "zoom", "select", "pick",
                                          "remove", "erase", "restore", "snap", "wait-notices", "select-text",
                                          "add-note", "label", "mark-area"};
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dump" || a == "--mark-knowledge") {
            (a == "--dump" ? o.dump : o.markKnowledge) = true;
            continue;
        }
        bool known = false;
        for (const char* name : kValued)
            if (a == std::string("--") + name) {
                if (i + 1 >= argc) return Usage(a + " needs a value");
                known = true;
                if (a == "--label") {
                    o.labels.push_back(argv[i + 1]);
                } else if (a == "--page") {
                    int page = 0;
                    if (!Number(argv[i + 1], 1, 100000, &page)) return Usage("--page needs a page number");
                    o.pages.push_back(page);
                } else {
                    o.values[name] = argv[i + 1];
                }
                ++i;
            }
        if (!known) return Usage("unknown argument " + a);
    }
    for (const char* need : {"user", "unit", "literature"})
        if (!o.Has(need)) return Usage(std::string("--") + need + " is missing");
    int zoom = 0;
    if (o.Has("zoom") && !Number(o.Get("zoom"), 0, 10000, &zoom)) return Usage("--zoom needs a percentage");
    std::vector<TextBox> boxes;
    if (o.Has("select-text") && !ParseBoxes(o.Get("select-text"), &boxes))
        return Usage("--select-text needs PAGE:L,T,R,B boxes separated by ;");
    return Run(o);
}
