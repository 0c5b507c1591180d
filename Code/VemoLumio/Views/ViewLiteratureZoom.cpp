// The reading view's page layouts, zoom and keys: the layout commands with the zoom each
// layout keeps, the zoom commands, the zoom box and keys (SetZoom), the reader's zoom events,
// the page notes' marks on the pages, and the keys the view takes from the thread's loop.

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"

namespace View {

namespace {

namespace com = vemo::platform::com;

constexpr UINT kCmdFirstPage = 32825, kCmdLastPage = 32828, kCmdCopyText = 32908, kCmdPictureNote = 32849;
constexpr UINT kCmdFitPage = 32833, kCmdFitWidth = 32834, kCmdActualSize = 32835;
// Sent to the child of a note pane that holds a message's window: 1 when the pane took it.
constexpr UINT kMsgPaneMessage = 895;
constexpr float kMinFactor = 0.25f, kMaxFactor = 5.0f;
// What the reader may report before the view sets its zoom back.
constexpr double kMinReported = 0.1, kMaxReported = 5.0;

bool SingleColumn(int layout) { return layout == 0 || layout == 1 || layout == 4; }
bool Facing(int layout) { return layout == 2 || layout == 3 || layout == 5; }

// The layout as the reader takes it (0, before any was set, is the single page; 5 facing).
int ReaderLayoutOf(int layout) { return layout == 0 ? 4 : layout == 5 ? 2 : layout; }

// The integer part of a percent, taken so that a factor stored as a float (4.99 is
// 4.98999977) keeps the percent it was given.
int PercentOf(double factor) { return static_cast<int>(std::floor(factor * 100 + 1e-3)); }

bool IsEditControl(HWND h) {
    wchar_t name[64] = {};
    if (!h || !GetClassNameW(h, name, 64)) return false;
    return wcscasecmp(name, L"Edit") == 0 || wcsncasecmp(name, L"RichEdit", 8) == 0;
}

}  // namespace

SLayoutZoom CViewLiterature::LayoutZoom(int layout) const {
    const auto it = m_mapLayoutZoom.find(layout);
    return it == m_mapLayoutZoom.end() ? SLayoutZoom{} : it->second;
}

int CViewLiterature::ZoomMode() const { return LayoutZoom(m_nLayoutMode).kind; }

int CViewLiterature::ZoomPercent() const { return LayoutZoom(m_nLayoutMode).percent; }

void CViewLiterature::RelayoutClient() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    Relayout(rc.right, rc.bottom);
}

void CViewLiterature::SetCommandChecked(UINT id, bool on) {
    if (on) m_checked.insert(id);
    else m_checked.erase(id);
    CGlobalRes::Instance().PostCheckMenu(id, on ? 1 : 0);
}

void CViewLiterature::CheckLayoutMenu(int layout) {
    static const UINT kCommand[6] = {32830, 32829, 32831, 32832, 32830, 32831};
    const UINT on = layout >= 0 && layout <= 5 ? kCommand[layout] : 0;
    for (UINT c = 32829; c <= 32832; ++c) SetCommandChecked(c, c == on);
}

void CViewLiterature::CheckZoomMenu(int kind) {
    SetCommandChecked(kCmdFitPage, kind == 3);
    SetCommandChecked(kCmdFitWidth, kind == 2);
    SetCommandChecked(kCmdActualSize, kind == 1);
}

