/*
 * Lets the user edit a page body in place in a window: input goes to a text editor that counts
 * flat positions, while the editing commands hold the same selection as node and offset points.
 * FlatPosition and PointAt translate between the two, Pull carrying the commands' selection to the
 * editor and Push carrying the editor's back. m_known and m_pushed remember the markup and
 * selection last exchanged, so that neither side mistakes its own change for the other's. Attach
 * comes first, since input is refused without it; edits then run from BeforeEdit to
 * ContentChanged, and Paint lays out again when something is stale.
 */
#include "Platform/Html/StandInEdit.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/PageEditing.h"

namespace vemo::platform::html::detail {

namespace {

constexpr size_t npos = std::wstring::npos;
// As the stand-in draws a page that is not edited: 宋体 of 14 pixels, 8 pixels from the edges.
const wchar_t kSheet[] = L"body { margin: 8px; font-family: 宋体; font-size: 14px; } p { margin-top: 0px; margin-bottom: 0px; }";
constexpr int kWheelStep = 48;

// Positions are those of RegionText: a text covers its characters, while a picture or line break
// takes one unit, so its end is start + 1. `order` counts from 0 with the body itself left out.
struct Leaf {
    PageNode* node;
    size_t order;  // its place among the body's nodes
    size_t start, end;
    bool text;
};

// The texts, line breaks and pictures of the body in document order with their positions,
// and every node's place in that order.
void Walk(PageNode& node, std::vector<PageNode*>* order) {
    for (const auto& k : node.Children()) {
        order->push_back(k.get());
        Walk(*k, order);
    }
}

// An empty block gets no leaf though it may have a position; PointAt and FlatPosition look those
// up through ContentStartOf.
std::vector<Leaf> LeavesOf(PageNode& body, const RegionText& text, std::vector<PageNode*>* order) {
    order->clear();
    Walk(body, order);
    std::vector<Leaf> leaves;
    for (size_t i = 0; i < order->size(); ++i) {
        PageNode* n = (*order)[i];
        if (n->IsText()) {
            const size_t at = text.PositionOf(n, 0);
            if (at != npos) leaves.push_back({n, i, at, text.PositionOf(n, n->TextValue().size()), true});
        } else if (const size_t at = text.UnitOf(n); at != npos && n->Children().empty() && !IsBlockTag(n->Tag())) {
            leaves.push_back({n, i, at, at + 1, false});
        }
    }
    return leaves;
}

size_t IndexIn(const PageNode* child) {
    const PageNode* parent = child->Parent();
    if (!parent) return 0;
    const auto& kids = parent->Children();
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].get() == child) return i;
    return kids.size();
}

}  // namespace

// A point without a node means the end of the text, as does a text node that RegionText gives no
// position.
size_t FlatPosition(PageNode& body, const EditPoint& point) {
    const RegionText text(body, false);
    if (!point.node) return text.Size();
    if (point.node->IsText()) {
        const size_t at = text.PositionOf(point.node, point.offset);
        return at == npos ? text.Size() : at;
    }
    std::vector<PageNode*> order;
    const std::vector<Leaf> leaves = LeavesOf(body, text, &order);
    auto place = [&](const PageNode* n) -> size_t {
        if (n == &body) return 0;
        const auto it = std::find(order.begin(), order.end(), n);
        return it == order.end() ? order.size() : static_cast<size_t>(it - order.begin()) + 1;
    };
    // Places counted with the body as 0 and its descendants from 1.
    const auto& kids = point.node->Children();
    if (point.offset < kids.size()) {
        const size_t from = place(kids[point.offset].get());
        // The first leaf at or after the child the point stands before. In <p>ab</p><p>cd</p>, the
        // point {body, 1} has the second p at place 3; "ab" is at place 2 and "cd" at 4, so the
        // start of "cd" is the answer.
        for (const Leaf& l : leaves)
            if (l.order + 1 >= from) return l.start;
        return text.Size();
    }
    // After the element's last child: the end of the last thing inside it.
    const size_t first = place(point.node);
    size_t last = first;
    // Following the last children down gives the highest place in the subtree. For {body, 2} in
    // the same example it ends at 4, so the leaves in places 1 to 4 count and the end of "cd"
    // wins.
    for (const PageNode* n = point.node; n && !n->Children().empty(); n = n->Children().back().get())
        last = place(n->Children().back().get());
    size_t at = npos;
    for (const Leaf& l : leaves)
        if (l.order + 1 > first && l.order + 1 <= last) at = l.end;
    if (at != npos) return at;
    // Nothing inside has a position: an empty block answers with its own content start, another
    // element with the next leaf after it.
    if (const size_t start = text.ContentStartOf(point.node); start != npos) return start;
    for (const Leaf& l : leaves)
        if (l.order + 1 > last) return l.start;
    return text.Size();
}

