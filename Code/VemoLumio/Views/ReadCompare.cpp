/*
 * Shows two documents next to each other in reader panes with a draggable bar between them.
 * CompareLiterature gives a pane its entry and the identity of the document opposite; the pane
 * looks up the record, tests the file, and either opens it in the hosted reader or hides the
 * reader and paints a message. A closed tab travels from the strip as WM_NOTIFY to the pane's
 * callback and on to OnPaneClosed, which tells the rest of the program. The view's window must
 * exist before CompareLiterature is called, because WM_CREATE builds the panes with their strips
 * and readers.
 */
#include "Code/VemoLumio/Views/ReadCompare.h"

#include <algorithm>
#include <mutex>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/Reflection.h"

namespace com = vemo::platform::com;

namespace {

constexpr wchar_t kPaneClass[] = L"CReadCompareLiterature";
constexpr wchar_t kSplitClass[] = L"CReadCompareSplit";
constexpr wchar_t kGhostClass[] = L"CReadCompareGhost";

// The ghost bar: every other pixel black, the others white.
LRESULT CALLBACK GhostProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Erasing is reported as done because WM_PAINT covers the whole client area itself; a separate
    // erase would make the moving bar flicker.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return DefWindowProcW(h, msg, wParam, lParam);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(h, &ps);
    RECT rc{};
    GetClientRect(h, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Odd rows start one pixel further right, which gives a checkerboard: in a bar 4 px wide, row
    // 0 is black at x 0 and 2, row 1 at x 1 and 3.
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left + (y & 1); x < rc.right; x += 2) SetPixel(dc, x, y, RGB(0, 0, 0));
    EndPaint(h, &ps);
    return 0;
}

// VARIANT_TRUE is -1; `truth` lets a caller send a different true, such as 1. The result owns no
// memory, so it needs no VariantClear.
VARIANT Bool(bool value, VARIANT_BOOL truth = VARIANT_TRUE) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? truth : VARIANT_FALSE;
    return v;
}

std::wstring LiteratureGuid(const SLiteratureStruct& e) { return e.spLiterature ? e.spLiterature->sLiterGuid : L""; }

}  // namespace

// ---- One pane ----------------------------------------------------------------------------------

CReadCompareLiterature::~CReadCompareLiterature() {
    // The link from the window to this object is cut before DestroyWindow, so that the last
    // messages do not reach an object that is being destroyed.
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_fnOnClose = nullptr;
    // Still set when WM_DESTROY did not pass through OnMessage. That handler sets the pointer to
    // null, so the reference is given back once on either path.
    if (m_spReader) m_spReader->Release();
    m_spReader = nullptr;
}

// Lengths are counted in wchar_t units: a title of 15 stays whole, one of 16 or more becomes 12 +
// 4 = 16.
std::wstring CReadCompareLiterature::TabText(const std::wstring& title) {
    return title.size() > 15 ? title.substr(0, 12) + L" ..." : title;
}

// The class is registered on the first call, and a failure then holds for later calls too.
// OnCreate runs inside CreateWindowExW, so the strip and the reader host have been set up when the
// handle is returned.
HWND CReadCompareLiterature::Create(HWND parent) {
    static const bool registered = View::RegisterObjectClass<CReadCompareLiterature>(kPaneClass, 0, nullptr);
    if (!registered) return nullptr;
    CreateWindowExW(0, kPaneClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 200, 200,
                    parent, nullptr, nullptr, this);
    return m_hWnd;
}

HRESULT CReadCompareLiterature::Call(DISPID id, std::vector<VARIANT> args, VARIANT* result, WORD flags) {
    return CallReader(m_spReader, id, std::move(args), result, flags);
}

void CReadCompareLiterature::OnCreate() {
    m_sMessage = kNoFile;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    m_strip.Create(m_hWnd, rc, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x4454, kStripId);
    docreader::RegisterReaderControl();
    // ATL's host window creates the control named by its window text, here the reader's class id,
    // so the registration has to come first.
    m_hReaderHost = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 200, 200, m_hWnd,
                                    nullptr, nullptr, nullptr);
    // AtlAxGetControl hands out a counted reference and QueryInterface adds one for m_spReader, so
    // the temporary one is released. If a step fails, m_spReader stays null and OpenLiterature
    // answers a supported file with kOpenFailed.
    IUnknown* unk = nullptr;
    if (m_hReaderHost && SUCCEEDED(AtlAxGetControl(m_hReaderHost, &unk)) && unk) {
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_spReader));
        unk->Release();
    }
    if (m_spReader) {
        VARIANT off = Bool(false), on = Bool(true, 1);  // 1, not VARIANT_TRUE, as the reader is given it
        Call(kReaderOption, {com::TextVariant(L"Config::AutoGetFocus"), off});
        Call(kReaderOption, {com::TextVariant(L"Config::EnableGrabText"), on});
        Call(kReaderFocusFlag, {Bool(false)});
        Call(kReaderOwnMenu, {Bool(false)}, nullptr, DISPATCH_PROPERTYPUT);
    }
    // Without a reader the pane shows its message: it cannot show documents.
    if (m_hReaderHost) ShowWindow(m_hReaderHost, SW_HIDE);
}

