#include "Code/VemoLumio/Frame/WndToolbar.h"

#include <algorithm>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Controls/Menus.h"

namespace {

bool EqualRects(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The child's rectangle for the overflow rule: its last painted part when it has one, else its
// layout rectangle.
RECT ToolRect(Oru::ICtrlUnit& tool) {
    RECT painted{}, laid{};
    tool.GetRect(&painted, 2);
    if (!Empty(painted)) return painted;
    tool.GetRect(&laid, 0);
    return laid;
}

}  // namespace

CWndToolbar::CWndToolbar() {
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        m_toolbar = factory->CreateUIWindow(kWindowId, nullptr, TRUE);
        m_more = factory->CreateUIWindow(kMoreWindowId, nullptr, TRUE);
    }
}

CWndToolbar::~CWndToolbar() {
    m_more.reset();
    m_toolbar.reset();
}

int CWndToolbar::LayoutForKind(int kind) {
    switch (kind) {
        case eItemVunRoot:
            return 900009;
        case eItemVunOpened:
            return 900001;
        case eItemFolder:
            return 900002;
        case eItemLiterature:
            return 900003;
        case eItemNoteRoot:
        case eItemNoteThesis:
        case eItemNoteLabels:
        case eItemNoteLabel:
        case eItemNoteByTime:
        case eItemNoteToday:
        case eItemNoteWeek:
        case eItemNoteMonth:
        case 16:
        case eItemNoteByDate:
        case eItemNoteImportant:
            return 900004;
        case eItemRecycleNote:
            return 900007;
        case eItemRecycleVun:
            return 900010;
        case eItemRecycleLiterature:
            return 900008;
        case eItemThesisReport:
            return 900005;
        default:
            return 900006;
    }
}

HWND CWndToolbar::Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle) {
    m_parent = parent;
    if (m_toolbar && !m_hWnd) {
        m_hWnd = m_toolbar->Create(parent, style, exStyle, &rect);
        m_toolbar->SetNotifyWnd(parent);
    }
    if (m_more && !m_hMore) {
        m_more->SetEventHandler([this](Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>&, UINT, LPARAM) {
            return OnMoreClick();
        });
        const RECT at{rect.right - kMoreWidth, rect.top, rect.right, rect.bottom};
        m_hMore = m_more->Create(parent, style, exStyle, &at);
        if (m_hMore) ::ShowWindow(m_hMore, SW_HIDE);
    }
    return m_hWnd;
}