void CViewLiterature::SetLayoutMode(int mode) {
    if (mode < 1 || mode > 4 || !m_bOpened || !m_spReader) return;
    const bool facing = mode == 2 || mode == 3;
    SetCommandEnabled(kCmdPictureNote, !facing);
    // The facing layouts are laid out from the widest page when the widths differ.
    int page = 0;
    bool moved = false;
    if (facing) {
        page = IntCall(kReaderCurrentPage);
        if (!m_bUniformPageWidth && page != m_nWidestPage) {
            Call(kReaderGoToPage, {com::IntVariant(m_nWidestPage), com::IntVariant(0)});
            moved = true;
        }
    }
    Call(kReaderOpened, {com::IntVariant(facing ? 1 : 0)}, nullptr, DISPATCH_PROPERTYPUT);
    const int left = m_nLayoutMode;
    const bool same = left == mode || (mode == 4 && left == 0);
    // The layout left keeps its zoom whatever the reader reports while it switches.
    const auto kept = m_mapLayoutZoom.find(left);
    const bool keep = !same && kept != m_mapLayoutZoom.end();
    const SLayoutZoom leftZoom = keep ? kept->second : SLayoutZoom{};
    Call(kReaderSetLayout, {com::IntVariant(mode)});
    if (keep) m_mapLayoutZoom[left] = leftZoom;
    if (same) return;
    m_nLayoutMode = mode;
    const auto [entry, made] = m_mapLayoutZoom.try_emplace(mode, SLayoutZoom{100, 2});
    if (made && mode == 3 && m_toolbar.m_hWnd) m_toolbar.SetZoom(100);
    const SLayoutZoom zoom = entry->second;
    CheckLayoutMenu(mode);
    CheckZoomMenu(zoom.kind);
    Call(kReaderSetZoom, {com::IntVariant(zoom.kind), com::FloatVariant(static_cast<float>(zoom.percent / 100.0))});
    if (moved) Call(kReaderGoToPage, {com::IntVariant(page), com::IntVariant(0)});
    SetShowNoteMarks(facing ? 0 : 1);
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) {
        it->second.nLayoutMode = mode;
        it->second.nZoomMode = zoom.kind;
        it->second.nZoom = zoom.percent;
    }
    RelayoutClient();
    PlaceNoteFloatBar();
}

void CViewLiterature::SetZoomMode(int mode) {
    if (mode < 1 || mode > 3 || !m_bOpened || !m_spReader) return;
    SLayoutZoom& entry = m_mapLayoutZoom.try_emplace(m_nLayoutMode, SLayoutZoom{100, mode}).first->second;
    entry.kind = mode;
    CheckZoomMenu(mode);
    Call(kReaderSetZoom, {com::IntVariant(mode), com::FloatVariant(0.0f)});
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) it->second.nZoomMode = mode;
    RelayoutClient();
}

void CViewLiterature::SetZoom(float factor) {
    if (!m_spReader || !m_bOpened || !std::isfinite(factor)) return;
    // Held to the range first: what is kept is what the reader shows.
    factor = std::clamp(factor, kMinFactor, kMaxFactor);
    Call(kReaderZoom, {com::FloatVariant(factor)}, nullptr, DISPATCH_PROPERTYPUT);
    if (IntCall(kReaderLayoutNow) != ReaderLayoutOf(m_nLayoutMode)) return;
    const double zoom = ReaderZoom();
    SLayoutZoom& entry = m_mapLayoutZoom[m_nLayoutMode];
    entry.percent = PercentOf(zoom);
    if (std::fabs(zoom * 100 - 100) < 1e-3) {
        entry.kind = 1;
        Call(kReaderSetZoom, {com::IntVariant(1), com::FloatVariant(0.0f)});
    } else {
        entry.kind = 0;
        Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(static_cast<float>(zoom))});
    }
    CheckZoomMenu(entry.kind);
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) {
        it->second.nZoomMode = entry.kind;
        it->second.nZoom = entry.percent;
    }
    RelayoutClient();
}

// Page navigation: 0 first, 1 previous, 2 next, 3 last, 4 the page given (GotoPage: nothing
// below page 1, the last page beyond it, its number then in the page box).
void CViewLiterature::OnPageRequest(int page, int code) {
    if (!m_bOpened || !m_spReader || m_nPageCount < 1) return;
    int target = m_nCurPage;
    switch (code) {
        case CLiteratureToolBar::kFirstPage: target = 1; break;
        case CLiteratureToolBar::kPrevPage: target = m_nCurPage - 1; break;
        case CLiteratureToolBar::kNextPage: target = m_nCurPage + 1; break;
        case CLiteratureToolBar::kLastPage: target = m_nPageCount; break;
        default:
            if (page < 1) return;
            target = page;
            break;
    }
    target = std::clamp(target, 1, m_nPageCount);
    Call(kReaderGoToPage, {com::IntVariant(target), com::IntVariant(0)});
    OnPageChanged(std::max(1, IntCall(kReaderCurrentPage)));
    if (code == CLiteratureToolBar::kJumpToPage && m_toolbar.m_hWnd) m_toolbar.SetPage(m_nCurPage);
    SyncScrollPos();
}

