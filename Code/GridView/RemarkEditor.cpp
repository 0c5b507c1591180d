/*
 * Prepares the controls of the remarks editor pane, lays them out and hands the typed title and
 * content to the parent window; nothing is stored here. OnInitDialog first puts the in-place title
 * editor where the template's box was, and the layout then works from the controls' own
 * rectangles. Button clicks reach OnSave and OnNew through WindowProc, and both check the
 * read-only state again before they send to the parent.
 */
#include "Code/GridView/RemarkEditor.h"

#include <vector>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/PageText.h"
#include "Platform/Controls/RichEdit.h"

namespace GridView {

// The title editor is a child of the pane, so it goes first. The pane's window may already have
// gone with its parent, hence the IsWindow test.
CRemarkEditorDlg::~CRemarkEditorDlg() {
    m_title.Destroy();
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CRemarkEditorDlg::CreatePane(HWND parent) {
    CGridViewModuleState module;
    return Create(IDD, CWnd::FromHandle(parent));
}

BOOL CRemarkEditorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // The title box of the template gives way to an in-place editor at its place (Ctrl+A, and
    // Enter and Escape kept from the dialog).
    if (HWND templ = Item(IDC_TITLE)) {
        // The rectangle is read while the template's box still exists. The new editor takes the
        // same id, so Item(IDC_TITLE) finds it from here on.
        const RECT r = ChildRect(m_hWnd, templ);
        ::DestroyWindow(templ);
        m_title.Create(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, r, m_hWnd, IDC_TITLE);
    }
    HWND content = Item(IDC_CONTENT);
    ::SendMessageW(content, EM_SETOPTIONS, ECOOP_XOR, ECO_WANTRETURN);
    ::ShowScrollBar(content, SB_VERT, FALSE);
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::GetUIFactory(factory) && factory)
        if (HFONT font = factory->GetFont(30000, 0))
            for (int id : {int(IDC_TITLE), int(IDC_LABEL), int(IDC_SAVE), int(IDC_NOTE)})
                ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(Item(IDC_TITLE), EM_LIMITTEXT, 50, 0);
    // The height is in twips, 20 to a point: 190 is 9.5 points. The structure starts zeroed, so
    // copying at most LF_FACESIZE - 1 characters leaves the face name terminated.
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_SIZE | CFM_FACE;
    format.yHeight = 190;
    wcsncpy(format.szFaceName, L"微软雅黑", LF_FACESIZE - 1);
    ::SendMessageW(content, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Layout(client.right, client.bottom);
    return TRUE;
}

void CRemarkEditorDlg::Clear() {
    SetTitle(L"");
    SetContent(L"");
}

std::wstring CRemarkEditorDlg::GetTitle() const { return WindowText(Item(IDC_TITLE)); }
std::wstring CRemarkEditorDlg::GetContent() const { return WindowText(Item(IDC_CONTENT)); }
void CRemarkEditorDlg::SetTitle(const std::wstring& title) { ::SetWindowTextW(Item(IDC_TITLE), title.c_str()); }
void CRemarkEditorDlg::SetContent(const std::wstring& content) {
    ::SetWindowTextW(Item(IDC_CONTENT), content.c_str());
}
void CRemarkEditorDlg::FocusTitle() { ::SetFocus(Item(IDC_TITLE)); }

// SetTitle and SetContent still work while read-only, because EM_SETREADONLY stops only the user's
// typing.
void CRemarkEditorDlg::SetReadOnly(const std::wstring& note) {
    m_bReadOnly = !note.empty();
    ::SendMessageW(Item(IDC_TITLE), EM_SETREADONLY, m_bReadOnly, 0);
    ::SendMessageW(Item(IDC_CONTENT), EM_SETREADONLY, m_bReadOnly, 0);
    ::EnableWindow(Item(IDC_SAVE), !m_bReadOnly);
    ::EnableWindow(Item(IDC_NEW), !m_bReadOnly);
    ::SetWindowTextW(Item(IDC_NOTE), note.c_str());
    ::ShowWindow(Item(IDC_NOTE), m_bReadOnly ? SW_SHOW : SW_HIDE);
}

// A title without content, or content without a title, is passed on. The message carries the
// addresses of two local strings, valid only until SendMessage returns, so the parent must copy
// what it keeps.
void CRemarkEditorDlg::OnSave() {
    if (m_bReadOnly) return;
    const std::wstring title = GetTitle(), content = GetContent();
    if (title.empty() && content.empty()) {
        ::MessageBoxW(nullptr, L"保存备注失败，标题和内容不能都为空！", L"保存备注", MB_TASKMODAL | MB_ICONINFORMATION);
        return;
    }
    ::SendMessageW(::GetParent(m_hWnd), kRemarkSave, reinterpret_cast<WPARAM>(&title),
                   reinterpret_cast<LPARAM>(&content));
}

void CRemarkEditorDlg::OnNew() {
    if (m_bReadOnly) return;
    ::SendMessageW(::GetParent(m_hWnd), kRemarkNew, 0, 0);
}

// The buttons keep to the lower right and the content fills the rest. With w = 400, h = 300 and
// buttons of 60 by 24, save lands at (338, 271) and add at (273, 271); the note is 263 wide from x
// = 5 and ends at 268, 5 short of add. Widths and heights that would turn negative in a small pane
// become 0.
void CRemarkEditorDlg::Layout(int w, int h) {
    HWND title = Item(IDC_TITLE), content = Item(IDC_CONTENT), save = Item(IDC_SAVE), add = Item(IDC_NEW);
    // WM_SIZE can arrive before the controls exist.
    if (!title) return;
    const RECT t = ChildRect(m_hWnd, title), s = ChildRect(m_hWnd, save);
    const int bw = s.right - s.left, bh = s.bottom - s.top;
    ::MoveWindow(title, t.left, t.top, std::max(0, w - 2 - t.left), t.bottom - t.top, TRUE);
    const int top = t.bottom + 5;
    ::MoveWindow(content, 5, top, std::max(0, w - 2 - 5), std::max(0, h - 5 - bh - top), TRUE);
    ::MoveWindow(save, w - 2 - bw, h - 5 - bh, bw, bh, TRUE);
    ::MoveWindow(add, w - 2 - bw - 5 - bw, h - 5 - bh, bw, bh, TRUE);
    if (HWND note = Item(IDC_NOTE)) {
        const RECT n = ChildRect(m_hWnd, note);
        ::MoveWindow(note, 5, h - 5 - bh + (bh - (n.bottom - n.top)) / 2, std::max(0, w - 2 - 2 * bw - 15),
                     n.bottom - n.top, TRUE);
    }
}

LRESULT CRemarkEditorDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            Layout(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return r;
        }
        case WM_COMMAND:
            if (HIWORD(w) == BN_CLICKED && LOWORD(w) == IDC_SAVE) {
                OnSave();
                return 0;
            }
            if (HIWORD(w) == BN_CLICKED && LOWORD(w) == IDC_NEW) {
                OnNew();
                return 0;
            }
            break;
        case kEndInPlaceEdit:
            return 0;  // Enter and Escape in the title: nothing
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            // The title is told by its id, since a read-only edit asks with WM_CTLCOLORSTATIC
            // instead of WM_CTLCOLOREDIT. It keeps the default colours; the rest gets white, a
            // stock brush that needs no deleting.
            if (m != WM_CTLCOLORDLG && ::GetDlgCtrlID(reinterpret_cast<HWND>(l)) == IDC_TITLE) return r;
            ::SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        default:
            break;
    }
    return CDialog::WindowProc(m, w, l);
}

}  // namespace GridView
