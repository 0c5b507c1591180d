/*
 * Puts an edit or combo box over a list cell and turns its keys into the end of the edit.
 * CreateControl makes the child window and routes its messages through Proc, which finds the
 * object by a window property. Enter and Escape go through OnKey to the parent as kEndInPlaceEdit,
 * sent and not posted, so the parent may destroy the editor before the call returns. The object
 * and its window can go in either order: Destroy and WM_NCDESTROY both undo the link and clear the
 * handle.
 */
#include "Code/GridView/InPlaceEditors.h"

#include <vector>

namespace GridView {

namespace {
constexpr wchar_t kEditorProp[] = L"GridView.InPlaceEditor";
}

CInPlaceEditor::~CInPlaceEditor() { Destroy(); }

void CInPlaceEditor::Destroy() {
    if (!m_hWnd) return;
    HWND h = m_hWnd;
    // Cleared first, so that a call coming back here while the window is being destroyed finds
    // nothing to do.
    m_hWnd = nullptr;
    RemovePropW(h, kEditorProp);
    if (m_pfnDefault) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnDefault));
    DestroyWindow(h);
}

HWND CInPlaceEditor::CreateControl(LPCWSTR className, DWORD style, const RECT& rect, HWND parent, UINT id) {
    // An object has one window at most; a second creation replaces the first.
    Destroy();
    m_hWnd = CreateWindowExW(0, className, L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             nullptr, nullptr);
    if (!m_hWnd) return nullptr;
    SetPropW(m_hWnd, kEditorProp, reinterpret_cast<HANDLE>(this));
    m_pfnDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CInPlaceEditor::Proc)));
    return m_hWnd;
}

bool CInPlaceEditor::OnKey(UINT key) {
    if (key != VK_RETURN && key != VK_ESCAPE) return false;
    // The parent gets 1 for Enter (keep the text) and 0 for Escape. Members should not be used
    // after this line, as the window may be gone.
    if (HWND parent = GetParent(m_hWnd)) SendMessageW(parent, kEndInPlaceEdit, key == VK_RETURN ? 1 : 0, 0);
    return true;
}

LRESULT CALLBACK CInPlaceEditor::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CInPlaceEditor*>(GetPropW(h, kEditorProp));
    if (!self) return DefWindowProcW(h, m, w, l);
    WNDPROC def = self->m_pfnDefault;
    switch (m) {
        case WM_GETDLGCODE:
            // In a dialog, Enter, Escape and Tab would otherwise be taken by the dialog's key
            // handling before the editor sees them.
            return CallWindowProcW(def, h, m, w, l) | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            // The end of the edit destroys this window (and may end the object's use).
            if (self->OnKey(static_cast<UINT>(w))) return 0;
            break;
        case WM_CHAR:
            // The character that follows a handled Enter or Escape key (27) is swallowed, or the
            // control would beep.
            if (w == L'\r' || w == L'\n' || w == 27) {
                // An edit box in which Enter does not commit needs the character, as it makes the
                // line break.
                if (w != 27 && dynamic_cast<CInEdit*>(self) && !static_cast<CInEdit*>(self)->m_bEnterCommits) break;
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            // A one-line edit box has nothing to scroll: the wheel scrolls the list under it.
            if (dynamic_cast<CInEdit*>(self)) return SendMessageW(GetParent(h), m, w, l);
            break;
        case WM_NCDESTROY: {
            RemovePropW(h, kEditorProp);
            // The window can also go with its parent; the destructor then must not touch the old
            // handle.
            self->m_hWnd = nullptr;
            SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(def));
            return CallWindowProcW(def, h, m, w, l);
        }
        default:
            break;
    }
    return CallWindowProcW(def, h, m, w, l);
}

// ---- CInEdit ----

bool CInEdit::OnKey(UINT key) {
    // The high bit tells that Ctrl is held down. The range 0 to -1 selects the whole text.
    if (key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        SendMessageW(m_hWnd, EM_SETSEL, 0, -1);
        return true;
    }
    // False lets the key go on to the edit control.
    if (key == VK_RETURN && !m_bEnterCommits) return false;
    return CInPlaceEditor::OnKey(key);
}

std::wstring CInEdit::GetText() const {
    if (!m_hWnd) return {};
    const int n = GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(m_hWnd, buffer.data(), n + 1);
    return buffer.data();
}

// ---- CInComboBox ----

int CInComboBox::InsertString(int index, const std::wstring& text, LPARAM data) {
    // An index of -1 appends, so the data is attached at the position answered, not at the one
    // asked for. A negative answer means that nothing was inserted.
    const int at = static_cast<int>(SendMessageW(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                                 reinterpret_cast<LPARAM>(text.c_str())));
    if (at >= 0) SendMessageW(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    return at;
}

int CInComboBox::SelectPrefix(const std::wstring& text) {
    // Searches from the first entry, ignoring case, for one that begins with the text. Without a
    // match the answer is -1 and the selection stays.
    return static_cast<int>(SendMessageW(m_hWnd, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
}

int CInComboBox::GetCurSel() const { return m_hWnd ? static_cast<int>(SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0)) : -1; }

std::wstring CInComboBox::GetCurText() const {
    const int at = GetCurSel();
    if (at < 0) return {};
    const int n = static_cast<int>(SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0));
    if (n < 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

LPARAM CInComboBox::GetCurData() const {
    const int at = GetCurSel();
    // The answer is -1 without a selection, so an entry whose own data is -1 cannot be told from
    // none.
    return at < 0 ? -1 : static_cast<LPARAM>(SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

}  // namespace GridView
