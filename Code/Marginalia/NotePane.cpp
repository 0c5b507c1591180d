// The page-note pane: its interface, window and messages, the loading of notes, selection,
// the note windows' reports and the data notices (Code/Marginalia/NotePane.h). The layout and
// painting are in NotePaneLayout.cpp, the marks and note queries in NotePaneMarks.cpp.

#include "Code/Marginalia/NotePane.h"

#include <algorithm>
#include <cwchar>
#include <mutex>

#include "Code/Marginalia/NotePaneLayout.h"
#include "Common/Settings/SettingsStore.h"
#include "Code/Marginalia/NoteHtml.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

const wchar_t kPaneClass[] = L"NotePaneWin";

// These numbers lie at WM_APP (0x8000) and above, the range Windows leaves to applications. The
// two "edited" messages carry the position id in wp and the text in lp, whereas the save and show
// messages carry the text in wp and the id in lp.
inline constexpr UINT WM_NOTE_TITLE_EDITED = 0x8000 + 4;
inline constexpr UINT WM_NOTE_CONTENT_EDITED = 0x8000 + 5;
inline constexpr UINT WM_NOTE_NO_OP = 0x8000 + 6;
inline constexpr UINT WM_NOTE_SHOW_TITLE = 0x8000 + 9;
inline constexpr UINT WM_NOTE_SHOW_CONTENT = 0x8000 + 10;
inline constexpr UINT WM_NOTE_SELECT = 0x8000 + 13;

// The presence bits of a note record.
constexpr int kTitleBit = 0x10, kContentBit = 0x20, kTextBit = 0x40, kModifyTimeBit = 0x400;

// Building a std::wstring from a null pointer is undefined, so a message without text gives an
// empty string here.
std::wstring TextOf(const wchar_t* p) { return p ? std::wstring(p) : std::wstring(); }

}  // namespace

// Counts the objects the reader makes, not the notes: a package with three Item elements of which
// the reader accepts two adds 2. Notes without a package, or with one that does not parse, are
// passed over and the rest still run.
int ShowNoteObjects(PaneReader& reader, const std::vector<std::shared_ptr<SNoteInfo>>& notes) {
    int made = 0;
    for (const auto& note : notes) {
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        if (!note || note->sComments.empty() || doc->loadXML(note->sComments) != VARIANT_TRUE) continue;
        IXMLDOMNodeListPtr items = doc->getElementsByTagName(L"Item");
        for (long i = 0; items && i < items->length(); ++i) {
            CComPtr<IDispatch> object;
            // Attach takes the returned reference over without adding one, so it is let go at the
            // end of each round and only the count survives.
            object.Attach(reader.ObjectFromXml(items->item(i)->xml()));
            if (object) ++made;
        }
    }
    return made;
}

IMarginalia::~IMarginalia() = default;
HWND IMarginalia::CreateMarginalia(HWND) { return nullptr; }

std::shared_ptr<IMarginalia> IMarginalia::NewObject() { return std::make_shared<CNotePane>(); }

// The notices are attached with a bare pointer to the pane, before it has a window; the destructor
// has to detach the same pointer.
CNotePane::CNotePane() { ISwitchboard::Instance().AttachDataNotice(this); }

// The window goes first, while the members are still alive: DestroyWindow sends WM_DESTROY and
// WM_NCDESTROY straight back into this object, and OnDestroy works on its lists.
CNotePane::~CNotePane() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    ISwitchboard::Instance().DetachDataNotice(this);
    // Each id still awaited stands for one hold on the script replay that OnAddNoteNotice would
    // have ended. Without one release per id the replay would stay held after the pane is gone.
    for (size_t i = 0; i < m_awaitedAdds.size(); ++i) vemo::platform::window::ReleaseUiScript();
    m_awaitedAdds.clear();
    m_objects.clear();
    m_spMarked.Release();
    m_spLast.Release();
}

std::wstring CNotePane::User() const { return ZySysUser::Instance().GetUser(); }

// ---- Window ---------------------------------------------------------------------------------

HWND CNotePane::CreateMarginalia(HWND parent) {
    m_highlight = GetHighlightNoteSet(1);
    static std::once_flag once;
    // The class is registered by whichever pane is created first; later panes reuse it.
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = WindowProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kPaneClass;
        RegisterClassExW(&wc);
    });
    // Set before the window is made, because messages already arrive during CreateWindowExW and
    // OwnItem compares against this thread.
    m_thread = GetCurrentThreadId();
    CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, nullptr, this);
    // WM_NCCREATE stores the handle and WM_NCDESTROY takes it back, so a window that dies during
    // its own creation leaves null here.
    return m_hWnd;
}