// The way back from FlatPosition, though not always to the same point: {body, 0} before <p>ab</p>
// comes back as offset 0 in "ab". Texts are tried first, and where two touch at one position the
// earlier one's end is taken.
EditPoint PointAt(PageNode& body, size_t position) {
    const RegionText text(body, false);
    std::vector<PageNode*> order;
    const std::vector<Leaf> leaves = LeavesOf(body, text, &order);
    position = std::min(position, text.Size());
    for (const Leaf& l : leaves)
        if (l.text && l.start <= position && position <= l.end) return {l.node, position - l.start};
    // Reached only when no text touches the position, as between two pictures; the point is then
    // the parent with the index before or after the leaf.
    for (const Leaf& l : leaves) {
        if (l.text) continue;
        if (position == l.start) return {l.node->Parent(), IndexIn(l.node)};
        if (position == l.end) return {l.node->Parent(), IndexIn(l.node) + 1};
    }
    // An empty block.
    for (PageNode* n : order)
        if (!n->IsText() && n->Children().empty() && text.ContentStartOf(n) == position) return {n, 0};
    return {&body, body.Children().size()};
}

StandInEdit::StandInEdit(HWND view, std::function<void()> commit) : m_view(view), m_commit(std::move(commit)) {
    m_sheet.Parse(kSheet);
}

StandInEdit::~StandInEdit() {
    if (GetFocus() == m_view) m_caret.Forget();
}

// Keeps bare pointers, so the commands and their body must outlive their use here. The editor gets
// its region before Pull, which selects in it.
void StandInEdit::Attach(EditingCommands& editing) {
    PageNode* body = &editing.Body();
    if (&editing != m_editing || body != m_body) {
        m_editor.Forget();
        m_editing = &editing;
        m_body = body;
        m_editor.SetRegion(body, false);
        m_pushed = EditRange{{nullptr, 0}, {nullptr, 0}};
        m_dirty = true;
    }
    Pull();
}

// Compares the whole markup as text, so a change made by anyone is noticed without notification;
// with markup and points unchanged it leaves the editor's selection alone.
void StandInEdit::Pull() {
    if (!m_editing) return;
    const EditRange& now = m_editing->Selection();
    auto same = [](const EditPoint& a, const EditPoint& b) { return a.node == b.node && a.offset == b.offset; };
    const std::wstring markup = m_body->InnerHTML();
    const bool changed = markup != m_known;
    if (!changed && same(now.start, m_pushed.start) && same(now.end, m_pushed.end)) return;
    m_known = markup;
    if (changed) m_dirty = true;
    // Moved (or the body changed) by a command, a search or a program: the caret follows,
    // and the commands keep their own points.
    m_pushed = now;
    // Selecting may report back through SelectionMoved; the flag stops Push from replacing the
    // commands' points with those PointAt would derive.
    m_pulling = true;
    m_editor.Select(FlatPosition(*m_body, now.start), FlatPosition(*m_body, now.end));
    m_pulling = false;
}

