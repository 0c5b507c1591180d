#include "Code/Marginalia/LiteratureNoteWin.h"

#include <mutex>

#include "Code/Marginalia/PageHelpers.h"
#include "Code/Marginalia/NoteHtml.h"
#include "Code/Marginalia/NoteMessages.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/System/OleDateTime.h"
#include "Platform/System/SysInfo.h"

namespace {

using namespace marginalia::detail;
using vemo::platform::html::PageEvent;
using vemo::platform::html::PageNode;
using vemo::platform::html::PageView;
using vemo::platform::html::ScriptValue;

const wchar_t kClassName[] = L"LiteratureNoteWin";
constexpr UINT kViewId = 1;

std::wstring User() { return ZySysUser::Instance().GetUser(); }

void Log(const wchar_t* function, int line, const std::wstring& text) {
    LogErrorText(L"LiteratureNoteWin", function, line, text);
}

// The "etitle" or "content" editor an element lies in, and its item.
PageNode* EditorOf(PageNode* node, PageNode** item) {
    for (PageNode* n = node; n; n = n->Parent()) {
        if (n->IsText()) continue;
        if (n->Id() == L"etitle" || n->Id() == L"content") {
            // The title is the item's grandchild (inside "divtitle"), the body its child.
            PageNode* it = n->Id() == L"etitle" ? (n->Parent() ? n->Parent()->Parent() : nullptr) : n->Parent();
            if (item) *item = it;
            return n;
        }
    }
    return nullptr;
}



}  // namespace

std::shared_ptr<ILiteratureNote> ILiteratureNote::NewObject() { return std::make_shared<CLiteratureNoteWin>(); }

CLiteratureNoteWin::CLiteratureNoteWin() { ISwitchboard::Instance().AttachDataNotice(this); }

CLiteratureNoteWin::~CLiteratureNoteWin() {
    ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

HWND CLiteratureNoteWin::CreateLiteratureNote(HWND parent) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProc;
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    if (m_hwnd) return m_hwnd;
    RECT rc{0, 0, 300, 400};
    if (parent) GetClientRect(parent, &rc);
    CreateWindowExW(0, kClassName, NoteListPageUrl().c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    0, 0, rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, nullptr, this);
    return m_hwnd;
}

HWND CLiteratureNoteWin::SetNotifyWindow(HWND window) {
    m_notify = window;
    return window;
}

void CLiteratureNoteWin::InsertNotes(const std::wstring& unit, const std::wstring& literature) {
    m_unit = unit;
    m_literature = literature;
    if (m_loaded) FillPage();
}

void CLiteratureNoteWin::SetNotifyCallback(std::function<int(std::wstring, int, int, int)> callback) {
    m_callback = std::move(callback);
}

void CLiteratureNoteWin::LocateNote(const wchar_t* posId) { CallScript(L"locateNote", {std::wstring(posId ? posId : L"")}); }

void CLiteratureNoteWin::ChangeItem(const wchar_t* posId, int isTitle, const wchar_t* text) {
    const std::wstring id = posId ? posId : L"";
    const std::wstring value = text ? text : L"";
    CallScript(L"ChangeItem", {id, isTitle, isTitle ? value : ForPage(value, id)});
}

void CLiteratureNoteWin::ClearNotes() {
    std::vector<std::wstring> ids;
    for (const auto& [page, set] : m_pages)
        for (const NoteStruct& e : set) ids.push_back(e.sPosID);
    for (const std::wstring& id : ids) RemoveNoteItem(id);
    // The entries go too: a later fill shows what it reads, without what was shown before.
    m_pages.clear();
    m_noteIds.clear();
}

PageView* CLiteratureNoteWin::View() const { return m_view ? PageView::Of(m_view) : nullptr; }

void CLiteratureNoteWin::CallScript(const std::wstring& name, const std::vector<ScriptValue>& args) {
    CallPageFunction(View(), name, args);
}

LRESULT CALLBACK CLiteratureNoteWin::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CLiteratureNoteWin*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<CLiteratureNoteWin*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hwnd = hwnd;
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    return self->Handle(msg, wp, lp);
}

