/*
 * Runs one note's child window: it hosts the note page, fills it by calling the page's script
 * functions by name, and turns what the user does there into messages to the parent window.
 * Creation builds the page view, and a loaded page is filled from `note`, so `note` and
 * `folderCallback` have to be set before Create. Edits travel the other way: a key release saves
 * at once, a paste or drop through a short timer, and the text goes to the parent. Two caches, the
 * measured height and the height last told to the page, are reset to -1 wherever the page may have
 * changed.
 */
#include "Code/Marginalia/NoteItem.h"

#include <mutex>

#include "Code/Marginalia/PageHelpers.h"
#include "Code/Marginalia/NoteHtml.h"
#include "Code/Marginalia/NoteMessages.h"

namespace {

using namespace marginalia::detail;
using vemo::platform::html::PageEvent;
using vemo::platform::html::PageNode;
using vemo::platform::html::PageView;
using vemo::platform::html::ScriptValue;

const wchar_t kClassName[] = L"NoteItemWin";


void Call(PageView* view, const std::wstring& name, const std::vector<ScriptValue>& args) {
    CallPageFunction(view, name, args);
}

}  // namespace

// `this` travels as the creation parameter and is tied to the window in WM_NCCREATE. From then on
// the window owns the object, so a caller must not use the pointer after the window is destroyed.
HWND CNoteItem::Create(HWND parent, const RECT& rect) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    return CreateWindowExW(0, kClassName, NoteItemPageUrl().c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                           rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr,
                           this);
}

// Null before WM_CREATE has made the view and again once WM_DESTROY has cleared m_view.
PageView* CNoteItem::View() const { return m_view ? PageView::Of(m_view) : nullptr; }

LRESULT CALLBACK CNoteItem::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CNoteItem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<CNoteItem*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hwnd = hwnd;
    }
    // Messages can arrive before WM_NCCREATE (WM_GETMINMAXINFO, for one) and after WM_NCDESTROY
    // has cleared the pointer; both get default handling.
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete self;  // the final message: nobody else frees a note item window
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return self->Handle(msg, wp, lp);
}

// SendMessage returns only when the parent has handled the message, which is what lets SaveTitle
// and SaveContent pass pointers into local strings. Posting instead would leave those pointers
// dangling.
LRESULT CNoteItem::ToParent(UINT msg, WPARAM wp, LPARAM lp) {
    HWND parent = m_hwnd ? GetParent(m_hwnd) : nullptr;
    return parent ? SendMessageW(parent, msg, wp, lp) : 0;
}

LRESULT CNoteItem::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    const NoteMessageIds& ids = NoteMessages();
    switch (msg) {
        case WM_CREATE: {
            RECT rc{};
            GetClientRect(m_hwnd, &rc);
            m_view = vemo::platform::html::CreatePageView(m_hwnd, NoteItemPageUrl(), rc, 1);
            if (PageView* view = View()) {
                view->SetHost(this);
                // A page that is already loaded when the host is attached is filled here, still
                // inside WM_CREATE. WM_NOTEITEM_LOADED can therefore reach the parent before
                // Create has returned the window handle.
                if (view->Loaded()) OnDocumentComplete();
            }
            return 0;
        }
        case WM_SIZE:
            // The height cache needs no reset here: GetContentHeight compares the client width
            // with the one it measured at and measures again when they differ.
            if (m_view) MoveWindow(m_view, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
            return 0;
        case WM_SETFOCUS:
            if (m_view) SetFocus(m_view);
            return 0;
        case WM_TIMER:
            // The delayed paste, cut or drop has altered the page since OnPageEvent last reset
            // these, so they are dropped once more.
            m_measuredHeight = m_toldHeight = -1;
            // Windows timers repeat; killing it makes this a single delayed save.
            KillTimer(m_hwnd, wp);
            if (wp == 1) SaveTitle();
            else SaveContent();
            return 0;
        case WM_DESTROY:
            KillTimer(m_hwnd, 1);
            KillTimer(m_hwnd, 2);
            // Child windows are still alive during the parent's WM_DESTROY and this object is
            // freed only at WM_NCDESTROY. Detaching the host now keeps late page events from
            // reaching an object that is going away.
            if (PageView* view = View()) view->SetHost(nullptr);
            m_view = nullptr;
            return 0;
        default:
            // These ids are read at run time, so they cannot be case labels.
            if (msg == ids.getContextMenu) return 0;
            if (msg == ids.menuUpdate) return 1;
            return DefWindowProcW(m_hwnd, msg, wp, lp);
    }
}