// The commands get an ordered range: anchor 5 and caret 2 become 2 to 5. The selection is read
// back rather than kept as sent, so Pull compares with what the commands really hold.
void StandInEdit::Push() {
    if (!m_editing || m_pulling) return;
    const size_t a = std::min(m_editor.Anchor(), m_editor.Caret()), b = std::max(m_editor.Anchor(), m_editor.Caret());
    m_editing->Select({PointAt(*m_body, a), PointAt(*m_body, b)});
    m_pushed = m_editing->Selection();
}

PageLayout& StandInEdit::CurrentLayout() {
    RECT rc{};
    GetClientRect(m_view, &rc);
    const int width = std::max<int>(rc.right - rc.left, 1);
    if (m_body && (m_dirty || width != m_width)) {
        m_layout.Run(*m_body, m_sheet, width);
        m_width = width;
        m_dirty = false;
    }
    return m_layout;
}

void StandInEdit::BeforeEdit(bool goesOn) {
    if (m_editing) m_editing->BeginChange(goesOn);
}

void StandInEdit::ContentChanged() {
    m_dirty = true;
    // Records the edit as known, or the next Pull would take it for a change from outside.
    if (m_body) m_known = m_body->InnerHTML();
    if (m_editing) m_editing->EndChange();
    Push();
    if (m_commit) m_commit();
    InvalidateRect(m_view, nullptr, FALSE);
}

void StandInEdit::SelectionMoved() {
    Push();
    InvalidateRect(m_view, nullptr, FALSE);
}

// The box is in page coordinates. With a view 100 high at scroll 0, a box from 130 to 150 scrolls
// to 50, just enough to show its bottom.
void StandInEdit::ScrollIntoView(const RECT& box) {
    RECT rc{};
    GetClientRect(m_view, &rc);
    const int view = rc.bottom - rc.top;
    int scroll = m_scroll;
    if (box.top < scroll) scroll = box.top;
    else if (box.bottom > scroll + view) scroll = box.bottom - view;
    if (scroll != m_scroll) {
        m_scroll = std::max(0, scroll);
        InvalidateRect(m_view, nullptr, FALSE);
    }
}

// The casts keep the sign: while the mouse is captured, a drag beyond the left or top edge gives
// negative coordinates.
POINT StandInEdit::PagePoint(LPARAM lp) const {
    return {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)) + m_scroll};
}

bool StandInEdit::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    *result = 0;
    if (!m_editing) return false;
    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(m_view);
            m_editor.Press(PagePoint(lp), (wp & MK_SHIFT) != 0);
            SetCapture(m_view);
            return true;
        case WM_MOUSEMOVE:
            if (m_editor.Dragging()) m_editor.DragTo(PagePoint(lp));
            return true;
        case WM_LBUTTONUP:
            m_editor.Release();
            // ReleaseCapture itself sends WM_CAPTURECHANGED, so the editor's Release runs a second
            // time and must bear it.
            if (GetCapture() == m_view) ReleaseCapture();
            return true;
        case WM_CAPTURECHANGED:
            m_editor.Release();
            return true;
        case WM_LBUTTONDBLCLK:
            m_editor.SelectWordAt(PagePoint(lp));
            return true;
        case WM_KEYDOWN: {
            const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
            const int key = static_cast<int>(wp);
            // Ctrl+Shift+Z redoes as well. These steps bypass the editor, hence the commit, Pull
            // and repaint are done here.
            if (ctrl && (key == 'Z' || key == 'Y')) {
                // The commands' history, which holds the typing too.
                if (m_editing->Exec(key == 'Y' || shift ? L"Redo" : L"Undo", L"")) {
                    if (m_commit) m_commit();
                    Pull();
                    InvalidateRect(m_view, nullptr, FALSE);
                }
                return true;
            }
            if (key == VK_RETURN) m_editor.NewParagraph();
            else m_editor.Key(key, ctrl, shift);
            return true;
        }
        case WM_CHAR: {
            const wchar_t c = static_cast<wchar_t>(wp);
            // Enter and Backspace arrive here too as control codes, but were handled on key down.
            // Ctrl together with Alt passes, since AltGr types characters that way.
            if (c < 0x20 || c == 0x7F || (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)) return true;
            m_editor.Type(std::wstring(1, c));
            return true;
        }
        case WM_MOUSEWHEEL: {
            RECT rc{};
            GetClientRect(m_view, &rc);
            const int most = std::max<int>(0, CurrentLayout().ContentHeight() - (rc.bottom - rc.top));
            // A delta of -240 is two notches, 96 pixels down: from 10 to 106, held at 100 if the
            // content is only 100 higher than the client area.
            m_scroll = std::clamp(m_scroll - static_cast<short>(HIWORD(wp)) / WHEEL_DELTA * kWheelStep, 0, most);
            InvalidateRect(m_view, nullptr, FALSE);
            return true;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (msg == WM_KILLFOCUS) m_caret.Forget();
            InvalidateRect(m_view, nullptr, FALSE);
            return true;
        // Keeps a dialog from taking Enter, Tab and the arrow keys for its own navigation.
        case WM_GETDLGCODE:
            *result = DLGC_WANTALLKEYS | DLGC_WANTCHARS;
            return true;
        default:
            return false;
    }
}