void CViewLiterature::OnReaderZoomChanged(short flag) {
    if (!m_spReader || !m_bOpened) return;
    const double factor = ReaderZoom();
    if (!std::isfinite(factor) || factor <= 0) return;
    const int current = PercentOf(factor);
    SLayoutZoom& entry = m_mapLayoutZoom.try_emplace(m_nLayoutMode, SLayoutZoom{0, 0}).first->second;
    const int remembered = entry.percent;
    const bool single = m_nLayoutMode == 4 || m_nLayoutMode == 1;
    // The reader's answer to a fit zoom the view restores.
    if (single && (entry.kind == 3 || entry.kind == 2) && m_bRestoring) return;
    if (flag == 0 && (single || !m_bRestoring)) entry = SLayoutZoom{current, 0};
    auto done = [&] {
        if (m_spMarginalia) m_spMarginalia->SetZoom(entry.percent);
    };
    if (flag == 0) {
        const double difference = factor - remembered / 100.0;
        if (difference >= -0.02 && difference < 0.02) {
            RelayoutClient();
            if (m_spMarginalia) m_spMarginalia->SetZoom(remembered);
            return;
        }
        if (factor > kMaxReported) {
            Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(static_cast<float>(kMaxReported))});
            entry.percent = 500;
            if (remembered == 500) return;
            RelayoutClient();
            return done();
        }
        if (factor < kMinReported) {
            Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(1.0f)});
            entry.percent = 100;
            RelayoutClient();
            return done();
        }
    }
    if (!m_bRestoring && flag == 1) entry.kind = 1;
    entry.percent = current;
    RelayoutClient();
    done();
}

void CViewLiterature::OnZoomPercentEvent(int percent) {
    // A percent outside what the view allows is the reader's to mend (event 7 sets it back).
    if (percent < PercentOf(kMinReported) || percent > PercentOf(kMaxReported) || !SingleColumn(m_nLayoutMode) ||
        !m_spMarginalia)
        return;
    m_mapLayoutZoom[m_nLayoutMode].percent = percent;
    m_spMarginalia->SetZoom(percent);
}

void CViewLiterature::SetShowNoteMarks(int value) {
    if (!m_spReader) return;
    m_nShowNoteMarks = value;
    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = static_cast<VARIANT_BOOL>(static_cast<short>(value & 0xFFFF) ? VARIANT_TRUE : VARIANT_FALSE);
    Call(kReaderOption, {com::TextVariant(L"Page::ShowNote"), on});
    Call(kReaderRedraw, {});
}

void CViewLiterature::RestoreLayoutMode(bool singlePage, const SReadState* remembered) {
    m_bRestoring = true;
    if (remembered) {
        m_nLayoutMode = remembered->nLayoutMode >= 1 && remembered->nLayoutMode <= 4 ? remembered->nLayoutMode : 1;
    } else {
        m_nLayoutMode = singlePage ? 4 : 1;
    }
    CheckLayoutMenu(m_nLayoutMode);
    Call(kReaderSetLayout, {com::IntVariant(m_nLayoutMode)});
    m_bRestoring = false;
}

// The reader takes the key as its own keyboard would give it.
bool CViewLiterature::ForwardKeyToReader(MSG* msg) {
    HWND reader = m_hReaderHost ? GetWindow(m_hReaderHost, GW_CHILD) : nullptr;
    if (!reader || !m_spReader) return false;
    SendMessageW(reader, msg->message, msg->wParam, msg->lParam);
    return true;
}