void CNoteItem::OnDocumentComplete() {
    pageReady = 1;
    LoadNote();
}

std::wstring CNoteItem::PrepareContent(std::wstring content, bool toDisplay) {
    std::wstring root;
    if (folderCallback) folderCallback(root);
    // Goes through the storage form first, so that an absolute source made for another data folder
    // is rebased: a picture under C:/Old/Notes/k1/Note becomes ./Note and then points under
    // D:/New/Notes/k1/Note, k1 being the position id. Sanitising comes last, so it sees exactly
    // the text that is put into the page.
    ImagePathsForStorage(content, note.sPosID);
    if (toDisplay) ImagePathsForDisplay(content, root, note.sPosID);
    return SanitiseNoteHtml(content);
}

void CNoteItem::LoadNote() {
    m_measuredHeight = m_toldHeight = -1;
    PageView* view = View();
    if (!PageHasFunction(view, L"LoadNoteEx")) return;
    Call(view, L"LoadNoteEx",
         {note.sTitle, PrepareContent(NormaliseParagraphs(note.sContent), true), NoteTypeName(note.nType), note.sPosID});
    if (!PageHasFunction(view, L"Setevent")) return;
    clipped = 0;
    // The font comes before the measuring because it changes the height. Setting m_lastHeight
    // directly means a load is announced by WM_NOTEITEM_LOADED alone, without a
    // WM_NOTEITEM_RESIZED.
    ApplyNoteFont();
    m_lastHeight = GetContentHeight();
    ToParent(WM_NOTEITEM_LOADED, reinterpret_cast<WPARAM>(this), 0);
}

void CNoteItem::ChangeItem(int isTitle, const std::wstring& text) {
    m_measuredHeight = m_toldHeight = -1;
    PageView* view = View();
    if (!PageHasFunction(view, L"ChangeItem")) return;
    if (isTitle) note.sTitle = text;
    else note.sContent = text;
    // `note` keeps the text as it was given; only the copy sent to the page has display paths and
    // is sanitised.
    Call(view, L"ChangeItem", {isTitle, isTitle ? text : PrepareContent(text, true)});
    ApplyNoteFont();
    ReportSize();
}

void CNoteItem::ApplyNoteFont() {
    PageView* view = View();
    PageNode* body = view ? view->ById(L"content") : nullptr;
    if (!body) return;
    // Set on the individual elements, so content inserted later does not have it; LoadNote and
    // ChangeItem therefore call this after each replacement.
    for (PageNode* n : body->All()) n->runtimeStyle = L"font-size: 9pt; line-height: 1.4";
    view->Changed();
}

int CNoteItem::GetContentHeight() {
    PageView* view = View();
    PageNode* body = view ? view->ById(L"content") : nullptr;
    if (!body) return 0;
    // Measured again only when the page or the width changed since.
    RECT rc{};
    if (m_hwnd) GetClientRect(m_hwnd, &rc);
    if (m_measuredHeight >= 0 && m_measuredWidth == rc.right) return m_measuredHeight;
    const std::wstring height = body->StyleProp(L"height");
    // A clipped body would measure only its clipped height, so the height is set to auto for the
    // measurement and put back afterwards. With a body clipped to 120px whose full box runs from
    // 30 to 330, the result is 300 + 30 = 330.
    body->SetStyleProp(L"height", L"auto");
    view->Changed();
    const RECT box = view->BoxOf(body);
    body->SetStyleProp(L"height", height);
    view->Changed();
    m_measuredWidth = rc.right;
    m_measuredHeight = (box.bottom - box.top) + box.top;
    return m_measuredHeight;
}

void CNoteItem::AdjustContent(int height) {
    PageView* view = View();
    if (!view) return;
    // The same height and clip again change nothing.
    if (height == m_toldHeight && clipped == m_toldClipped) return;
    m_toldHeight = height;
    m_toldClipped = clipped;
    Call(view, L"adjustcontent", {clipped, std::to_wstring(height) + L"px"});
}

