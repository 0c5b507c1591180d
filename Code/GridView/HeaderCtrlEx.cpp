/*
 * Replaces the window procedure of an existing header control so that its height and its look come
 * from the skin. SubclassWindow ties the object to the window through a window property, and Proc
 * finds the object there for each message. Proc answers layout, erase and paint itself and hands
 * the rest to the header's former procedure, which also still holds the columns that Paint asks
 * for. The link ends with UnsubclassWindow, called by the destructor or when the window is
 * destroyed, whichever comes first.
 */
#include "Code/GridView/HeaderCtrlEx.h"

#include <cwchar>

#include "Code/GridView/GridViewModule.h"
#include "Header/PaneWorks/UIFactoryHolder.h"

namespace GridView {

namespace {

constexpr wchar_t kHeaderProp[] = L"GridView.HeaderCtrlEx";
constexpr COLORREF kBackground = RGB(252, 252, 252);

// The program's skin beside the program (read when the factory is first made).
const wchar_t* ProgramSkinPath() {
    // Static, because the pointer handed out is kept in kFile and must stay valid after this
    // function returns.
    static const std::wstring path = ProgramFolder() + L"QRVUIDes.xml";
    return path.c_str();
}

struct SGridViewSkin {
    static const wchar_t* const kFile;
};
const wchar_t* const SGridViewSkin::kFile = ProgramSkinPath();

int SkinHeight(const std::shared_ptr<Oru::IUIFactory>& f) {
    const wchar_t* s = f ? f->GetStringText(40003, 0) : nullptr;
    // wcstol stops at the first character that is no digit: "42px" gives 42, while "abc" gives 0
    // and so 35. A value of 10000 or more falls back to 35 as well.
    const long v = s ? std::wcstol(s, nullptr, 10) : 0;
    return v > 0 && v < 10000 ? static_cast<int>(v) : 35;
}

}  // namespace

bool CUIFactoryHolder::GetUIFactory(std::shared_ptr<Oru::IUIFactory>& factory) {
    const bool made = CUIFactoryHolderT<Oru::IUIFactory, SGridViewSkin>::Instance().GetUIFactory(factory);
    // The factory outlives the holder: its skin objects hold drawing resources of the window
    // layer, which may be gone when static objects are destroyed at exit.
    static const auto* kept = new std::shared_ptr<Oru::IUIFactory>(factory);
    (void)kept;
    return made;
}

const std::map<int, std::wstring>& CUIFactoryHolder::StateImageIds() {
    // With the offset of 4, a cell holding 2 looks up key 6 and gets "@50033".
    static const std::map<int, std::wstring> ids = {
        {0, L"@50024"},  {1, L"@50024"}, {2, L"@50030"}, {3, L"@50023"}, {4, L"@50031"},  {5, L"@50032"},
        {6, L"@50033"},  {7, L"@50034"}, {8, L"@50035"}, {9, L"@50036"}, {10, L"@50083"}, {11, L"@50080"},
    };
    return ids;
}

CHeaderCtrlEx::CHeaderCtrlEx(std::shared_ptr<Oru::IUIFactory> factory) : m_factory(std::move(factory)) {
    if (!m_factory) CUIFactoryHolder::GetUIFactory(m_factory);
    m_nHeight = SkinHeight(m_factory);
}

CHeaderCtrlEx::~CHeaderCtrlEx() { UnsubclassWindow(); }

bool CHeaderCtrlEx::SubclassWindow(HWND header) {
    // One object serves one window: a second call is refused until the first window is let go.
    if (m_hWnd || !header) return false;
    m_hWnd = header;
    // Set before the procedure is swapped: Proc without this property sends messages to
    // DefWindowProcW and so bypasses the header's own code.
    SetPropW(header, kHeaderProp, reinterpret_cast<HANDLE>(this));
    m_pfnDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CHeaderCtrlEx::Proc)));
    return true;
}

void CHeaderCtrlEx::UnsubclassWindow() {
    if (!m_hWnd) return;
    RemovePropW(m_hWnd, kHeaderProp);
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnDefault));
    // The cleared handle makes a later call do nothing, as when the destructor runs after the
    // window has gone.
    m_hWnd = nullptr;
}

int CHeaderCtrlEx::DrawSkinItem(const wchar_t* item, HDC dc, const RECT& rect, const wchar_t* text) {
    return m_factory ? m_factory->DrawSkinItem(item, dc, rect, -1, text, 0, 0) : -1;
}

void CHeaderCtrlEx::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    HBRUSH ground = CreateSolidBrush(kBackground);
    FillRect(dc, &client, ground);
    DeleteObject(ground);
    if (m_factory) DrawSkinItem(L"@50070", dc, client, nullptr);
    const int count = static_cast<int>(SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT rect{};
        SendMessageW(m_hWnd, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rect));
        wchar_t caption[257] = {};
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_TEXT;
        item.pszText = caption;
        item.cchTextMax = 256;
        SendMessageW(m_hWnd, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // Later items are drawn over earlier ones: the sort item lies lowest, then the separator,
        // then the caption.
        if (item.fmt & HDF_SORTDOWN) DrawSkinItem(L"@50058", dc, rect, nullptr);
        if (item.fmt & HDF_SORTUP) DrawSkinItem(L"@50059", dc, rect, nullptr);
        const int align = item.fmt & HDF_JUSTIFYMASK;
        const wchar_t* style = align == HDF_CENTER ? L"@50042" : align == HDF_RIGHT ? L"@50041" : L"@50040";
        DrawSkinItem(L"@50056", dc, rect, nullptr);
        // A column from 100 to 200 has its caption drawn between 110 and 190.
        RECT text{rect.left + 10, rect.top, rect.right - 10, rect.bottom};
        DrawSkinItem(style, dc, text, caption);
    }
}

LRESULT CALLBACK CHeaderCtrlEx::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<CHeaderCtrlEx*>(GetPropW(h, kHeaderProp));
    if (!self) return DefWindowProcW(h, m, w, l);
    WNDPROC def = self->m_pfnDefault;
    switch (m) {
        case HDM_LAYOUT: {
            auto* layout = reinterpret_cast<HDLAYOUT*>(l);
            // Remembered before the default layout runs, because that moves prc->top down by the
            // header's standard height. With top 0 and a skin height of 35, the header becomes 35
            // high and the rows start at 35.
            const int top = layout && layout->prc ? layout->prc->top : 0;
            const LRESULT r = CallWindowProcW(def, h, m, w, l);
            if (r && layout && layout->prc && layout->pwpos) {
                layout->pwpos->cy = self->m_nHeight;
                layout->prc->top = top + self->m_nHeight;
            }
            return r;
        }
        case WM_ERASEBKGND:
            // Tells Windows that the background is done; Paint fills the whole client area itself,
            // and erasing first would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(h, &ps);
            if (dc) self->Paint(dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            // The last message a window gets: the object detaches here, and the saved procedure
            // still receives the message so that the header can free its own data.
            self->UnsubclassWindow();
            return CallWindowProcW(def, h, m, w, l);
        default:
            return CallWindowProcW(def, h, m, w, l);
    }
}

}  // namespace GridView