LRESULT CLiteratureNoteWin::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    const NoteMessageIds& ids = NoteMessages();
    switch (msg) {
        case WM_CREATE: {
            RECT rc{};
            GetClientRect(m_hwnd, &rc);
            m_view = vemo::platform::html::CreatePageView(m_hwnd, NoteListPageUrl(), rc, kViewId);
            if (PageView* view = View()) {
                view->SetHost(this);
                if (view->Loaded()) OnDocumentComplete();
            }
            return 0;
        }
        case WM_SIZE:
            if (m_view) MoveWindow(m_view, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
            return 0;
        case WM_SETFOCUS:
            FocusPage();
            return 0;
        case WM_TIMER:
            OnTimer(wp);
            return 0;
        case WM_NOTE_SELECT:
            if (vemo::platform::window::MessageSentByThisThread() && lp)
                LocateNote(reinterpret_cast<const wchar_t*>(lp));
            return 0;
        case WM_NOTE_SAVE_FROM_PAGE: {
            if (!vemo::platform::window::MessageSentByThisThread() || !wp) return 0;
            BSTR id = reinterpret_cast<BSTR>(wp);
            const std::wstring position(id, SysStringLen(id));
            SysFreeString(id);
            if (PageView* view = View())
                if (PageNode* item = view->ById(position))
                    if (ChildById(item, lp ? L"content" : L"etitle")) Save(position, lp == 0);
            return 0;
        }
        case WM_DESTROY:
            for (const auto& [id, pending] : m_pending) KillTimer(m_hwnd, id);
            m_pending.clear();
            if (PageView* view = View()) view->SetHost(nullptr);
            m_view = nullptr;
            return 0;
        case WM_NCDESTROY: {
            HWND hwnd = m_hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            m_hwnd = nullptr;
            m_notify = nullptr;
            m_loaded = false;
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        default:
            if (msg == ids.getContextMenu) return 0;
            if (msg == ids.menuUpdate) return 1;
            return DefWindowProcW(m_hwnd, msg, wp, lp);
    }
}

void CLiteratureNoteWin::OnDocumentComplete() {
    m_loaded = true;
    if (!m_unit.empty() || !m_literature.empty()) FillPage();
    FocusPage();
}

void CLiteratureNoteWin::FocusPage() {
    if (m_view) SetFocus(m_view);
}

void CLiteratureNoteWin::FillPage() {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    RecordList<SNoteInfo> notes;
    if (const int r = sb.GetNoteInfoByLiterGuid(notes, m_unit, user, m_literature, -1); r != 0) {
        Log(L"CLiteratureNoteWin::FillPage", __LINE__, sb.GetLastErrorText());
        return;
    }
    RecordList<SNoteInfo> items;
    sb.GetNoteItemsOfLiterature(items, m_unit, user, m_literature, -1);
    notes.insert(notes.end(), items.begin(), items.end());
    for (const auto& note : notes) {
        if (!note) continue;
        NoteStruct entry;
        SNoteInfoToNoteStruct(note, entry);
        if (InsertNoteEntry(m_pages, entry)) m_noteIds[note->sNoteGuid] = entry.sPosID;
    }
    std::wstring after;
    for (const auto& [page, set] : m_pages)
        for (const NoteStruct& e : set) {
            if (e.bRecycled) continue;
            PageView* view = View();
            if (view && view->ById(e.sPosID)) {
                after = e.sPosID;  // shown already (a second fill)
                continue;
            }
            InsertNoteItem(e.sPosID, e.sTitle, e.sContent, NoteTypeName(e.nType), after, e.sUserName);
            after = e.sPosID;
        }
}

std::wstring CLiteratureNoteWin::GetNoteRootPath() {
    std::wstring root;
    if (ISwitchboard::Instance().GetSyncRootPath(root, m_unit, User()) != 0) root.clear();
    return root;
}

std::wstring CLiteratureNoteWin::ForPage(const std::wstring& content, const std::wstring& position) {
    std::wstring html = SanitiseNoteHtml(content);
    ImagePathsForStorage(html, position);
    ImagePathsForDisplay(html, GetNoteRootPath(), position);
    return SanitiseNoteHtml(html);
}

void CLiteratureNoteWin::InsertNoteItem(const std::wstring& position, const std::wstring& title,
                                        const std::wstring& content, const std::wstring& typeName,
                                        const std::wstring& insertAfter, const std::wstring& user) {
    if (!View()) return;
    CallScript(L"InsertEx", {std::wstring(), user, position, title, ForPage(content, position), typeName, insertAfter});
}

void CLiteratureNoteWin::RemoveNoteItem(const std::wstring& position) {
    PageView* view = View();
    if (!view || position.empty()) return;
    PageNode* item = view->ById(position);
    if (!item || !item->Parent() || item->Attr(L"class") != L"divitem") return;
    item->Parent()->RemoveChild(item);
    view->Changed();
}

void CLiteratureNoteWin::ReplaceEntryTexts(const std::wstring& position, const std::wstring& title,
                                           const std::wstring& content) {
    for (auto& [page, set] : m_pages)
        for (auto it = set.begin(); it != set.end(); ++it)
            if (it->sPosID == position) {
                NoteStruct copy = *it;
                copy.sTitle = title;
                copy.sContent = content;
                set.erase(it);
                InsertNoteEntry(m_pages, copy);
                return;
            }
}

void CLiteratureNoteWin::EraseEntry(const std::wstring& position) {
    for (auto& [page, set] : m_pages)
        for (auto it = set.begin(); it != set.end();) {
            if (it->sPosID == position) it = set.erase(it);
            else ++it;
        }
    for (auto it = m_noteIds.begin(); it != m_noteIds.end();) {
        if (it->second == position) it = m_noteIds.erase(it);
        else ++it;
    }
}

std::wstring CLiteratureNoteWin::GetInsertAfter(const NoteStruct& entry) const {
    auto page = m_pages.find(entry.nPage);
    if (page == m_pages.end()) return {};
    auto it = page->second.find(entry);
    if (it == page->second.end()) return {};
    // The nearest shown entry before it: on its page, else on the earlier pages.
    for (auto back = std::make_reverse_iterator(it); back != page->second.rend(); ++back)
        if (!back->bRecycled) return back->sPosID;
    for (auto p = std::make_reverse_iterator(page); p != m_pages.rend(); ++p)
        for (auto back = p->second.rbegin(); back != p->second.rend(); ++back)
            if (!back->bRecycled) return back->sPosID;
    return {};
}

bool CLiteratureNoteWin::OnPageEvent(PageView& view, PageEvent& e) {
    (void)view;
    PageNode* item = nullptr;
    PageNode* editor = e.src ? EditorOf(e.src, &item) : nullptr;
    if (e.type == L"click" || e.type == L"selectstart") {
        if (editor && item && m_callback) m_callback(item->Id(), 1, 1, 0);
    } else if (e.type == L"paste" || e.type == L"cut" || e.type == L"drop" || e.type == L"dragend") {
        if (editor && item) {
            const UINT_PTR id = m_nextTimer++;
            m_pending[id] = {item->Id(), editor->Id() == L"etitle"};
            SetTimer(m_hwnd, id, 10, nullptr);
        }
    } else if (e.type == L"contextmenu") {
        if (editor) {
            SendMessageW(TopLevelOf(m_hwnd), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hwnd),
                         MAKELPARAM(e.screen.x, e.screen.y));
        }
        return false;
    } else if (e.type == L"keyup") {
        if (editor && item && editor == e.src) Save(item->Id(), editor->Id() == L"etitle");
    }
    return true;
}