void CNoteItem::SetZoom(int percent) {
    m_measuredHeight = m_toldHeight = -1;
    PageView* view = View();
    if (!view || !view->Body()) return;
    view->Body()->SetStyleProp(L"zoom", std::to_wstring(percent) + L"%");
    view->Changed();
}

void CNoteItem::ReportSize() {
    m_measuredHeight = m_toldHeight = -1;
    const int height = GetContentHeight();
    if (height == m_lastHeight) return;
    // Remembered even while clipped, when no message is sent: growth from 200 to 260 under a clip
    // is not reported later by itself.
    m_lastHeight = height;
    if (!clipped) ToParent(WM_NOTEITEM_RESIZED, reinterpret_cast<WPARAM>(this), 0);
}

void CNoteItem::SaveTitle() {
    PageView* view = View();
    PageNode* title = view ? view->ById(L"etitle") : nullptr;
    if (!title) return;
    const std::wstring text = title->InnerText();
    ToParent(WM_NOTE_SAVE_TITLE, reinterpret_cast<WPARAM>(text.c_str()), reinterpret_cast<LPARAM>(note.sPosID.c_str()));
}

void CNoteItem::SaveContent() {
    PageView* view = View();
    PageNode* body = view ? view->ById(L"content") : nullptr;
    if (!body) return;
    std::wstring html = body->InnerHTML();
    ImagePathsForStorage(html, note.sPosID);
    // `note.sContent` is not updated here; the new text reaches the parent only through this
    // message.
    ToParent(WM_NOTE_SAVE_CONTENT, reinterpret_cast<WPARAM>(html.c_str()), reinterpret_cast<LPARAM>(note.sPosID.c_str()));
    ReportSize();
}

bool CNoteItem::OnPageEvent(PageView& view, PageEvent& e) {
    m_measuredHeight = m_toldHeight = -1;  // what the event does may change the page
    const NoteMessageIds& ids = NoteMessages();
    PageNode* title = view.ById(L"etitle");
    PageNode* body = view.ById(L"content");
    PageNode* omit = view.ById(L"omit");
    // The events of the title, body and marker elements (and of what lies inside them).
    PageNode* element = nullptr;
    // The last match wins, so a marker lying inside the body counts as the marker and not as the
    // body.
    for (PageNode* candidate : {title, body, omit})
        if (candidate && e.src && candidate->Contains(e.src)) element = candidate;
    const WPARAM self = reinterpret_cast<WPARAM>(this);
    if (e.type == L"keyup") {
        if (e.src && e.src == title) SaveTitle();
        else if (e.src && e.src == body) SaveContent();
        return true;
    }
    if (!element) return e.type != L"contextmenu";
    if (e.type == L"click" || e.type == L"focus") {
        // The marker is its picture: a click on it is the marker's.
        const std::wstring id = element == omit ? L"omit" : e.src ? e.src->Id() : L"";
        if (id.empty()) return true;
        if (id == L"omit") ToParent(ids.noteOmit, 0, 0);
        ToParent(WM_NOTEITEM_SELECTED, self, 0);
        ToParent(ids.noteSelect, 0, 0);
    } else if (e.type == L"dblclick") {
        // The page's window takes the focus; the element being edited keeps it, with the
        // word the double click selects.
        SetFocus(view.Window());
        ToParent(WM_NOTEITEM_JUMP, self, 0);
    } else if (e.type == L"contextmenu") {
        ToParent(ids.noteContextMenu, 0, 0);
        // The screen point is packed into two 16-bit halves. They have to be read as signed, since
        // a monitor left of or above the primary one gives negative coordinates.
        SendMessageW(TopLevelOf(m_hwnd), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd),
                     MAKELPARAM(e.screen.x, e.screen.y));
        return false;
    } else if (e.type == L"paste" || e.type == L"cut" || e.type == L"drop" || e.type == L"dragend") {
        // These events fire before the page has taken in the change, so saving at once would send
        // the old text. Setting a running timer again restarts it, which merges a quick series
        // into one save.
        SetTimer(m_hwnd, element == title ? 1 : 2, 10, nullptr);
    } else if (e.type == L"selectstart" || e.type == L"dragenter") {
        ToParent(WM_NOTEITEM_SELECTED, self, 0);
        if (e.type == L"selectstart") ToParent(ids.noteSelect, 0, 0);
    }
    return true;
}