// The thread's messages before they are dispatched. A message for a note pane's window goes
// first to the pane's child that holds it (message 895); keys of the view, its children and
// its page bar act as below; edit boxes (the page bar's page and zoom boxes, the text box)
// keep every key but Enter in the page bar's boxes.
BOOL CViewLiterature::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd || !msg) return FALSE;
    HWND target = msg->hwnd;
    if (m_hMarginalia && target && (target == m_hMarginalia || IsChild(m_hMarginalia, target))) {
        HWND child = target;
        while (child && GetParent(child) != m_hMarginalia) child = GetParent(child);
        if (child && SendMessageW(child, kMsgPaneMessage, 0, reinterpret_cast<LPARAM>(msg)) == 1) return TRUE;
    }
    if (msg->message != WM_KEYDOWN || !target) return FALSE;
    HWND bar = m_toolbar.m_hWnd;
    const bool inBar = bar && (target == bar || IsChild(bar, target));
    if (!inBar && target != m_hWnd && !IsChild(m_hWnd, target)) return FALSE;
    if (inBar && msg->wParam == VK_RETURN) {
        const int id = GetDlgCtrlID(target);
        if (id == CLiteratureToolBar::IDC_ZOOM) {
            std::wstring text;
            m_toolbar.GetZoomText(text);
            if (text.empty()) text = L"100";
            wchar_t* end = nullptr;
            const double percent = std::wcstod(text.c_str(), &end);
            // A text that is not a number asks for nothing.
            if (end != text.c_str() && std::isfinite(percent)) SetZoom(static_cast<float>(percent / 100.0));
            return TRUE;
        }
        if (id == CLiteratureToolBar::IDC_PAGE) {
            int page = 1;
            m_toolbar.GetPageNumber(page);
            OnPageRequest(page, CLiteratureToolBar::kJumpToPage);
            return TRUE;
        }
        return FALSE;
    }
    if (IsEditControl(target) || !m_bOpened || !m_spReader) return FALSE;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool single = SingleColumn(m_nLayoutMode);
    switch (msg->wParam) {
        case VK_PRIOR:
        case VK_NEXT:
            if (!single) return ForwardKeyToReader(msg);
            OnScroll(SB_VERT, msg->wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
            return TRUE;
        case VK_UP:
            if (Facing(m_nLayoutMode)) return ForwardKeyToReader(msg);
            OnScroll(SB_VERT, SB_LINEUP);
            return TRUE;
        case VK_DOWN:
            if (!single) return ForwardKeyToReader(msg);
            OnScroll(SB_VERT, SB_LINEDOWN);
            return TRUE;
        case VK_HOME:
            OnReaderCommand(kCmdFirstPage);
            return TRUE;
        case VK_END:
            OnReaderCommand(kCmdLastPage);
            return TRUE;
        case VK_DELETE:
            // The selected annotation's note; a text or picture selection deletes nothing.
            if (m_nSelKind == 3 && m_spMarginalia && !m_sCurAnnotId.empty()) m_spMarginalia->DeleteNote(m_sCurAnnotId, FALSE, 1);
            return TRUE;
        default: break;
    }
    if (!ctrl) return FALSE;
    switch (msg->wParam) {
        case 'C':
            OnReaderCommand(kCmdCopyText);
            return TRUE;
        case 'F':
            // The bar with the selected text (the text it holds when nothing is selected).
            if (m_hSearchBar) {
                const SReaderSelection selection = ReaderSelection();
                ShowSearchBar(selection.present ? selection.text : SearchBarText());
            }
            return TRUE;
        case 'P':
            // The document printed by the reader while the view shows it.
            if (IsWindowVisible(m_hWnd)) PrintDocument();
            return TRUE;
        case '0':
        case VK_NUMPAD0:
            SetZoom(1.0f);
            return TRUE;
        case VK_OEM_PLUS:
        case VK_ADD:
            SetZoom(static_cast<float>(ReaderZoom() + 0.2));
            return TRUE;
        case VK_OEM_MINUS:
        case VK_SUBTRACT:
            SetZoom(static_cast<float>(ReaderZoom() - 0.2));
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace View
