/*
 * Holds child controls in order and lays them out, scrolls, paints, hit-tests and clones them as a
 * group. Additions end in AddAt, which ties the child to the window and to this parent, and the
 * removal methods pass each child to OnChildRemoved. Layout places the children from m_rect, adds
 * scroll bars where the content is larger than the view, and then hands the scroll offsets down.
 * Child rectangles stay in unscrolled coordinates, so painting shifts the viewport and hit testing
 * shifts the point by the same bar positions. The container must be owned by a shared_ptr, since
 * it hands itself out through shared_from_this.
 */
#include "Code/PaneWorks/CtrlContainer.h"

#include <algorithm>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"

namespace Oru {

// ---- the container ---------------------------------------------------------------------------

CCtrlContainer::~CCtrlContainer() = default;

void CCtrlContainer::PoolReset() {
    ResetContainer();
    CCtrlUnit::PoolReset();
}

void CCtrlContainer::ResetContainer() {
    // The children move to a local first, so m_children is already empty and the fields are back
    // at their defaults by the time the children are released.
    std::vector<std::shared_ptr<CCtrlUnit>> children;
    children.swap(m_children);
    m_hBar.reset();
    m_vBar.reset();
    m_margin = {0, 0, 0, 0};
    m_layout = 0;
    m_scrollType = 0;
    m_lineSize = 20;
    children.clear();
}

BOOL CCtrlContainer::AddChild(std::shared_ptr<ICtrlUnit> child) {
    // A control that implements the interface without being a CCtrlUnit is refused. The rest goes
    // through the virtual AddCtrl, so a derived container sees this child too.
    auto ctrl = std::dynamic_pointer_cast<CCtrlUnit>(child);
    if (!ctrl) return FALSE;
    return AddCtrl(ctrl);
}

BOOL CCtrlContainer::AddCtrl(const std::shared_ptr<CCtrlUnit>& child) { return AddAt(child, m_children.size()); }

BOOL CCtrlContainer::InsertCtrl(const std::shared_ptr<CCtrlUnit>& child, int index) {
    // With three children, -2 inserts at 0 and 9 inserts at 3, the end.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_children.size());
    return AddAt(child, at);
}

BOOL CCtrlContainer::AddAt(const std::shared_ptr<CCtrlUnit>& child, size_t index) {
    if (!child) return FALSE;
    {
        // The lock belongs to the window, so a container that is not attached yet works without
        // one. It is recursive, which lets a thread that already holds it add children.
        std::unique_lock<std::recursive_mutex> g;
        if (m_wnd) {
            g = std::unique_lock<std::recursive_mutex>(m_wnd->lock);
            // Attached before it enters the list, so a child found in the list of an attached
            // container already knows its window.
            child->AttachWindow(m_wnd);
        }
        child->SetParent(std::static_pointer_cast<CCtrlUnit>(shared_from_this()));
        m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    }
    MarkLayoutDirty(TRUE);
    return TRUE;
}

// Common path of the four widget methods: clones the template, gives the clone its new id or name,
// and adds it. A null newId or name keeps what the clone has, and a negative index appends. The
// result stays empty when there is no resource manager, no such template, no clone, or the add is
// refused.
void CCtrlContainer::AddWidgetAt(std::shared_ptr<ICtrlUnit>& out, int widgetId, const int* newId,
                                 const std::wstring* name, int index) {
    out.reset();
    if (!m_mgr) return;
    auto tmpl = std::dynamic_pointer_cast<CCtrlUnit>(m_mgr->GetWidgetTemplate(widgetId));
    if (!tmpl) return;
    std::shared_ptr<CCtrlUnit> clone;
    // Registered under the new id (or the template's) when it is added, not before.
    tmpl->Clone(clone, nullptr);
    if (!clone) return;
    if (newId) clone->SetID(*newId);
    if (name) clone->SetName(*name);
    // Both calls are virtual, so a derived container can keep its own records of the clone.
    const BOOL ok = index < 0 ? AddCtrl(clone) : InsertCtrl(clone, index);
    if (ok) out = clone;
}

void CCtrlContainer::AddWidget(std::shared_ptr<ICtrlUnit>& out, int newId, int widgetId) {
    AddWidgetAt(out, widgetId, &newId, nullptr, -1);
}

void CCtrlContainer::AddWidgetNamed(std::shared_ptr<ICtrlUnit>& out, const wchar_t* name, int widgetId) {
    const std::wstring n = name ? name : L"";
    AddWidgetAt(out, widgetId, nullptr, &n, -1);
}

void CCtrlContainer::InsertWidgetNamed(std::shared_ptr<ICtrlUnit>& out, std::wstring name, int widgetId, int index) {
    // A negative index means append in AddWidgetAt, so it is raised to 0 here: inserting at -1
    // puts the widget first, not last.
    AddWidgetAt(out, widgetId, nullptr, &name, std::max(0, index));
}

void CCtrlContainer::InsertWidget(std::shared_ptr<ICtrlUnit>& out, int newId, int widgetId, int index) {
    AddWidgetAt(out, widgetId, &newId, nullptr, std::max(0, index));
}

// Searches depth first in child order, testing a child before its descendants. A match nested in
// the first child therefore wins over a direct second child with the same id. With directOnly the
// nested containers are not entered.
void CCtrlContainer::FindChild(std::shared_ptr<ICtrlUnit>& out, int id, BOOL directOnly) {
    out.reset();
    for (const auto& child : m_children) {
        if (child->GetID() == id) {
            out = child;
            return;
        }
        if (!directOnly)
            if (auto* box = dynamic_cast<CCtrlContainer*>(child.get())) {
                box->FindChild(out, id, FALSE);
                if (out) return;
            }
    }
}

void CCtrlContainer::GetChildAt(std::shared_ptr<ICtrlUnit>& out, int index) {
    out.reset();
    if (index >= 0 && static_cast<size_t>(index) < m_children.size()) out = m_children[static_cast<size_t>(index)];
}

void CCtrlContainer::OnChildRemoved(const std::shared_ptr<CCtrlUnit>& child) {
    // A removed control is no longer found through its window, nor holds a role there.
    child->DetachWindow();
}

BOOL CCtrlContainer::RemoveChild(const std::shared_ptr<ICtrlUnit>& child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (static_cast<ICtrlUnit*>(it->get()) == child.get()) {
            // Keeps the child alive after the erase, which may drop the last other reference. The
            // hook runs when the child is already out of the list.
            std::shared_ptr<CCtrlUnit> gone = *it;
            m_children.erase(it);
            OnChildRemoved(gone);
            MarkLayoutDirty(TRUE);
            return TRUE;
        }
    return FALSE;
}

// Removes each direct child with this id, not just the first; nested containers are not searched.
// The hooks wait until the loop is over, so whatever they do to m_children cannot invalidate the
// iterator.
BOOL CCtrlContainer::RemoveChildById(int id) {
    std::vector<std::shared_ptr<CCtrlUnit>> gone;
    for (auto it = m_children.begin(); it != m_children.end();) {
        if ((*it)->GetID() == id) {
            gone.push_back(*it);
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& g : gone) OnChildRemoved(g);
    if (gone.empty()) return FALSE;
    MarkLayoutDirty(TRUE);
    return TRUE;
}

BOOL CCtrlContainer::RemoveAllChildren() {
    // Declared outside the locked block, so the children are released after the lock has been
    // given back. The hooks themselves run under the lock.
    std::vector<std::shared_ptr<CCtrlUnit>> gone;
    {
        std::unique_lock<std::recursive_mutex> g;
        if (m_wnd) g = std::unique_lock<std::recursive_mutex>(m_wnd->lock);
        gone.swap(m_children);
        for (const auto& c : gone) OnChildRemoved(c);
    }
    return TRUE;
}

// Direct children only; of several with the same name the first in order is returned.
std::shared_ptr<CCtrlUnit> CCtrlContainer::FindChildByName(const std::wstring& name) const {
    for (const auto& c : m_children)
        if (c->GetName() == name) return c;
    return nullptr;
}

std::shared_ptr<CCtrlUnit> CCtrlContainer::GetChildById(int id) const {
    for (const auto& c : m_children)
        if (c->GetID() == id) return c;
    return nullptr;
}

// Compares by identity, so clones that share an id are told apart. A null or foreign pointer gives
// -1.
int CCtrlContainer::IndexOfChild(const CCtrlUnit* child) const {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

namespace {

void GrowBounds(RECT& bounds, const RECT& r) {
    // An all-zero rectangle stands for no bounds yet. Without this case a first child at
    // 50,50,90,70 would give 0,0,90,70, because the origin would be taken in.
    if (bounds.left == 0 && bounds.top == 0 && bounds.right == 0 && bounds.bottom == 0) {
        bounds = r;
        return;
    }
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
}

}  // namespace

// Places the visible children one after another inside the area less the margins, and returns the
// size they need as a rectangle at the origin. Children covering 10,10,110,60 with margins of 10
// give 0,0,120,70. Passing an area lays them out in that one instead of m_rect.
RECT CCtrlContainer::LayoutChildRects(const RECT* areaIn) {
    const RECT own = areaIn ? *areaIn : m_rect;
    const RECT area{own.left + m_margin.left, own.top + m_margin.top, own.right - m_margin.right,
                    own.bottom - m_margin.bottom};
    RECT previous;
    // The first child has no predecessor, so it gets an empty one: a strip without height along
    // the top for layout 1, a strip without width along the left for layout 2, otherwise the top
    // left corner.
    if (m_layout == 1)
        previous = {area.left, area.top, area.right, area.top};
    else if (m_layout == 2)
        previous = {area.left, area.top, area.left, area.bottom};
    else
        previous = {area.left, area.top, area.left, area.top};
    RECT bounds{0, 0, 0, 0};
    for (const auto& child : m_children) {
        // A hidden child takes no room and does not become the predecessor of the next one.
        if (child->IsHidden()) continue;
        child->Layout(area, previous, bounds);
        child->GetRect(&previous, 0);
        GrowBounds(bounds, previous);
    }
    return {0, 0, bounds.right - bounds.left + m_margin.left + m_margin.right,
            bounds.bottom - bounds.top + m_margin.top + m_margin.bottom};
}

void CCtrlContainer::LayoutChildren() {
    if (m_children.empty()) {
        m_hBar.reset();
        m_vBar.reset();
        return;
    }
    // Marked dirty so that sizes cached by an earlier measurement are not reused in this pass.
    for (const auto& child : m_children) child->MarkLayoutDirty(TRUE);
    const RECT content = LayoutChildRects(nullptr);
    // The first pass measured the content against the full rectangle. The bars are decided from
    // that size, and the second pass places the children in the area the bars leave; its own
    // result is not used.
    if (m_scrollType != 0) {
        const RECT client = UpdateScrollBars(m_rect, content);
        LayoutChildRects(&client);
    }
    // Bars may have come or gone, so the children get their offsets again from the present bar
    // positions.
    SetScrollOffset(m_scrollX, m_scrollY);
    Invalidate(FALSE);
}

RECT CCtrlContainer::Layout(RECT parent, RECT previous, RECT bounds) {
    // The base goes first, because LayoutChildren places the children from m_rect.
    CCtrlUnit::Layout(parent, previous, bounds);
    LayoutChildren();
    return m_rect;
}

RECT CCtrlContainer::GetContentSize() {
    // The measured size is kept until the layout is marked dirty again, so repeated calls do not
    // walk the children.
    if (!m_layoutDirty) return m_content;
    const RECT none{0, 0, 0, 0};
    RECT previous = none, bounds = none;
    for (const auto& child : m_children) {
        if (child->IsHidden()) continue;
        // Measured against an empty parent, which leaves the children with provisional rectangles
        // until the next LayoutChildren places them.
        child->Layout(none, previous, bounds);
        child->GetRect(&previous, 0);
        GrowBounds(bounds, previous);
    }
    RECT size{0, 0, bounds.right - bounds.left + m_margin.left + m_margin.right,
              bounds.bottom - bounds.top + m_margin.top + m_margin.bottom};
    const RECT own = CCtrlUnit::GetContentSize();
    if (!IsRectEmpty(&own)) {
        RECT u;
        UnionRect(&u, &size, &own);
        size = u;
    }
    m_content = size;
    m_layoutDirty = FALSE;
    return m_content;
}

// Creates, updates or drops the two bars and returns the view less the room they take. In
// m_scrollType bit 1 allows the vertical bar and bit 2 the horizontal one, so 3 allows both.
// Content exactly as large as the view gets no bar. For a 200 by 100 view, 150 by 300 content and
// type 1, only the vertical bar appears.
RECT CCtrlContainer::UpdateScrollBars(const RECT& view, const RECT& content) {
    const int viewW = view.right - view.left, viewH = view.bottom - view.top;
    const int contentW = content.right - content.left, contentH = content.bottom - content.top;
    const bool needH = contentW > viewW && (m_scrollType & 2);
    const bool needV = contentH > viewH && (m_scrollType & 1);
    RECT client = view;
    auto self = std::static_pointer_cast<CCtrlContainer>(shared_from_this());
    // The container owns the bars and the bars own this handler, so a strong reference here would
    // form a cycle that keeps all of them alive.
    auto handler = [weak = std::weak_ptr<CCtrlContainer>(self)](EVENTTYPE e, std::shared_ptr<CCtrlUnit> c, UINT w,
                                                                  LPARAM l) {
        auto box = weak.lock();
        return box ? box->OnScrollBarEvent(e, std::move(c), w, l) : 0;
    };
    auto prepare = [&](std::shared_ptr<CCtrlScrollbar>& bar, int orientation) {
        // An existing bar is reused, so its position is not lost with every layout; a bar that is
        // no longer needed is dropped together with its position.
        if (!bar) {
            bar = std::make_shared<CCtrlScrollbar>(orientation);
            bar->SetParent(self);
        }
        if (m_wnd) bar->AttachWindow(m_wnd);
    };
    if (needH) {
        prepare(m_hBar, 2);
        m_hBar->SetEventFunction(handler, UIEVENT_HSCROLL);
        m_hBar->SetRange(contentW);
        // When both bars show, each gives up one thickness, in its page as well as its rectangle,
        // so they do not overlap in the corner.
        m_hBar->SetPage(viewW - (needV ? SCROLLBAR_THICKNESS : 0));
        m_hBar->SetLineStep(m_lineSize);
        m_hBar->SetRect(view.left, view.bottom - SCROLLBAR_THICKNESS, view.right - (needV ? SCROLLBAR_THICKNESS : 0),
                        view.bottom);
        m_hBar->SetScrollOffset(m_scrollX, m_scrollY);
        client.bottom -= SCROLLBAR_THICKNESS;
    } else {
        m_hBar.reset();
    }
    if (needV) {
        prepare(m_vBar, 1);
        m_vBar->SetEventFunction(handler, UIEVENT_HSCROLL);
        m_vBar->SetRange(contentH);
        m_vBar->SetPage(viewH - (needH ? SCROLLBAR_THICKNESS : 0));
        m_vBar->SetLineStep(m_lineSize);
        m_vBar->SetRect(view.right - SCROLLBAR_THICKNESS, view.top, view.right,
                        view.bottom - (needH ? SCROLLBAR_THICKNESS : 0));
        m_vBar->SetScrollOffset(m_scrollX, m_scrollY);
        client.right -= SCROLLBAR_THICKNESS;
    } else {
        m_vBar.reset();
    }
    return client;
}

int CCtrlContainer::OnScrollBarEvent(EVENTTYPE, std::shared_ptr<CCtrlUnit>, UINT, LPARAM) {
    // It does not matter which bar moved, since SetScrollOffset reads both positions.
    SetScrollOffset(m_scrollX, m_scrollY);
    Invalidate(FALSE);
    return 1;
}

void CCtrlContainer::SetScrollOffset(int x, int y) {
    // The base receives the offset from outside, without this container's own bars; the children
    // get the sum. With 30 from outside and the vertical bar at 50 they get 80. Repeating the call
    // with the same arguments therefore does not add the bars twice.
    CCtrlUnit::SetScrollOffset(x, y);
    if (m_hBar) x += m_hBar->GetPos();
    if (m_vBar) y += m_vBar->GetPos();
    for (const auto& child : m_children) child->SetScrollOffset(x, y);
}

void CCtrlContainer::DrawContent(HDC hdc, RECT, int drawState) {
    const int dx = m_hBar ? m_hBar->GetPos() : 0, dy = m_vBar ? m_vBar->GetPos() : 0;
    POINT old{};
    // Shifting the viewport lets children paint at their unscrolled rectangles: with the vertical
    // bar at 50, a child at 60 appears at 10.
    OffsetViewportOrgEx(hdc, -dx, -dy, &old);
    // Children outside the clip are not painted at all (a long list repaints one row, not
    // every row's clipping).
    RECT clip{};
    // Read after the shift, because GetClipBox answers in logical coordinates and so matches the
    // child rectangles. If it fails, every visible child is painted; with an empty region none is.
    const int clipKind = GetClipBox(hdc, &clip);
    for (const auto& child : m_children) {
        if (child->IsHidden()) continue;
        RECT r{}, common{};
        if (clipKind != ERROR && (clipKind == NULLREGION || !IntersectRect(&common, child->GetRect(&r, 0), &clip))) {
            child->SkipPaint();
            continue;
        }
        child->Paint(hdc, drawState);
    }
    // Restored before the bars are painted, as they stay in place while the content moves.
    SetViewportOrgEx(hdc, old.x, old.y, nullptr);
    if (m_hBar) m_hBar->Paint(hdc, drawState);
    if (m_vBar) m_vBar->Paint(hdc, drawState);
}

// Returns TRUE for any point inside, whether or not a child took it. The left and top edges belong
// to the container, the right and bottom ones do not.
BOOL CCtrlContainer::HitTest(int x, int y, UINT msg) {
    if (x < m_rect.left || x >= m_rect.right || y < m_rect.top || y >= m_rect.bottom) return FALSE;
    int cx = x, cy = y;
    if (m_hBar) {
        const BOOL took = m_hBar->HitTest(x, y, msg);
        m_hBar->Invalidate(FALSE);
        if (took) return TRUE;
        // The bars are tested at the raw point, the children at the scrolled one: y 40 with the
        // vertical bar at 100 looks for a child at 140.
        cx = x + m_hBar->GetPos();
    }
    if (m_vBar) {
        const BOOL took = m_vBar->HitTest(x, y, msg);
        m_vBar->Invalidate(FALSE);
        if (took) return TRUE;
        cy = y + m_vBar->GetPos();
    }
    // Runs backwards because later children are painted over earlier ones, so the topmost child
    // gets the first chance.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->IsHidden()) continue;
        if ((*it)->HitTest(cx, cy, msg)) return TRUE;
    }
    // The container claims the hit only if no other control holds it yet.
    if (m_wnd && !m_wnd->hitCtrl) m_wnd->hitCtrl = shared_from_this();
    return TRUE;
}

void CCtrlContainer::AttachWindow(const std::shared_ptr<CUIWndInfo>& window) {
    CCtrlUnit::AttachWindow(window);
    if (m_hBar) m_hBar->AttachWindow(window);
    if (m_vBar) m_vBar->AttachWindow(window);
    for (const auto& child : m_children) child->AttachWindow(window);
}

void CCtrlContainer::DetachWindow() {
    // Children and bars let go of the window before the container does, the reverse of
    // AttachWindow.
    for (const auto& child : m_children) child->DetachWindow();
    if (m_hBar) m_hBar->DetachWindow();
    if (m_vBar) m_vBar->DetachWindow();
    CCtrlUnit::DetachWindow();
}

int CCtrlContainer::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    // Keys and wheel are handled here only while a vertical bar exists; otherwise they go on to
    // the base.
    if (m_vBar) {
        if (msg == WM_KEYDOWN) {
            // The event handler is asked first, and a nonzero answer suppresses the scrolling.
            if ((m_eventMask & UIEVENT_KEYDOWN) && m_event &&
                m_event(UIEVENT_KEYDOWN, shared_from_this(), static_cast<UINT>(wParam), lParam))
                return 1;
            switch (wParam) {
                case VK_PRIOR: m_vBar->PageUp(); return 1;
                case VK_NEXT: m_vBar->PageDown(); return 1;
                case VK_UP: m_vBar->LineUp(); return 1;
                case VK_DOWN: m_vBar->LineDown(); return 1;
                default: break;
            }
        } else if (msg == WM_MOUSEWHEEL) {
            if ((m_eventMask & UIEVENT_SCROLLWHEEL) && m_event &&
                m_event(UIEVENT_SCROLLWHEEL, shared_from_this(), static_cast<UINT>(wParam), lParam))
                return 1;
            const short delta = static_cast<short>(HIWORD(wParam));
            // One message moves one line whatever its size: 120 and 240 both go up once, and so
            // does 0.
            if (delta >= 0)
                m_vBar->LineUp();
            else
                m_vBar->LineDown();
            return 1;
        }
    }
    return CCtrlUnit::ProcessUIMessage(msg, wParam, lParam, handled);
}

BOOL CCtrlContainer::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    CCtrlUnit::InitFromXml(doc, mgr, window);
    ParseAttrInt(&m_lineSize, L"linesize", doc, mgr);
    RECT margin = m_margin;
    if (ParseAttrRect(&margin, L"margin", doc, mgr)) m_margin = margin;
    // Layout 1 also allows the vertical bar and layout 2 the horizontal one. "scrolltype" is read
    // afterwards so that it can override this, for example with 0 for no bars.
    if (ParseAttrInt(&m_layout, L"layout", doc, mgr) && (m_layout == 1 || m_layout == 2)) m_scrollType = m_layout;
    ParseAttrInt(&m_scrollType, L"scrolltype", doc, mgr);
    // Children are made by the resource manager. Without one the method returns before it enters
    // the element, so the document's position stays as it was.
    if (!mgr) return TRUE;
    doc.IntoElem();
    while (doc.FindElem()) {
        // Reset for each element, because an absent attribute leaves the target untouched and the
        // previous count would carry over.
        int repeat = 0;
        ParseAttrInt(&repeat, L"repeat", doc, mgr);
        if (repeat > CUIResMgr::kMaxRepeat) {
            // Beyond the limit or beyond the value's range (read as the largest int).
            const std::wstring text = doc.GetAttrib(L"repeat");
            EngineLog(L"DUIResMgr", L"Oru::CCtrlContainer::InitFromXml", __LINE__, 3, L"repeat %s out of range, element left out",
                      text.c_str());
            continue;
        }
        auto child = std::dynamic_pointer_cast<CCtrlUnit>(mgr->NewWidget(doc));
        if (!child) continue;
        // Without a repeat the parsed child itself is added. With one it serves as a pattern and
        // only its clones are added, so 1 gives one clone and a negative count gives nothing. The
        // whole number of controls is requested beforehand: a subtree of 4 repeated 50 times asks
        // for 200, and a refusal adds none.
        if (repeat == 0) {
            AddCtrl(child);
        } else if (repeat > 0 &&
                   mgr->TakeControls(CUIResMgr::TreeSize(child.get()) * static_cast<size_t>(repeat),
                                     L"Oru::CCtrlContainer::InitFromXml")) {
            for (int i = 0; i < repeat; ++i) {
                std::shared_ptr<CCtrlUnit> copy;
                child->Clone(copy, window);
                if (copy) AddCtrl(copy);
            }
        }
    }
    // Pairs with IntoElem, so the caller's walk goes on from this element.
    doc.OutOfElem();
    return TRUE;
}