LRESULT CALLBACK CNotePane::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The pointer is null for messages that come before WM_NCCREATE and after WM_NCDESTROY; those
    // get the default processing.
    auto* self = reinterpret_cast<CNotePane*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<CNotePane*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // The handle is needed this early: Handle uses m_hWnd instead of a parameter, and WM_SIZE
        // can come before CreateWindowExW returns.
        self->m_hWnd = hwnd;
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return self->Handle(msg, wp, lp);
}

// Turns a message parameter into an item only if it is one of the pane's own. The address is
// compared with both lists and not read before it is found there, so the address of an item that
// has left them gives null. InSendMessage is true for messages sent by another thread or process,
// where the address need not mean anything.
CNoteItem* CNotePane::OwnItem(WPARAM wp) const {
    if (InSendMessage() || GetCurrentThreadId() != m_thread) return nullptr;
    auto* item = reinterpret_cast<CNoteItem*>(wp);
    if (!item) return nullptr;
    const bool ours = std::find(m_inUse.begin(), m_inUse.end(), item) != m_inUse.end() ||
                      std::find(m_spare.begin(), m_spare.end(), item) != m_spare.end();
    return ours ? item : nullptr;
}

LRESULT CNotePane::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    const NoteMessageIds& ids = NoteMessages();
    // Copies the text out of the message at once, so the handlers work on strings of their own.
    const auto text = [](WPARAM p) { return TextOf(reinterpret_cast<const wchar_t*>(p)); };
    switch (msg) {
        case WM_DESTROY:
            OnDestroy();
            return DefWindowProcW(m_hWnd, msg, wp, lp);
        case WM_NOTEITEM_JUMP:
            if (CNoteItem* item = OwnItem(wp)) OnItemJump(item);
            return 0;
        case WM_NOTEITEM_SELECTED:
            if (CNoteItem* item = OwnItem(wp)) OnItemSelected(item);
            return 1;
        case WM_NOTEITEM_RESIZED:
            // The handler's answer goes back to the sender: 0 when the new size was ignored, 1
            // when it was taken up.
            if (CNoteItem* item = OwnItem(wp)) return OnItemResized(item);
            return 0;
        case WM_NOTEITEM_LOADED:
            if (CNoteItem* item = OwnItem(wp)) OnItemLoaded(item);
            return 1;
        case WM_NOTE_TITLE_EDITED:
            // wp and lp are addresses, so a message sent from another thread or process is
            // answered but not acted on. The same test stands before each of the text messages
            // below.
            if (!InSendMessage()) UpdateEntryText(text(wp), text(lp), true);
            return 1;
        case WM_NOTE_CONTENT_EDITED:
            if (!InSendMessage()) OnItemContentEdited(text(wp), text(lp));
            return 1;
        case WM_NOTE_NO_OP:
            return 1;
        case WM_NOTE_SAVE_TITLE:
            if (!InSendMessage()) OnItemSaved(reinterpret_cast<const wchar_t*>(wp), reinterpret_cast<const wchar_t*>(lp), true);
            return 1;
        case WM_NOTE_SAVE_CONTENT:
            if (!InSendMessage()) OnItemSaved(reinterpret_cast<const wchar_t*>(wp), reinterpret_cast<const wchar_t*>(lp), false);
            return 1;
        case WM_NOTE_SHOW_TITLE:
            if (!InSendMessage()) OnShowTitle(text(wp), text(lp));
            return 1;
        case WM_NOTE_SHOW_CONTENT:
            if (!InSendMessage()) OnShowContent(text(wp), text(lp));
            return 1;
        case WM_NOTE_SELECT:
            if (!InSendMessage()) SelectNote(reinterpret_cast<const wchar_t*>(wp), 1);
            return 1;
        case WM_SIZE:
            LayoutNotes();
            return 0;
        case WM_ERASEBKGND:
            // Says that the background is done. WM_PAINT copies a complete picture over the client
            // area, and erasing first would only make it flicker.
            return 1;
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            PAINTSTRUCT ps{};
            // WM_PRINTCLIENT brings its own device context in wp and must not go through
            // BeginPaint and EndPaint, hence the same test again at the end.
            HDC dc = msg == WM_PAINT ? BeginPaint(m_hWnd, &ps) : reinterpret_cast<HDC>(wp);
            RECT rc{};
            GetClientRect(m_hWnd, &rc);
            HDC mem = CreateCompatibleDC(dc);
            // The bitmap is made for dc and not for mem, since a new memory context holds a
            // monochrome bitmap and would pass that on. A collapsed pane of 0 x 300 still gets a
            // bitmap of 1 x 300.
            HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<int>(1, rc.right), std::max<int>(1, rc.bottom));
            HGDIOBJ old = SelectObject(mem, bmp);
            DoPaint(mem);
            BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while it is selected into a context, so the old one goes
            // back first.
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
            if (msg == WM_PAINT) EndPaint(m_hWnd, &ps);
            return 0;
        }
        default:
            break;
    }
    // The registered numbers are known only at run time and cannot be case labels, so they are
    // compared after the switch.
    if (msg == ids.noteOmit) {
        OnNoteOmit(wp, lp);
        return 1;
    }
    if (msg == ids.noteSelect) {
        if (HWND parent = GetParent(m_hWnd)) SendMessageW(parent, ids.noteSelect, 0, 0);
        return 1;
    }
    if (msg == ids.literatureInTempReading) {
        // wp is the address of an int owned by the caller, which must be on the pane's thread;
        // otherwise the int keeps its value although the answer is still 1.
        if (wp && !InSendMessage() && GetCurrentThreadId() == m_thread) *reinterpret_cast<int*>(wp) = m_tempReading;
        return 1;
    }
    if (msg == ids.deleteNote) {
        if (CNoteItem* item = OwnItem(wp)) RemoveNote(item->note.sPosID, 0, 1);
        return 0;
    }
    return DefWindowProcW(m_hWnd, msg, wp, lp);
}