void CLiteratureNoteWin::OnTimer(UINT_PTR id) {
    KillTimer(m_hwnd, id);
    auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    const auto [position, title] = it->second;
    m_pending.erase(it);
    PageView* view = View();
    PageNode* item = view ? view->ById(position) : nullptr;
    PageNode* editor = ChildById(item, title ? L"etitle" : L"content");
    if (!editor) return;
    const std::wstring html = editor->InnerHTML();
    if (m_notify)
        SendMessageW(m_notify, title ? WM_NOTE_SHOW_TITLE : WM_NOTE_SHOW_CONTENT,
                     reinterpret_cast<WPARAM>(html.c_str()), reinterpret_cast<LPARAM>(position.c_str()));
    Save(position, title);
}

void CLiteratureNoteWin::Save(const std::wstring& position, bool title) {
    PageView* view = View();
    PageNode* item = view ? view->ById(position) : nullptr;
    PageNode* editor = ChildById(item, title ? L"etitle" : L"content");
    if (!editor) return;
    // What the editor holds now; a placeholder is no text.
    const bool placeholder = editor->Attr(L"val").empty() && editor->Children().size() == 1 &&
                             !editor->Children().front()->IsText() &&
                             editor->Children().front()->Attr(L"class") == L"tip";
    std::wstring text;
    if (!placeholder) {
        if (title) {
            text = editor->InnerText();
        } else {
            text = editor->InnerHTML();
            ImagePathsForStorage(text, position);
        }
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    std::shared_ptr<SNoteInfo> note;
    if (const int r = sb.GetNoteInfo(note, m_unit, user, position, 1, -1); r != 0 || !note) {
        Log(L"CLiteratureNoteWin::Save", __LINE__, sb.GetLastErrorText());
        return;
    }
    if ((title ? note->sTitle : note->sHtmlContent) == text) return;  // stored already
    note->sModifyTime = FormatTimeText(COleDateTime::GetCurrentTime());
    if (title) {
        note->sTitle = text;
        note->nMask = 0x410;
    } else {
        note->sHtmlContent = text;
        note->sTxtContent = NoteHtmlToText(text);
        note->nMask = 0x460;
    }
    const std::wstring noteId = note->sNoteGuid;
    ++m_ownUpdates[noteId];
    if (const int r = sb.UpdateNote(note, m_unit, user, 0); r != 0) {
        if (--m_ownUpdates[noteId] <= 0) m_ownUpdates.erase(noteId);
        Log(L"CLiteratureNoteWin::Save", __LINE__, sb.GetLastErrorText());
        return;
    }
    ReplaceEntryTexts(position, note->sTitle, note->sHtmlContent);
}

void CLiteratureNoteWin::OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts labels, Text unit, Text user) {
    (void)labels, (void)user;
    if (!note || !m_loaded || note->sLiterGuid != m_literature || unit != m_unit || note->nIsRecycled) return;
    NoteStruct entry;
    SNoteInfoToNoteStruct(note, entry);
    if (View() && View()->ById(entry.sPosID)) return;  // shown already
    if (!InsertNoteEntry(m_pages, entry)) return;
    m_noteIds[note->sNoteGuid] = entry.sPosID;
    InsertNoteItem(note->sPosID, note->sTitle, NormaliseParagraphs(note->sHtmlContent), NoteTypeName(note->nTypeId),
                   GetInsertAfter(entry), note->sUserId);
    LocateNote(note->sPosID.c_str());
}