void CCtrlContainer::CloneContainer(const std::shared_ptr<CCtrlContainer>& t, const std::shared_ptr<CUIWndInfo>& window) {
    // Bars are not copied; the clone makes its own when it is laid out. Children are cloned in
    // order and go through the target's virtual AddCtrl, so a derived target can record them.
    t->m_layout = m_layout;
    t->m_scrollType = m_scrollType;
    t->m_margin = m_margin;
    t->m_lineSize = m_lineSize;
    for (const auto& child : m_children) {
        std::shared_ptr<CCtrlUnit> copy;
        child->Clone(copy, window);
        if (copy) t->AddCtrl(copy);
    }
}

void CCtrlContainer::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    // A derived class creates its own type and passes it in, so a plain container is made only for
    // an empty target.
    if (!target) target = CUIObjPool<CCtrlContainer>::Create();
    if (auto box = std::dynamic_pointer_cast<CCtrlContainer>(target)) CloneContainer(box, window);
    CloneBase(target, window);
}

void CCtrlContainer::PlayGif(BOOL pause, int controlId) {
    // A hidden child is passed over, and with it whatever it contains.
    for (const auto& child : m_children)
        if (!child->IsHidden()) child->PlayGif(pause, controlId);
}

void CCtrlContainer::ScrollTo(const std::shared_ptr<CCtrlUnit>& child, bool, bool) {
    if (child) {
        RECT k{};
        child->GetRect(&k, 0);
        const RECT& c = m_rect;
        // Both directions put the child at four tenths of the view from its start.
        if (m_hBar) m_hBar->SetPos(static_cast<int>(k.left - (c.right - c.left) * 0.4));
        // In a view 200 high that starts at 0, a child at 500 gives 500 - 80 = 420, so it appears
        // at 80.
        if (m_vBar) m_vBar->SetPos(static_cast<int>(k.top - (c.bottom - c.top) * 0.4));
    }
    // The whole client area is repainted even without a child, in which case no bar has moved.
    if (m_wnd && m_wnd->hwnd) {
        RECT client{};
        GetClientRect(m_wnd->hwnd, &client);
        m_wnd->AddDirty(client);
        InvalidateRect(m_wnd->hwnd, nullptr, FALSE);
    }
}

// An unknown id passes a null child on, which leaves the position alone but still repaints.
void CCtrlContainer::ScrollToChild(int id) { ScrollTo(GetChildById(id), true, true); }

void CCtrlContainer::ScrollToChildAt(int index) {
    // Unlike an unknown id or name, an index out of range returns without a repaint.
    if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return;
    ScrollTo(m_children[static_cast<size_t>(index)], true, true);
}

void CCtrlContainer::ScrollToChildNamed(std::wstring name) { ScrollTo(FindChildByName(name), true, true); }

}  // namespace Oru