void CNotePane::OnDestroy() {
    // The lists are copied and emptied before any item window is destroyed. DestroyWindow sends
    // messages while it runs, and with empty lists OwnItem no longer accepts an item that is being
    // taken down.
    std::vector<CNoteItem*> all = m_inUse;
    all.insert(all.end(), m_spare.begin(), m_spare.end());
    m_inUse.clear();
    m_spare.clear();
    m_pending.clear();
    m_byId.clear();
    for (CNoteItem* item : all)
        if (item->Window()) DestroyWindow(item->Window());
    m_selected = nullptr;
    m_selectedPos.clear();
    m_objects.clear();
    m_entries.deleted.clear();
}

// ---- Interface --------------------------------------------------------------------------------

HRESULT CNotePane::AttachReader(IDispatch*& reader) {
    m_reader.Attach(reader);
    return S_OK;
}

// Fills the entries but lays nothing out; the notes appear with the next LayoutNotes, for example
// through SyncWithReader. m_literature is also what OnAddNoteNotice compares new notes with.
void CNotePane::LoadNotes(const std::wstring& unitKey, const std::wstring& literatureKey) {
    m_unit = unitKey;
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SLiteratureInfo> literature;
    if (sb.GetLiteratureInfo(literature, unitKey, User(), literatureKey, -1, -1) != 0 || !literature) return;
    m_literature = literature;
    LoadLiteratureNotes(sb, unitKey, literatureKey, User(), m_entries, ScreenDpi());
}

void CNotePane::SetCurrentPage(int page) {
    if (!m_active || !m_reader) return;
    // In mode 1 the reader's range of shown pages counts and `page` is ignored; in mode 4 the
    // given page is the whole range. Any other mode leaves the pane as it is.
    const int mode = m_reader.PageMode();
    if (mode == 1) {
        int first = 0, last = 0;
        if (!m_reader.ShownPages(&first, &last)) return;
        m_firstPage = first;
        m_lastPage = last;
    } else if (mode == 4) {
        m_firstPage = m_lastPage = page;
    } else {
        return;
    }
    int y = 0;
    // When the reader gives no position, the previous offset stays in force.
    if (m_reader.ScrollPos(&y)) m_vOffset = y;
    LayoutNotes();
}

void CNotePane::SyncWithReader() {
    // Has to come before SetCurrentPage, which does nothing on an inactive pane.
    m_active = 1;
    int page = 0;
    if (!m_reader || !m_reader.CurrentPage(&page)) return;
    SetCurrentPage(page);
}