// Opens the entry's file or picks the message that says why not, and names the entry in the tab
// either way. The order of the tests decides the message: no readable file, then an unsupported
// type, then a file that is not openable or a missing reader, then a refusal by the reader itself.
void CReadCompareLiterature::OpenLiterature(const SLiteratureStruct& entry) {
    m_bOpened = false;
    std::shared_ptr<SLiteratureInfo> record;
    const std::wstring literGuid = LiteratureGuid(entry);
    // A failed request drops whatever record came back; the path is then empty and leads to
    // kNoFile.
    if (ISwitchboard::Instance().GetLiteratureInfo(record, entry.sVunGuid, ZySysUser::Instance().GetUser(), literGuid,
                                                   -1, -1) != 0)
        record.reset();
    // A pane can be given another entry later, so the earlier document is closed before the file
    // tests, whatever their result.
    Call(kReaderClose, {});
    Call(kReaderFocusFlag, {Bool(false)});
    Call(kReaderOwnMenu, {Bool(false)}, nullptr, DISPATCH_PROPERTYPUT);
    const std::wstring path = record ? record->sPath : L"";
    bool opened = false;
    if (path.empty() || !IsReadableFile(path)) {
        m_sMessage = kNoFile;
    } else {
        int supported = 0;
        const int openable = CheckDocumentType(path, &supported);
        if (!supported) {
            m_sMessage = kUnsupported;
        } else if (!openable || !m_spReader) {
            m_sMessage = kOpenFailed;
        } else {
            VARIANT ok;
            VariantInit(&ok);
            Call(kReaderOpen, {com::TextVariant(path)}, &ok);
            // Opened means a VT_BOOL holding exactly VARIANT_TRUE; a variant left empty counts as
            // not opened.
            opened = ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE;
            VariantClear(&ok);
            if (!opened) m_sMessage = kOpenFailed;
        }
    }
    if (m_hReaderHost) ShowWindow(m_hReaderHost, opened ? SW_SHOWNA : SW_HIDE);
    m_bOpened = opened;
    // Has to follow the choice of m_sMessage, because Layout measures that text.
    Layout();
    // The tab names the entry's record (the chooser's copy when the data server has none).
    const std::wstring title = record ? record->sTitle : entry.spLiterature ? entry.spLiterature->sTitle : L"";
    bool insert = true;
    // Keeps the strip at one tab: the old one is removed first, and if DeleteItem refuses, no
    // second tab is put beside it.
    if (m_strip.GetItemCount() == 1) insert = m_strip.DeleteItem(0, true, true);
    if (insert) m_strip.InsertItem(0, TabText(title), 0, title, true);
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    MoveWindow(m_strip.m_hWnd, 0, 0, rc.right, kStripHeight, TRUE);
    Call(kReaderOpened, {com::IntVariant(1)}, nullptr, DISPATCH_PROPERTYPUT);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CReadCompareLiterature::Layout() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    // Without an interface factory the message keeps this box in the top left corner. Otherwise
    // the measured size is centred: 330 by 200 in a pane of 800 by 600 goes to left 235, top 200.
    RECT box{0, 0, 330, 200};
    std::shared_ptr<Oru::IUIFactory> factory = CGlobalRes::Instance().GetUIFactory();
    if (factory) {
        HDC dc = GetDC(m_hWnd);
        factory->MeasureSkinItem(L"@50038", dc, &box, -1, m_sMessage.c_str(), 0, 0);
        ReleaseDC(m_hWnd, dc);
        const int w = box.right - box.left, h = box.bottom - box.top;
        box.left = (rc.right - w) / 2;
        box.top = (rc.bottom - h) / 2;
        box.right = box.left + w;
        box.bottom = box.top + h;
    }
    m_rcMessage = box;
    const bool strip = m_strip.m_hWnd && IsWindowVisible(m_strip.m_hWnd);
    if (m_strip.m_hWnd) MoveWindow(m_strip.m_hWnd, 0, 0, rc.right, kStripHeight, TRUE);
    if (m_hReaderHost) {
        // Under a visible strip a pane 600 px high gives the reader y 25 and height 575; max stops
        // the height from going negative in a pane lower than the strip.
        const int top = strip ? kStripHeight : 0;
        SetWindowPos(m_hReaderHost, nullptr, 0, top, rc.right, std::max<int>(0, rc.bottom - top),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

void CReadCompareLiterature::Paint(HDC dc) {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &rc, ground);
    DeleteObject(ground);
    // With a document open the reader's window lies over this ground, so the message parts are not
    // needed.
    if (m_bOpened) return;
    if (std::shared_ptr<Oru::IUIFactory> factory = CGlobalRes::Instance().GetUIFactory()) {
        factory->DrawSkinItem(L"@50037", dc, rc, -1, nullptr, 0, 0);
        factory->DrawSkinItem(L"@50038", dc, m_rcMessage, -1, m_sMessage.c_str(), 0, 0);
    }
}

LRESULT CReadCompareLiterature::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(m_hWnd, &ps);
            Paint(dc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            if (hdr && hdr->hwndFrom == m_strip.m_hWnd && hdr->code == CTCN_CLOSE) {
                // Copies: the callback may end this pane's comparison.
                if (m_fnOnClose) {
                    auto fn = m_fnOnClose;
                    fn(std::wstring(m_sOtherVunGuid), std::wstring(m_sOtherLiteratureGuid));
                }
                return 0;
            }
            BOOL handled = FALSE;
            const LRESULT r = vemo::platform::controls::ReflectNotification(m_hWnd, msg, wParam, lParam, &handled);
            return handled ? r : 0;
        }
        case WM_DESTROY:
            // A parent gets WM_DESTROY before its children are destroyed, so the reader is
            // released while its host window still exists.
            if (m_spReader) {
                m_spReader->Release();
                m_spReader = nullptr;
            }
            return 0;
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

// ---- The view ----------------------------------------------------------------------------------

namespace View {

// The pane windows are destroyed together with this one while m_left and m_right are still alive,
// since members are destroyed after this body. They can therefore handle their own WM_DESTROY.
CReadCompareSplit::~CReadCompareSplit() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CReadCompareSplit::CreateWindowIn(HWND parent, const RECT& rect) {
    static const bool registered =
        RegisterObjectClass<CReadCompareSplit>(kSplitClass, 0, GetSysColorBrush(COLOR_BTNFACE), IDC_SIZEWE);
    if (!registered) return nullptr;
    CreateWindowExW(0, kSplitClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, this);
    return m_hWnd;
}

// Nothing changes for an empty list, a null first entry or a null second one. With entries A and
// B, closing the left tab names B and closing the right one names A; with A alone both panes show
// and name A.
void CReadCompareSplit::CompareLiterature(const LiteratureStructList& entries) {
    if (entries.empty() || !entries[0] || (entries.size() > 1 && !entries[1])) return;
    const SLiteratureStruct& first = *entries[0];
    const SLiteratureStruct& second = entries.size() > 1 ? *entries[1] : *entries[0];
    m_right.m_sOtherVunGuid = first.sVunGuid;
    m_right.m_sOtherLiteratureGuid = LiteratureGuid(first);
    m_left.OpenLiterature(first);
    m_left.m_sOtherVunGuid = second.sVunGuid;
    m_left.m_sOtherLiteratureGuid = LiteratureGuid(second);
    m_right.OpenLiterature(second);
}

bool CReadCompareSplit::ChooseLiterature(HWND owner, LiteratureStructList& chosen) {
    chosen.clear();
    std::shared_ptr<ILinkAide> aide = ILinkAide::NewObj();
    // An answer other than 1 counts as cancelled, and so does an empty list.
    return aide->SelectLiterature(chosen, owner, kChooserTitle, kChooserCount) == 1 && !chosen.empty();
}

// The notification can end this view, so after it the code uses its parameters and singletons but
// no members. The strings arrive as copies for the same reason: a reference into the pane could
// dangle.
void CReadCompareSplit::OnPaneClosed(const std::wstring& vunGuid, const std::wstring& literGuid) {
    IZyMoudle::Instance().Notify(ENotify_Reserved9, nullptr);
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = vunGuid;
    item->sObjGuid = literGuid;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
}

void CReadCompareSplit::Layout() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    // In a view 800 px wide the bar's left edge lies between 0 and 796. The inner max keeps the
    // upper bound from falling below 0 in a view narrower than the bar, which std::clamp does not
    // allow.
    m_bar = std::clamp<int>(m_bar, 0, std::max<int>(0, rc.right - kBarWidth));
    if (m_left.GetHwnd()) MoveWindow(m_left.GetHwnd(), 0, 0, m_bar, rc.bottom, TRUE);
    if (m_right.GetHwnd())
        MoveWindow(m_right.GetHwnd(), m_bar + kBarWidth, 0, std::max<int>(0, rc.right - m_bar - kBarWidth), rc.bottom, TRUE);
}

void CReadCompareSplit::MoveGhost(int x) {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    // The bar is centred on the pointer: x 100 gives the left edge 98. With the mouse captured x
    // can lie outside the view, hence the clamp.
    m_ghostPos = std::clamp<int>(x - kBarWidth / 2, 0, std::max<int>(0, rc.right - kBarWidth));
    if (!m_ghost) {
        static std::once_flag once;
        std::call_once(once, [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &GhostProc;
            wc.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
            wc.lpszClassName = kGhostClass;
            RegisterClassExW(&wc);
        });
        // Created hidden at its target place, so on the first move the old and new positions are
        // equal and nothing behind it is redrawn.
        m_ghost = CreateWindowExW(0, kGhostClass, L"", WS_CHILD | WS_CLIPSIBLINGS, m_ghostPos, 0, kBarWidth, rc.bottom,
                                  m_hWnd, nullptr, nullptr, nullptr);
    }
    // The old place must be read before the move; the two corners are turned from screen into view
    // coordinates.
    RECT was{};
    GetWindowRect(m_ghost, &was);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&was), 2);
    // Above the panes; the place it leaves is drawn again, and it is drawn at the new one.
    SetWindowPos(m_ghost, HWND_TOP, m_ghostPos, 0, kBarWidth, rc.bottom, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (was.left != m_ghostPos) RedrawWindow(m_hWnd, &was, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    InvalidateRect(m_ghost, nullptr, FALSE);
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CReadCompareSplit::EndDrag() {
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this window; with the
    // flag still set that message would call EndDrag again.
    m_dragging = false;
    if (m_ghost) {
        HWND ghost = m_ghost;
        m_ghost = nullptr;
        RECT was{};
        GetWindowRect(ghost, &was);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&was), 2);
        DestroyWindow(ghost);
        // What the ghost covered is drawn again.
        RedrawWindow(m_hWnd, &was, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    if (GetCapture() == m_hWnd) ReleaseCapture();
}

LRESULT CReadCompareSplit::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            RECT rc{};
            GetClientRect(m_hWnd, &rc);
            m_bar = rc.right / 2;
            m_left.Create(m_hWnd);
            m_right.Create(m_hWnd);
            auto closed = [this](std::wstring unit, std::wstring literature) {
                OnPaneClosed(unit, literature);
                return 0;
            };
            m_left.SetCloseCallback(closed);
            m_right.SetCloseCallback(closed);
            Layout();
            return 0;
        }
        case WM_SIZE:
            // A width of 804 puts the bar at 402: the left pane is 402 px wide, the right one
            // starts at 406 and gets 398 px.
            m_bar = LOWORD(lParam) / 2;
            Layout();
            return 0;
        // The panes cover the client area beside the bar, so a press that arrives here was on the
        // bar. The capture keeps the moves coming when the pointer passes over a pane or leaves
        // the view.
        case WM_LBUTTONDOWN:
            m_dragging = true;
            SetCapture(m_hWnd);
            MoveGhost(GET_X_LPARAM(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (m_dragging) MoveGhost(GET_X_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (m_dragging) {
                // No live dragging: the panes move when the button is let go.
                EndDrag();
                // The coordinate keeps its sign, so letting go left of the view gives a negative
                // value, which Layout raises to 0.
                m_bar = GET_X_LPARAM(lParam) - kBarWidth / 2;
                Layout();
                // The bar's new place and the panes at theirs.
                RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window that gains the capture. If another window takes it during a
            // drag, the drag ends without a change to m_bar and the panes keep their widths.
            if (m_dragging && reinterpret_cast<HWND>(lParam) != m_hWnd) EndDrag();
            return 0;
        case WM_NOTIFY: {
            BOOL handled = FALSE;
            const LRESULT r = vemo::platform::controls::ReflectNotification(m_hWnd, msg, wParam, lParam, &handled);
            return handled ? r : 0;
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace View