void CWndToolbar::RaiseMore() {
    if (!m_hMore) return;
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(m_hMore, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
    ::SetWindowPos(m_hMore, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
    ::SetWindowPos(m_hMore, HWND_TOP, 0, 0, 0, 0, kKeep);
}

int CWndToolbar::Move(int left, int top, int right, int bottom) {
    if (!m_hWnd) return 0;
    ::MoveWindow(m_hWnd, left, top, right - left, bottom - top, TRUE);
    const RECT rect{left, top, right, bottom};
    // The same rectangle again is not laid out anew: the more button stays right of the last
    // tool shown instead of moving to the right end.
    const int moreX = m_moreX >= 0 && EqualRects(rect, m_rect) ? m_moreX : right - 20;
    if (m_hMore) ::MoveWindow(m_hMore, moreX, top, kMoreWidth, bottom - top, TRUE);
    RaiseMore();
    Layout(left, top, right, bottom, true);
    return 1;
}

std::shared_ptr<Oru::ICtrlUnit> CWndToolbar::Container(int id) const {
    std::shared_ptr<Oru::ICtrlUnit> found;
    if (m_toolbar) m_toolbar->FindCtrl(found, id);
    return found;
}

std::shared_ptr<Oru::ICtrlUnit> CWndToolbar::ShownContainer() const {
    for (int id = kFirstLayout; id <= kLastSearched; ++id)
        if (auto c = Container(id); c && c->IsVisible()) return c;
    return nullptr;
}

void CWndToolbar::SwitchLayout(const std::shared_ptr<SItemData>& item) {
    if (item) SwitchLayoutForKind(item->nType);
}

void CWndToolbar::SwitchLayoutForKind(int kind) {
    const int layout = LayoutForKind(kind);
    if (layout == m_layout) return;
    if (auto next = Container(layout)) next->Show(TRUE, TRUE, TRUE);
    if (auto current = Container(m_layout)) current->Show(FALSE, TRUE, TRUE);
    m_layout = layout;
    if (m_toolbar) m_toolbar->PostRelayout(1);
    Layout(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, false);
}

void CWndToolbar::Layout(int left, int top, int right, int bottom, bool skipIfSame) {
    const RECT rect{left, top, right, bottom};
    if (skipIfSame && EqualRects(rect, m_rect)) return;
    m_rect = rect;
    auto shown = ShownContainer();
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(shown.get());
    if (!box) return;
    ++m_passes;
    m_overflow.clear();
    int overflowAt = -1, widest = 0;
    const int limit = m_rect.right - 20;
    const int count = box->GetChildCount(0);
    std::shared_ptr<Oru::ICtrlUnit> previous;
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> tool;
        box->GetChildAt(tool, i);
        if (!tool) continue;
        const RECT r = ToolRect(*tool);
        if (r.right > limit || overflowAt >= 0) {
            tool->Show(FALSE, FALSE, FALSE);
            if (overflowAt < 0) {
                if (i > 0 && previous && previous->GetID() < 1) previous->Show(FALSE, FALSE, FALSE);
                overflowAt = i;
            }
            if (tool->GetID() > 0) m_overflow.insert(tool->GetID());
        } else {
            tool->Show(TRUE, FALSE, FALSE);
            widest = std::max(widest, static_cast<int>(r.right));
        }
        previous = tool;
    }
    if (m_toolbar) m_toolbar->PostRelayout(1);
    m_moreX = widest + 2;
    if (m_hMore) {
        ::MoveWindow(m_hMore, widest + 2, m_rect.top, kMoreWidth, m_rect.bottom - m_rect.top, TRUE);
        RaiseMore();
        ::ShowWindow(m_hMore, overflowAt >= 0 ? SW_SHOWNA : SW_HIDE);
    }
}

bool CWndToolbar::MoreShown() const { return m_hMore && ::IsWindowVisible(m_hMore); }

std::vector<CWndToolbar::STool> CWndToolbar::Tools() const {
    std::vector<STool> out;
    auto shown = Container(m_layout);
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(shown.get());
    if (!box) return out;
    for (int i = 0, n = box->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> tool;
        box->GetChildAt(tool, i);
        if (!tool) continue;
        STool t;
        t.id = tool->GetID();
        t.shown = tool->IsVisible() != FALSE;
        tool->GetRect(&t.rect, 0);
        out.push_back(t);
    }
    return out;
}

bool CWndToolbar::ForTool(int container, UINT id, void (*apply)(Oru::ICtrlUnit&, int), int value) {
    auto c = Container(container);
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(c.get());
    if (!box) return false;
    std::shared_ptr<Oru::ICtrlUnit> tool;
    box->FindChild(tool, static_cast<int>(id), TRUE);
    if (!tool) return false;
    apply(*tool, value);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

bool CWndToolbar::EnableItem(UINT id, bool enable) {
    return ForTool(m_layout, id, [](Oru::ICtrlUnit& t, int v) { t.Enable(v); }, enable);
}

bool CWndToolbar::SetItemCheck(UINT id, int check) {
    return ForTool(m_layout, id,
                   [](Oru::ICtrlUnit& t, int v) {
                       if (auto* item = dynamic_cast<Oru::ICtrlCheckItem*>(&t)) item->SetCheck(v);
                   },
                   check);
}

bool CWndToolbar::EnableItem32960(bool enable) {
    return ForTool(kSearchContainer, 32960, [](Oru::ICtrlUnit& t, int v) { t.Enable(v); }, enable);
}

bool CWndToolbar::EnableReportItem(bool enable) {
    return ForTool(900010, 32860, [](Oru::ICtrlUnit& t, int v) { t.Enable(v); }, enable);
}

bool CWndToolbar::ShowItem32894(bool show) {
    std::shared_ptr<Oru::ICtrlUnit> tool;
    if (m_toolbar) m_toolbar->FindCtrl(tool, 32894);
    if (!tool) return false;
    tool->Show(show, TRUE, TRUE);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

int CWndToolbar::OnMoreClick() {
    CGlobalRes& res = CGlobalRes::Instance();
    res.InitCommandCaptions();
    HMENU menu = CreatePopupMenu();
    m_lastMenu.clear();
    for (int id : m_overflow) {
        std::wstring text;
        if (auto it = res.m_mapCommandCaption.find(id); it != res.m_mapCommandCaption.end()) text = it->second;
        if (text.empty()) {
            std::shared_ptr<Oru::ICtrlUnit> tool;
            if (m_toolbar) m_toolbar->FindCtrl(tool, id);
            if (tool) text = tool->GetText();
        }
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), text.c_str());
        m_lastMenu.push_back(id);
    }
    POINT at{0, 0};
    if (m_more) {
        std::shared_ptr<Oru::ICtrlUnit> button;
        m_more->FindCtrl(button, kMoreButtonId);
        if (button) {
            RECT r{};
            button->GetRect(&r, 1);
            at = POINT{r.left, r.bottom};
        }
    }
    if (m_hMore) ClientToScreen(m_hMore, &at);
    res.TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, nullptr);
    DestroyMenu(menu);
    return 1;
}