void CLiteratureNoteWin::OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) {
    if (!note || !m_loaded || note->sVunGuid != m_unit || note->sLiterGuid != m_literature) return;
    auto own = m_ownUpdates.find(note->sNoteGuid);
    if (own != m_ownUpdates.end()) {
        if (--own->second <= 0) m_ownUpdates.erase(own);
        return;
    }
    ReplaceEntryTexts(note->sPosID, note->sTitle, note->sHtmlContent);
    ChangeItem(note->sPosID.c_str(), 1, note->sTitle.c_str());
    const std::wstring content = NormaliseParagraphs(note->sHtmlContent);
    ChangeItem(note->sPosID.c_str(), 0, content.c_str());
}

void CLiteratureNoteWin::OnDeleteNoteNotice(Text key, Text unit, Text user, int keyKind) {
    if (!m_loaded || unit != m_unit) return;
    std::wstring position;
    std::shared_ptr<SNoteInfo> note;
    if (ISwitchboard::Instance().GetNoteInfo(note, unit, user, key, keyKind, -1) == 0 && note) {
        if (note->sLiterGuid != m_literature) return;
        position = note->sPosID;
    } else if (keyKind == 0) {
        auto it = m_noteIds.find(key);
        if (it == m_noteIds.end()) return;
        position = it->second;
    } else {
        position = key;
    }
    RemoveNoteItem(position);
    EraseEntry(position);
}

void CLiteratureNoteWin::OnDeleteRecycleNoteNotice(Text noteKey, Text unit, Text user) {
    (void)user;
    if (!m_loaded || unit != m_unit) return;
    auto it = m_noteIds.find(noteKey);
    if (it == m_noteIds.end()) return;
    const std::wstring position = it->second;
    RemoveNoteItem(position);
    EraseEntry(position);
}