void CNotePane::Reserved(int) {}

// Starts a new selection: the three lists of pieces are emptied together so that nothing from an
// earlier one is mixed in.
int CNotePane::BeginNoteSelection(int value) {
    m_pendingSelection = 1;
    m_storeContent = value;
    m_pieces.clear();
    m_pieceTexts.clear();
    m_pieceItems.clear();
    return value;
}

void CNotePane::SelectReaderObject(IDispatch* object) { OnReaderObjectSelected(object); }

// Finds out which note is meant before removing it. When the last reader object is a note object
// and `posId` is empty or equal to its id (ignoring case), the note whose package contains that id
// is taken. With an empty `posId`, last object "A7" and a note "P3" whose package holds "A7", "P3"
// is removed. A different `posId` is used as given.
void CNotePane::DeleteNote(const std::wstring& posId, int erase, int deleteStored) {
    std::wstring id = posId;
    CComPtr<IDispatch> last;
    if (m_spLast) last.Attach(PaneReader::AsObject(m_spLast));
    if (last) {
        std::wstring objectId;
        if (IsNoteObject(last) && m_reader.ObjectId(last, &objectId)) {
            const bool other = !id.empty() && !note_pane::SameNoCase(id, objectId);
            if (!other) {
                // Stays the answer when no note's package contains the object's id.
                id = objectId;
                // The note whose package holds the object.
                RecordList<SNoteInfo> notes;
                if (ISwitchboard::Instance().GetNoteInfoByLiterGuid(notes, m_unit, User(), L"", -1) == 0)
                    for (const auto& n : notes)
                        if (n && n->sComments.find(objectId) != std::wstring::npos) {
                            id = n->sPosID;
                            break;
                        }
            }
        }
        // This extra reference is dropped before the removal, so that the function does not keep
        // the object alive meanwhile.
        last.Release();
    }
    RemoveNote(id, erase, deleteStored);
}

void CNotePane::SetNotifyCallback(NoteNotifyCallback callback) { m_notify = std::move(callback); }