void StandInEdit::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_view, &client);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    if (!m_body) return;
    PageLayout& layout = CurrentLayout();
    SetBkMode(dc, TRANSPARENT);
    // Keyed by index into the layout's items, so it is asked for after CurrentLayout has brought
    // them up to date.
    const auto selected = m_editor.SelectedParts();
    HBRUSH selection = CreateSolidBrush(GetFocus() == m_view ? RGB(173, 214, 255) : RGB(218, 218, 218));
    const auto& items = layout.Items();
    for (size_t index = 0; index < items.size(); ++index) {
        const PaintItem& item = items[index];
        if (item.kind == PaintItem::kMark) continue;
        RECT rc = item.rc, clip = item.clip, visible{};
        OffsetRect(&rc, 0, -m_scroll);
        OffsetRect(&clip, 0, -m_scroll);
        if (!IntersectRect(&visible, &rc, &clip) || !IntersectRect(&visible, &visible, &client)) continue;
        // IntersectClipRect can only shrink the clip; restoring after each item gives the next its
        // full area and takes the item's font out of the DC.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        if (item.kind == PaintItem::kFill) {
            HBRUSH b = CreateSolidBrush(item.color);
            FillRect(dc, &rc, b);
            DeleteObject(b);
        } else if (item.kind == PaintItem::kText) {
            // Filled before the text, which is drawn transparently over it.
            if (auto part = selected.find(index); part != selected.end()) {
                RECT s = part->second;
                OffsetRect(&s, 0, -m_scroll);
                FillRect(dc, &s, selection);
            }
            SelectObject(dc, item.font);
            SetTextColor(dc, item.color);
            TextOutW(dc, rc.left, rc.top, item.text.c_str(), static_cast<int>(item.text.size()));
        } else {
            // A picture (or another object): its frame.
            HBRUSH b = CreateSolidBrush(RGB(192, 192, 192));
            FrameRect(dc, &rc, b);
            DeleteObject(b);
        }
        RestoreDC(dc, saved);
    }
    DeleteObject(selection);
    UpdateCaret();
}

// The window layer's caret at the caret while the view has the focus and nothing is selected.
void StandInEdit::UpdateCaret() {
    const bool want = GetFocus() == m_view && !m_editor.HasSelection() && m_body;
    RECT box = want ? m_editor.CaretBox() : RECT{};
    // From page to client coordinates, as for the painted items. Paint ends with this call, so
    // whatever repaints the view also moves the caret.
    OffsetRect(&box, 0, -m_scroll);
    m_caret.Place(m_view, want, box);
}

}  // namespace vemo::platform::html::detail