// Selects from the outside: unlike OnItemSelected it does not call the notify callback. A null or
// empty id, or one the reader has no object for, leaves the present selection untouched.
void CNotePane::SelectNote(const wchar_t* posIdText, int bringIntoView) {
    const std::wstring posId = TextOf(posIdText);
    if (posId.empty() || !m_reader) return;
    IDispatch* object = FindReaderObject(posId);
    if (!object) return;
    SetLastObject(object);
    if (bringIntoView) m_reader.ScrollTo(object);
    if (IsNoteObject(object)) MarkObject(object);
    m_reader.Select(object);
    if (m_selected && m_selected->note.sPosID != posId) Unselect(m_selected);
    auto it = m_byId.find(posId);
    // A note without an item on the pane leaves m_selected null, while m_selectedPos still names
    // it.
    m_selected = it == m_byId.end() ? nullptr : it->second;
    m_selectedPos = posId;
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CNotePane::SetZoom(int percent) {
    if (percent == m_zoom) return;
    // The percentage is kept as given; OnItemLoaded passes it through UsableZoom before an item
    // gets it.
    m_zoom = percent;
    ApplyZoom();
}

// `*out` is read as well as written: it must be null or a reference the caller owns. If it already
// is the last object nothing changes; with A given and B last, A is released and B comes back with
// a reference of its own.
void CNotePane::GetSelectedObject(IDispatch** out) {
    if (!out) return;
    if (*out == m_spLast) return;
    // The caller's reference in *out is let go for one to the last object.
    CComPtr<IDispatch> given;
    given.Attach(*out);
    *out = nullptr;
    given.Release();
    m_spLast.CopyTo(out);
}

int CNotePane::RestoreNote(const std::wstring& posId) { return RestoreNoteEntry(posId); }

int CNotePane::SetActive(int active) {
    m_active = active;
    return active;
}

// The present value serves as the default, so a missing setting keeps the highlight in use instead
// of going back to the 1 of CreateMarginalia.
void CNotePane::ReloadSettings() { m_highlight = GetHighlightNoteSet(m_highlight); }

// The assignment adds a reference, so a borrowed pointer such as FindReaderObject's can be passed;
// null clears the last object.
void CNotePane::SetLastObject(IDispatch* object) { m_spLast = object; }

// Returns a borrowed pointer: the reference belongs to m_objects, and callers must not release it.
// The first search walks the reader's objects, later ones hit the cache. A miss is not cached, so
// an object the reader gets afterwards is still found.
IDispatch* CNotePane::FindReaderObject(const std::wstring& posId) {
    if (auto it = m_objects.find(posId); it != m_objects.end()) return it->second;
    if (!m_reader) return nullptr;
    CComPtr<IDispatch> list;
    list.Attach(m_reader.Objects());
    if (!list) return nullptr;
    int count = 0;
    CComPtr<IDispatch> found;
    if (m_reader.Count(list, &count))
        for (int i = 0; i < count && !found; ++i) {
            CComPtr<IDispatch> object;
            {
                CComPtr<IDispatch> item;
                item.Attach(m_reader.Item(list, i));
                if (item) object.Attach(PaneReader::AsObject(item));
            }
            if (!object) continue;
            std::wstring id;
            // Ids are compared without regard to case here, while the cache is keyed by the
            // spelling asked for. Detach hands the reference to `found`, which also ends the loop.
            if (m_reader.ObjectId(object, &id) && note_pane::SameNoCase(id, posId)) found.Attach(object.Detach());
        }
    list.Release();
    if (!found) return nullptr;
    CComPtr<IDispatch>& cached = m_objects[posId];  // the cache keeps the reference
    cached.Attach(found.Detach());
    return cached;
}

void CNotePane::GetNoteRootPath(std::wstring& out) {
    std::wstring path;
    // `out` is left alone on failure; ConvertImagePaths then goes on with an empty root.
    if (ISwitchboard::Instance().GetSyncRootPath(path, m_unit, User()) == 0) out = path;
}

// One more than the highest location among the notes and the recycle bin, so a number held by a
// binned note is not given out again. Locations "2" and "7" with "9" in the bin give "10"; no
// notes at all give "1". An empty result means a query failed.
std::wstring CNotePane::NextLocationNumber() {
    ISwitchboard& sb = ISwitchboard::Instance();
    RecordList<SNoteInfo> notes, bin;
    if (sb.GetNoteInfoByLiterGuid(notes, m_unit, User(), L"", -1) != 0) return L"";
    if (sb.GetMultiRecycleNoteInfo(bin, m_unit, User(), -1) != 0) return L"";
    long highest = 0;
    for (const auto* list : {&notes, &bin})
        for (const auto& n : *list)
            if (n) highest = std::max(highest, std::wcstol(n->sLocation.c_str(), nullptr, 10));
    return std::to_wstring(highest + 1);
}

// ---- The note windows' reports ----------------------------------------------------------------

void CNotePane::Unselect(CNoteItem* item) {
    if (!item || !item->Window() || !IsWindowVisible(item->Window())) return;
    if (vemo::platform::html::PageView* view = item->View()) view->Focus(nullptr);
}

void CNotePane::OnItemSelected(CNoteItem* item) {
    const std::wstring posId = item->note.sPosID;
    // The host is told even when the item is already selected; only the work below is skipped
    // then.
    if (!posId.empty() && m_notify) m_notify(posId, eNoteNotifySelected, 1, 0);
    if (item == m_selected) return;
    Unselect(m_selected);
    m_selected = item;
    m_selectedPos = posId;
    IDispatch* object = FindReaderObject(posId);
    // Also runs with null, so that the last object does not stay that of the note selected before.
    SetLastObject(object);
    if (!object) return;
    MarkObject(object);
    m_reader.Select(object);
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CNotePane::OnItemJump(CNoteItem* item) {
    const std::wstring posId = item->note.sPosID;
    IDispatch* object = FindReaderObject(posId);
    SetLastObject(object);
    if (object && IsNoteObject(object)) MarkObject(object);
    if (m_notify) m_notify(posId, eNoteNotifyJump, 0, 0);
    HWND parent = GetParent(m_hWnd);
    if (!parent) return;
    // The receiver owns the copy (delete[]).
    auto* copy = new wchar_t[posId.size() + 1];
    std::copy(posId.c_str(), posId.c_str() + posId.size() + 1, copy);
    // Nobody receives the copy when posting fails, so it is freed here.
    if (!PostMessageW(parent, NoteMessages().jumpToSourceLiteral, reinterpret_cast<WPARAM>(copy), item->note.nType))
        delete[] copy;
}

LRESULT CNotePane::OnItemResized(CNoteItem* item) {
    // A layout resizes the item windows itself; answering their reports with another layout would
    // start it over from within.
    if (item != m_selected || m_reloading || m_inLayout) return 0;
    if (std::find(m_inUse.begin(), m_inUse.end(), item) != m_inUse.end()) LayoutNotes();
    return 1;
}

void CNotePane::OnItemLoaded(CNoteItem* item) {
    // Comes before the tests because every loaded item needs the zoom, spare ones included.
    item->SetZoom(note_pane::UsableZoom(m_zoom));
    if (m_reloading || std::find(m_inUse.begin(), m_inUse.end(), item) == m_inUse.end()) return;
    auto it = std::find(m_pending.begin(), m_pending.end(), item);
    if (it == m_pending.end()) return;
    m_pending.erase(it);
    // The layout waits for the last outstanding page: with three items pending, the first two
    // reports only shorten the list and the third lays out once.
    if (m_pending.empty() && !m_inLayout) LayoutNotes();
}

// Changes the entry in memory only; OnItemSaved does the storing. The record is fetched for its
// location, which is the key of the page: "12" leads to page 12.
void CNotePane::UpdateEntryText(const std::wstring& posId, const std::wstring& text, bool isTitle) {
    std::shared_ptr<SNoteInfo> note;
    if (posId.empty() || ISwitchboard::Instance().GetNoteInfo(note, m_unit, User(), posId, 1, -1) != 0 || !note) return;
    auto page = m_entries.pages.find(static_cast<int>(std::wcstol(note->sLocation.c_str(), nullptr, 10)));
    if (page == m_entries.pages.end()) return;
    for (const NoteStruct& entry : page->second)
        if (entry.sPosID == posId) {
            // Titles and bodies are not part of an entry's order.
            auto& e = const_cast<NoteStruct&>(entry);
            (isTitle ? e.sTitle : e.sContent) = text;
            return;
        }
}

void CNotePane::OnItemContentEdited(const std::wstring& posId, const std::wstring& content) {
    UpdateEntryText(posId, ConvertImagePaths(content, false, posId), false);
}

void CNotePane::OnItemSaved(const wchar_t* text, const wchar_t* posIdText, bool isTitle) {
    const std::wstring posId = TextOf(posIdText);
    if (posId.empty()) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SNoteInfo> note;
    if (sb.GetNoteInfo(note, m_unit, User(), posId, 1, -1) != 0 || !note) return;
    note->sModifyTime = FormatTimeText(COleDateTime::GetCurrentTime());
    if (isTitle) {
        // Only the title and the time: a body saved by another client meanwhile stays.
        note->sTitle = TextOf(text);
        note->nMask = kTitleBit | kModifyTimeBit;
    } else {
        note->sHtmlContent = TextOf(text);
        // The plain text is derived from the same HTML and stored with it, so the two cannot drift
        // apart.
        note->sTxtContent = NoteHtmlToText(note->sHtmlContent);
        note->nMask = kContentBit | kTextBit | kModifyTimeBit;
    }
    // Each save's own notice is skipped: saves in quick succession (a key release each) would
    // otherwise have the later notices show the page an older text than the user has typed.
    ++m_ownSaves[posId];
    // A failed save brings no notice, so its count is taken back. The entry must vanish at zero,
    // because OnUpdateNoteNotice goes by its presence.
    if (sb.UpdateNote(note, m_unit, User(), 0) != 0 && --m_ownSaves[posId] <= 0) m_ownSaves.erase(posId);
}

void CNotePane::OnShowTitle(const std::wstring& title, const std::wstring& posId) {
    // Only notes with an item on the pane are in m_byId; for the others there is no page to
    // change.
    if (auto it = m_byId.find(posId); it != m_byId.end()) it->second->ChangeItem(1, title);
}

void CNotePane::OnShowContent(const std::wstring& content, const std::wstring& posId) {
    if (auto it = m_byId.find(posId); it != m_byId.end()) it->second->ChangeItem(0, content);
}

void CNotePane::OnNoteOmit(WPARAM wp, LPARAM lp) {
    if (m_notify) m_notify(L"", eNoteNotifyOmit, 0, 0);
    if (HWND parent = GetParent(m_hWnd)) SendMessageW(parent, NoteMessages().noteOmit, wp, lp);
}

std::wstring CNotePane::ConvertImagePaths(std::wstring content, bool toAbsolute, const std::wstring& key) {
    std::wstring root;
    GetNoteRootPath(root);
    // The pictures of a note lie in the folder of its position id (`key`).
    ImagePathsForStorage(content, key);
    // Display paths are made from the storage form produced above, so the content may come in with
    // either kind.
    if (toAbsolute) ImagePathsForDisplay(content, root, key);
    return content;
}

void CNotePane::ReplaceEntryTexts(const std::wstring& posId, const std::wstring& title, const std::wstring& content) {
    for (auto& [page, set] : m_entries.pages)
        for (const NoteStruct& entry : set)
            if (entry.sPosID == posId) {
                auto& e = const_cast<NoteStruct&>(entry);
                e.sTitle = title;
                e.sContent = content;
                return;
            }
}

// ---- Data notices -----------------------------------------------------------------------------

void CNotePane::OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts, Text unitKey, Text) {
    // A note of ours: the replay held for it goes on once the note is shown and chosen.
    struct Release {
        // The destructor ends the hold on every way out, the early returns below included. Erasing
        // the id also makes sure that one hold is released only once.
        bool held;
        ~Release() {
            if (held) vemo::platform::window::ReleaseUiScript();
        }
    } release{note && m_awaitedAdds.erase(note->sPosID) > 0};
    if (!note || unitKey != m_unit || !m_literature || note->sLiterGuid != m_literature->sLiterGuid) return;
    if (note->nTypeId == 2 || note->nTypeId == kNoteTypeCommentRecord) return;
    // The note's entry, placed by its own item.
    NoteEntries added;
    // Converted into a separate set first, so that each entry can be checked against the pane's
    // before it goes in.
    ConvertNoteRecords({note}, added, ScreenDpi());
    for (auto& [page, set] : added.pages)
        for (const NoteStruct& entry : set) {
            // The note may have come in with a load before its notice arrives; a second entry
            // would show it twice.
            bool known = false;
            for (auto& [p, s] : m_entries.pages)
                for (const NoteStruct& e : s) known = known || e.sPosID == entry.sPosID;
            if (!known) InsertNoteEntry(m_entries.pages, entry);
        }
    m_entries.linked.insert(m_entries.linked.end(), added.linked.begin(), added.linked.end());
    // The reader shows the new note's objects too.
    if (m_reader) {
        ShowNoteObjects(m_reader, {note});
        m_reader.Redraw();
    }
    // The order matters for SelectNote: it gives up when the reader has no object for the note, so
    // the objects are made above, and it finds the item in m_byId only once the layout has placed
    // it.
    LayoutNotes();
    SelectNote(note->sPosID.c_str(), 0);
}

void CNotePane::OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) {
    if (!note || note->sVunGuid != m_unit) return;
    // The entry follows every notice, our own saves included; only the shown page is spared below.
    ReplaceEntryTexts(note->sPosID, note->sTitle, note->sHtmlContent);
    auto own = m_ownSaves.find(note->sPosID);
    if (own != m_ownSaves.end()) {
        // After two quick saves the count is 2: the first notice makes it 1, the second removes
        // it, and a third one, from elsewhere, reaches the page.
        if (--own->second <= 0) m_ownSaves.erase(own);
    } else {
        // Only the page gets the normalised paragraphs; the entry above keeps the text as stored.
        OnShowContent(NormaliseParagraphs(note->sHtmlContent), note->sPosID);
        OnShowTitle(note->sTitle, note->sPosID);
    }
}

void CNotePane::OnDeleteRecycleNoteNotice(Text noteKey, Text unitKey, Text user) {
    if (unitKey != m_unit) return;
    std::shared_ptr<SNoteInfo> note;
    // The notice names the note by its key, but the entries are known by position id, so the
    // record is read to get from one to the other.
    if (ISwitchboard::Instance().GetNoteInfo(note, unitKey, user, noteKey, 0, -1) != 0 || !note) return;
    for (auto& [page, set] : m_entries.pages) {
        auto it = std::find_if(set.begin(), set.end(), [&](const NoteStruct& e) { return e.sPosID == note->sPosID; });
        if (it != set.end()) {
            // Erasing invalidates the iterator, and the search stops at the first hit.
            set.erase(it);
            break;
        }
    }
    // Done whether or not a page held the note, since a deleted one is kept apart from the pages.
    m_entries.deleted.erase(note->sPosID);
}
