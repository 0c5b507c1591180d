#include "Platform/Html/PageEditing.h"

#include <algorithm>
#include <cwctype>

#include "Platform/Html/PageLayout.h"

namespace vemo::platform::html::detail {

namespace {

constexpr size_t npos = std::wstring::npos;
constexpr wchar_t kObjectChar = 0xFFFC;

bool IsBlock(const PageNode* n) { return n && !n->IsText() && IsBlockTag(n->Tag()); }

size_t IndexIn(const PageNode* parent, const PageNode* child) {
    const auto& kids = parent->Children();
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].get() == child) return i;
    return kids.size();
}

const PageNode* NextSibling(const PageNode* node) {
    const PageNode* parent = node->Parent();
    if (!parent) return nullptr;
    const size_t i = IndexIn(parent, node);
    return i + 1 < parent->Children().size() ? parent->Children()[i + 1].get() : nullptr;
}

bool EmptyText(const PageNode* n) { return n->IsText() && n->TextValue().empty(); }

// The first (or last) child that is no empty text.
PageNode* FirstChild(const PageNode* n) {
    for (const auto& k : n->Children())
        if (!EmptyText(k.get())) return k.get();
    return nullptr;
}
PageNode* LastChild(const PageNode* n) {
    for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it)
        if (!EmptyText(it->get())) return it->get();
    return nullptr;
}

// The deepest last block of a block (where content joined to its end goes).
PageNode* DeepestLastBlock(PageNode* block) {
    for (PageNode* last = LastChild(block); IsBlock(last); last = LastChild(block)) block = last;
    return block;
}

// Takes every child out of the element, leading blocks opened up (their children in their
// place), so that joining it to what precedes it leaves no break at its start.
std::vector<std::unique_ptr<PageNode>> TakeContent(PageNode* element) {
    std::vector<std::unique_ptr<PageNode>> out;
    while (!element->Children().empty()) out.push_back(element->RemoveChild(element->Children().front().get()));
    for (;;) {
        size_t first = 0;
        while (first < out.size() && EmptyText(out[first].get())) ++first;
        if (first == out.size() || !IsBlock(out[first].get())) break;
        std::unique_ptr<PageNode> block = std::move(out[first]);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
        std::vector<std::unique_ptr<PageNode>> inner;
        while (!block->Children().empty()) inner.push_back(block->RemoveChild(block->Children().front().get()));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(inner.begin()),
                   std::make_move_iterator(inner.end()));
    }
    return out;
}

// An element with the tag and the attributes (but not the id) of another.
std::unique_ptr<PageNode> ShellOf(const PageNode& element) {
    auto shell = PageNode::Element(element.Tag());
    for (const auto& [name, value] : element.Attrs())
        if (name != L"id") shell->SetAttr(name, value);
    return shell;
}

bool HasContent(const PageNode* n) {
    if (n->IsText()) return !n->TextValue().empty();
    if (IsVoidTag(n->Tag())) return true;
    for (const auto& k : n->Children())
        if (HasContent(k.get())) return true;
    return false;
}

}  // namespace

bool IsBlockTag(const std::wstring& t) {
    static const wchar_t* const kBlocks[] = {L"div", L"p",  L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"ul",
                                             L"ol",  L"li", L"blockquote", L"pre", L"table", L"tr", L"td", L"th",
                                             L"tbody", L"thead", L"tfoot", L"form", L"center", L"dl", L"dt", L"dd"};
    for (const wchar_t* b : kBlocks)
        if (t == b) return true;
    return false;
}

// ---- The region's text ----------------------------------------------------------------------

RegionText::RegionText(PageNode& root, bool input) : m_root(&root), m_input(input) { Build(); }

void RegionText::Build() {
    m_units.clear();
    m_unitOf.clear();
    m_contentAt.clear();
    m_text.clear();
    if (m_input) {
        m_text = m_root->Attr(L"value");
        return;
    }
    struct Open {
        PageNode* node;
        size_t next;
        bool block;
    };
    std::vector<Open> stack{{m_root, 0, true}};
    // The open blocks, each with whether anything came inside it yet.
    std::vector<std::pair<PageNode*, bool>> blocks{{m_root, false}};
    m_contentAt[m_root] = 0;
    PageNode* pendingEnd = nullptr;  // a block just ended: text after it starts a line
    auto add = [&](Unit::Kind kind, PageNode* node, const std::wstring& text) {
        if (kind != Unit::kBlockEnd) m_unitOf[node] = m_units.size();
        m_units.push_back({kind, node, m_text.size(), text.size()});
        m_text += text;
        blocks.back().second = true;
    };
    auto inlineUnit = [&](Unit::Kind kind, PageNode* node, const std::wstring& text) {
        if (pendingEnd) add(Unit::kBlockEnd, pendingEnd, L"\n");
        pendingEnd = nullptr;
        add(kind, node, text);
    };
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.node->Children().size()) {
            const Open done = top;
            stack.pop_back();
            if (done.block && done.node != m_root) {
                blocks.pop_back();
                pendingEnd = done.node;
            }
            continue;
        }
        PageNode* k = top.node->Children()[top.next++].get();
        if (k->IsText()) {
            if (!k->TextValue().empty()) inlineUnit(Unit::kText, k, k->TextValue());
            continue;
        }
        const std::wstring& tag = k->Tag();
        if (tag == L"script" || tag == L"style") continue;
        if (tag == L"br") {
            inlineUnit(Unit::kBreak, k, L"\n");
            continue;
        }
        if (IsVoidTag(tag)) {
            inlineUnit(Unit::kObject, k, std::wstring(1, kObjectChar));
            continue;
        }
        if (IsBlockTag(tag)) {
            pendingEnd = nullptr;
            // A block starts a line, unless it is the first thing in its block or a <br> just
            // ended the line.
            const bool afterBreak = !m_units.empty() && m_units.back().kind == Unit::kBreak &&
                                    m_units.back().start + 1 == m_text.size();
            if (blocks.back().second && !afterBreak) add(Unit::kBlockStart, k, L"\n");
            blocks.back().second = true;
            blocks.push_back({k, false});
            m_contentAt[k] = m_text.size();
            stack.push_back({k, 0, true});
            continue;
        }
        stack.push_back({k, 0, false});
    }
}

size_t RegionText::PositionOf(const PageNode* text, size_t offset) const {
    auto it = m_unitOf.find(text);
    if (it == m_unitOf.end() || m_units[it->second].kind != Unit::kText) return npos;
    const Unit& u = m_units[it->second];
    return u.start + std::min(offset, u.length);
}

size_t RegionText::UnitOf(const PageNode* element) const {
    auto it = m_unitOf.find(element);
    return it == m_unitOf.end() ? npos : m_units[it->second].start;
}

size_t RegionText::ContentStartOf(const PageNode* block) const {
    auto it = m_contentAt.find(block);
    return it == m_contentAt.end() ? npos : it->second;
}

std::pair<PageNode*, size_t> RegionText::InsertionPoint(size_t at) {
    at = std::min(at, Size());
    const Unit *before = nullptr, *after = nullptr;
    auto it = std::lower_bound(m_units.begin(), m_units.end(), at, [](const Unit& u, size_t p) { return u.start < p; });
    if (it != m_units.end() && it->start == at) after = &*it;
    if (it != m_units.begin()) {
        const Unit& prev = *(it - 1);
        if (prev.kind == Unit::kText && prev.start < at && at < prev.start + prev.length) return {prev.node, at - prev.start};
        if (prev.start + prev.length == at) before = &prev;
    }
    if (before && before->kind == Unit::kText) return {before->node, before->length};
    if (after && after->kind == Unit::kText) return {after->node, 0};
    auto fresh = [](PageNode* parent, const PageNode* next) {
        return std::pair<PageNode*, size_t>{parent->InsertBefore(PageNode::Text(L""), next), 0};
    };
    if (after && (after->kind == Unit::kBreak || after->kind == Unit::kObject)) return fresh(after->node->Parent(), after->node);
    if (before && (before->kind == Unit::kBreak || before->kind == Unit::kObject || before->kind == Unit::kBlockEnd))
        return fresh(before->node->Parent(), NextSibling(before->node));
    // The start of a block's content (the region's, or the one whose line starts here): in
    // its first blocks.
    PageNode* block = before && before->kind == Unit::kBlockStart ? before->node : m_root;
    for (PageNode* first = FirstChild(block); IsBlock(first); first = FirstChild(block)) block = first;
    return fresh(block, block->Children().empty() ? nullptr : block->Children().front().get());
}

void RegionText::Normalize() {
    std::vector<PageNode*> stack{m_root};
    while (!stack.empty()) {
        PageNode* n = stack.back();
        stack.pop_back();
        const auto& kids = n->Children();
        for (size_t i = 0; i < kids.size();) {
            PageNode* k = kids[i].get();
            if (EmptyText(k)) {
                n->RemoveChild(k);
                continue;
            }
            if (k->IsText() && i > 0 && kids[i - 1]->IsText()) {
                PageNode* prev = kids[i - 1].get();
                prev->SetTextValue(prev->TextValue() + k->TextValue());
                n->RemoveChild(k);
                continue;
            }
            if (!k->IsText()) stack.push_back(k);
            ++i;
        }
    }
}

void RegionText::Delete(size_t from, size_t to) {
    to = std::min(to, Size());
    if (from >= to) return;
    if (m_input) {
        std::wstring value = m_text;
        value.erase(from, to - from);
        m_root->SetAttr(L"value", value);
        Build();
        return;
    }
    if (from == 0 && to == Size()) {
        m_root->RemoveChildren();
        Build();
        return;
    }
    std::vector<PageNode*> removals, joinsBefore, joinsAfter, emptied;
    for (const Unit& u : m_units) {
        const size_t a = std::max(from, u.start), b = std::min(to, u.start + u.length);
        if (a >= b) continue;
        switch (u.kind) {
            case Unit::kText: {
                std::wstring t = u.node->TextValue();
                t.erase(a - u.start, b - a);
                u.node->SetTextValue(t);
                if (t.empty()) emptied.push_back(u.node);
                break;
            }
            case Unit::kBreak:
            case Unit::kObject: removals.push_back(u.node); break;
            case Unit::kBlockStart: joinsBefore.push_back(u.node); break;
            case Unit::kBlockEnd: joinsAfter.push_back(u.node); break;
        }
    }
    // What a deletion leaves empty goes, up to the block holding it.
    auto prune = [&](PageNode* n) {
        while (n && n != m_root && n->Parent() && !IsBlock(n) && !HasContent(n)) {
            PageNode* parent = n->Parent();
            parent->RemoveChild(n);
            n = parent;
        }
    };
    for (PageNode* n : removals) {
        PageNode* parent = n->Parent();
        if (!parent) continue;
        parent->RemoveChild(n);
        prune(parent);
    }
    for (PageNode* n : emptied) prune(n);
    // Lines joined: a block with what comes before it, the last one first.
    for (auto it = joinsBefore.rbegin(); it != joinsBefore.rend(); ++it) {
        PageNode* block = *it;
        PageNode* parent = block->Parent();
        if (!parent) continue;
        PageNode* prev = nullptr;
        for (size_t i = IndexIn(parent, block); i-- > 0;) {
            PageNode* k = parent->Children()[i].get();
            if (!EmptyText(k)) {
                prev = k;
                break;
            }
        }
        std::vector<std::unique_ptr<PageNode>> content = TakeContent(block);
        if (IsBlock(prev)) {
            PageNode* target = DeepestLastBlock(prev);
            for (auto& c : content) target->AppendChild(std::move(c));
        } else {
            for (auto& c : content) parent->InsertBefore(std::move(c), block);
        }
        parent->RemoveChild(block);
    }
    // Text after a block joined to its last line.
    for (PageNode* block : joinsAfter) {
        PageNode* parent = block->Parent();
        if (!parent) continue;
        PageNode* target = DeepestLastBlock(block);
        for (size_t i = IndexIn(parent, block) + 1; i < parent->Children().size();) {
            PageNode* k = parent->Children()[i].get();
            if (IsBlock(k)) break;
            target->AppendChild(parent->RemoveChild(k));
        }
    }
    Normalize();
    Build();
}

size_t RegionText::Replace(size_t from, size_t to, const std::wstring& textIn) {
    from = std::min(from, Size());
    to = std::clamp(to, from, Size());
    std::wstring text;
    for (wchar_t c : textIn)
        if (c != L'\r' && (!m_input || c != L'\n')) text += c;
    if (m_input) {
        std::wstring value = m_text;
        value.replace(from, to - from, text);
        m_root->SetAttr(L"value", value);
        Build();
        return from + text.size();
    }
    Delete(from, to);
    if (text.empty()) return from;
    auto [node, offset] = InsertionPoint(from);
    std::vector<std::wstring> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == npos ? npos : end - start));
        if (end == npos) break;
        start = end + 1;
    }
    const std::wstring right = node->TextValue().substr(offset);
    node->SetTextValue(node->TextValue().substr(0, offset) + lines[0]);
    PageNode* parent = node->Parent();
    const PageNode* next = NextSibling(node);
    PageNode* last = node;
    for (size_t i = 1; i < lines.size(); ++i) {
        parent->InsertBefore(PageNode::Element(L"br"), next);
        last = parent->InsertBefore(PageNode::Text(lines[i]), next);
    }
    last->SetTextValue(last->TextValue() + right);
    Normalize();
    Build();
    return from + text.size();
}

size_t RegionText::InsertNodes(size_t at, std::vector<std::unique_ptr<PageNode>> nodes) {
    at = std::min(at, Size());
    if (m_input) {
        std::wstring text;
        for (const auto& n : nodes) text += n->IsText() ? n->TextValue() : n->InnerText();
        return Replace(at, at, text);
    }
    const size_t before = Size();
    // One paragraph goes in as its content; several split the paragraph at the point, the
    // first joining the text before it and the last the text after it.
    std::vector<PageNode*> blocks;
    for (const auto& n : nodes)
        if (IsBlock(n.get())) blocks.push_back(n.get());
    size_t content = 0;
    for (const auto& n : nodes) content += EmptyText(n.get()) || (n->IsText() && n->TextValue().find_first_not_of(L" \r\n\t") == npos) ? 0 : 1;
    if (blocks.size() == 1 && content == 1) {
        std::vector<std::unique_ptr<PageNode>> inner = TakeContent(blocks.front());
        nodes = std::move(inner);
        blocks.clear();
    }
    if (!blocks.empty()) {
        PageNode* created = SplitBlock(at);
        PageNode* parent = created->Parent();
        const size_t i = IndexIn(parent, created);
        PageNode* first = i > 0 ? parent->Children()[i - 1].get() : nullptr;
        std::vector<PageNode*> put;
        for (auto& n : nodes) put.push_back(parent->InsertBefore(std::move(n), created));
        if (first && IsBlock(put.front())) {
            PageNode* target = DeepestLastBlock(first);
            for (auto& c : TakeContent(put.front())) target->AppendChild(std::move(c));
            parent->RemoveChild(put.front());
            put.erase(put.begin());
        }
        if (!put.empty() && IsBlock(put.back())) {
            PageNode* last = put.back();
            const PageNode* start = created->Children().empty() ? nullptr : created->Children().front().get();
            for (auto& c : TakeContent(last)) created->InsertBefore(std::move(c), start);
            parent->RemoveChild(last);
        }
        Normalize();
        Build();
        return at + (Size() - before);
    }
    auto [node, offset] = InsertionPoint(at);
    const std::wstring right = node->TextValue().substr(offset);
    node->SetTextValue(node->TextValue().substr(0, offset));
    PageNode* parent = node->Parent();
    PageNode* rest = parent->InsertBefore(PageNode::Text(right), NextSibling(node));
    for (auto& n : nodes) parent->InsertBefore(std::move(n), rest);
    Normalize();
    Build();
    return at + (Size() - before);
}

size_t RegionText::SplitParagraph(size_t at) {
    if (m_input) return at;
    PageNode* created = SplitBlock(at);
    Normalize();
    Build();
    const size_t start = ContentStartOf(created);
    return start == npos ? at + 1 : start;
}

PageNode* RegionText::SplitBlock(size_t at) {
    auto [node, offset] = InsertionPoint(at);
    PageNode* block = nullptr;
    for (PageNode* n = node->Parent(); n && n != m_root; n = n->Parent())
        if (IsBlock(n)) {
            block = n;
            break;
        }
    if (!block) {
        // The run of content around the point that is no paragraph yet becomes one.
        PageNode* top = node;
        while (top->Parent() != m_root) top = top->Parent();
        const auto& kids = m_root->Children();
        size_t first = IndexIn(m_root, top), last = first;
        while (first > 0 && !IsBlock(kids[first - 1].get())) --first;
        while (last + 1 < kids.size() && !IsBlock(kids[last + 1].get())) ++last;
        auto p = PageNode::Element(L"p");
        const PageNode* next = last + 1 < kids.size() ? kids[last + 1].get() : nullptr;
        for (size_t i = first; i <= last; ++i) p->AppendChild(m_root->RemoveChild(kids[first].get()));
        block = m_root->InsertBefore(std::move(p), next);
    }
    // What follows the point goes to a new paragraph after this one, inside copies of the
    // inline elements it lies in.
    const std::wstring right = node->TextValue().substr(offset);
    node->SetTextValue(node->TextValue().substr(0, offset));
    PageNode* first = node->Parent()->InsertBefore(PageNode::Text(right), NextSibling(node));
    PageNode* parent = first->Parent();
    auto moveFrom = [](PageNode* from, PageNode* start, PageNode* to) {
        for (size_t i = IndexIn(from, start); i < from->Children().size();)
            to->AppendChild(from->RemoveChild(from->Children()[i].get()));
    };
    while (parent != block) {
        auto copy = ShellOf(*parent);
        moveFrom(parent, first, copy.get());
        PageNode* grand = parent->Parent();
        const bool keep = HasContent(copy.get());
        first = grand->InsertBefore(std::move(copy), NextSibling(parent));
        if (!keep) {
            // An empty copy is left out: the point is then at the start of what follows it.
            const PageNode* next = NextSibling(first);
            grand->RemoveChild(first);
            first = grand->InsertBefore(PageNode::Text(L""), next);
        }
        parent = grand;
    }
    auto fresh = ShellOf(*block);
    moveFrom(block, first, fresh.get());
    return block->Parent()->InsertBefore(std::move(fresh), NextSibling(block));
}

std::wstring RegionText::Html(size_t from, size_t to) const {
    if (m_input) return Plain(from, to);
    to = std::min(to, Size());
    if (from >= to) return {};
    // The flat range of every element of the region, from its units.
    std::unordered_map<const PageNode*, std::pair<size_t, size_t>> spans;
    for (const Unit& u : m_units) {
        if (u.kind == Unit::kBlockEnd) continue;
        for (const PageNode* n = u.kind == Unit::kText ? u.node->Parent() : u.node; n && n != m_root; n = n->Parent()) {
            auto [it, fresh] = spans.try_emplace(n, u.start, u.start + u.length);
            if (!fresh) it->second.second = std::max(it->second.second, u.start + u.length);
        }
    }
    std::wstring out;
    struct Open {
        const PageNode* node;
        size_t next;
        bool written;  // its tags are written
    };
    std::vector<Open> stack{{m_root, 0, false}};
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.node->Children().size()) {
            const Open done = stack.back();
            stack.pop_back();
            if (done.written) out += L"</" + done.node->Tag() + L">";
            continue;
        }
        const PageNode* k = top.node->Children()[top.next++].get();
        if (k->IsText()) {
            const size_t start = PositionOf(k, 0);
            if (start == npos) continue;
            const size_t a = std::max(from, start), b = std::min(to, start + k->TextValue().size());
            if (a < b) out += PageNode::Text(k->TextValue().substr(a - start, b - a))->OuterHTML();
            continue;
        }
        auto span = spans.find(k);
        if (span == spans.end() || span->second.second <= from || span->second.first >= to) continue;
        if (IsVoidTag(k->Tag())) {
            out += k->OuterHTML();
            continue;
        }
        // A block the whole range lies in is left out (part of one paragraph pastes as text
        // into another); the inline elements around it are kept, with their formatting.
        if (IsBlock(k) && span->second.first <= from && span->second.second >= to) {
            stack.push_back({k, 0, false});
            continue;
        }
        // The start tag as the element writes it, without its content.
        std::wstring tag = ShellOf(*k)->OuterHTML();
        tag.resize(tag.size() - k->Tag().size() - 3);
        out += tag;
        stack.push_back({k, 0, true});
    }
    return out;
}

std::wstring RegionText::Plain(size_t from, size_t to) const {
    to = std::min(to, Size());
    std::wstring out;
    for (size_t i = from; i < to; ++i) {
        if (m_text[i] == L'\n') out += L"\r\n";
        else if (m_text[i] != kObjectChar) out += m_text[i];
    }
    return out;
}

// ---- Where the positions stand ---------------------------------------------------------------

RegionGeometry::RegionGeometry(PageLayout& layout, const RegionText& text, int inputScroll)
    : m_layout(layout), m_text(text) {
    m_box = text.Root().box;
    const auto& items = layout.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const PaintItem& it = items[i];
        if (text.IsInput()) {
            if (it.kind == PaintItem::kTextInput && it.node == &text.Root())
                m_pieces.push_back({i, 0, text.Size(), it.rc.left + 3 - inputScroll});
            continue;
        }
        size_t at = npos;
        if (it.kind == PaintItem::kText && it.source) {
            at = text.PositionOf(it.source, it.sourceAt);
            if (at != npos) m_pieces.push_back({i, at, at + it.text.size(), it.rc.left});
        } else if (it.kind == PaintItem::kMark && it.node) {
            at = it.node->Tag() == L"br" ? text.UnitOf(it.node) : text.ContentStartOf(it.node);
            if (at != npos) m_pieces.push_back({i, at, at, it.rc.left});
        } else if (it.kind == PaintItem::kImage && it.node) {
            at = text.UnitOf(it.node);
            if (at != npos) m_pieces.push_back({i, at, at + 1, it.rc.left});
        }
    }
    std::stable_sort(m_pieces.begin(), m_pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
}

const std::vector<int>& RegionGeometry::ExtentsOf(const Piece& piece) {
    auto it = m_extents.find(piece.item);
    if (it != m_extents.end()) return it->second;
    const PaintItem& item = m_layout.Items()[piece.item];
    std::vector<int> dx;
    if (item.kind == PaintItem::kText || item.kind == PaintItem::kTextInput) dx = m_layout.Extents(item.font, item.text);
    return m_extents.emplace(piece.item, std::move(dx)).first->second;
}

int RegionGeometry::XOf(const Piece& piece, size_t at) {
    const PaintItem& item = m_layout.Items()[piece.item];
    if (item.kind == PaintItem::kImage) return at > piece.start ? item.rc.right : item.rc.left;
    if (item.kind == PaintItem::kMark || at <= piece.start) return piece.left;
    if (item.kind == PaintItem::kText && at >= piece.end) return item.rc.right;  // measured by the layout
    const std::vector<int>& dx = ExtentsOf(piece);
    const size_t k = std::min(at - piece.start, dx.size());
    return k == 0 ? piece.left : piece.left + dx[k - 1];
}

namespace {
// The part of an item's box that its text stands in (an input's without its frame).
RECT TextBand(const PaintItem& item) {
    RECT rc = item.rc;
    if (item.kind == PaintItem::kTextInput) InflateRect(&rc, -3, -3);
    return rc;
}
}  // namespace

RECT RegionGeometry::CaretBox(size_t at) {
    const Piece* hit = nullptr;
    for (const Piece& p : m_pieces)
        if (p.start <= at && at < p.end) {
            hit = &p;
            break;
        }
    if (!hit)
        for (const Piece& p : m_pieces)
            if (p.start == p.end && p.start == at) {
                hit = &p;
                break;
            }
    if (!hit)
        for (const Piece& p : m_pieces)
            if (p.end == at && p.end > p.start) hit = &p;
    if (hit) {
        const RECT band = TextBand(m_layout.Items()[hit->item]);
        const int x = XOf(*hit, at);
        return {x, band.top, x + 1, band.bottom};
    }
    // After a line break that nothing follows: the start of the line below it.
    if (at > 0 && at <= m_text.Size() && m_text.Text()[at - 1] == L'\n') {
        for (const Piece& p : m_pieces)
            if (p.start == at - 1) {
                const RECT band = TextBand(m_layout.Items()[p.item]);
                const int h = band.bottom - band.top;
                return {m_box.left, band.bottom, m_box.left + 1, band.bottom + h};
            }
    }
    const Piece* last = nullptr;
    for (const Piece& p : m_pieces)
        if (p.end <= at) last = &p;
    if (last) {
        const RECT band = TextBand(m_layout.Items()[last->item]);
        const int x = XOf(*last, last->end);
        return {x, band.top, x + 1, band.bottom};
    }
    if (!m_pieces.empty()) {
        const RECT band = TextBand(m_layout.Items()[m_pieces.front().item]);
        return {m_pieces.front().left, band.top, m_pieces.front().left + 1, band.bottom};
    }
    return {m_box.left, m_box.top, m_box.left + 1, m_box.top + 14};
}

size_t RegionGeometry::PositionAt(POINT pt, int direction) {
    const Piece* best = nullptr;
    long bestDy = 0, bestDx = 0;
    for (const Piece& p : m_pieces) {
        const RECT band = TextBand(m_layout.Items()[p.item]);
        if (direction < 0 && band.bottom > pt.y) continue;
        if (direction > 0 && band.top < pt.y) continue;
        const long dy = pt.y < band.top ? band.top - pt.y : pt.y >= band.bottom ? pt.y - band.bottom + 1 : 0;
        const int right = p.start == p.end ? p.left : m_layout.Items()[p.item].kind == PaintItem::kTextInput
                                                          ? XOf(p, p.end)
                                                          : m_layout.Items()[p.item].rc.right;
        const long dx = pt.x < p.left ? p.left - pt.x : pt.x > right ? pt.x - right : 0;
        if (!best || dy < bestDy || (dy == bestDy && dx < bestDx)) {
            best = &p;
            bestDy = dy;
            bestDx = dx;
        }
    }
    if (!best) return npos;
    const PaintItem& item = m_layout.Items()[best->item];
    if (best->start == best->end) return best->start;
    if (item.kind == PaintItem::kImage) return pt.x < (item.rc.left + item.rc.right) / 2 ? best->start : best->end;
    size_t at = best->start;
    long nearest = -1;
    for (size_t k = best->start; k <= best->end; ++k) {
        const long d = std::labs(static_cast<long>(XOf(*best, k)) - pt.x);
        if (nearest < 0 || d < nearest) {
            nearest = d;
            at = k;
        }
    }
    // The end of a line that wraps after a space is before the space (after it is the next
    // line's start).
    if (at == best->end && at > best->start && at < m_text.Size() && item.kind == PaintItem::kText &&
        item.text.back() == L' ')
        --at;
    return at;
}

std::unordered_map<size_t, RECT> RegionGeometry::SelectedParts(size_t from, size_t to) {
    std::unordered_map<size_t, RECT> parts;
    for (const Piece& p : m_pieces) {
        const size_t a = std::max(from, p.start), b = std::min(to, p.end);
        if (a >= b) continue;
        const RECT band = TextBand(m_layout.Items()[p.item]);
        parts[p.item] = {XOf(p, a), band.top, XOf(p, b), band.bottom};
    }
    return parts;
}

bool RegionGeometry::InputBand(RECT* inner, int* textWidth) {
    if (!m_text.IsInput() || m_pieces.empty()) return false;
    const Piece& p = m_pieces.front();
    *inner = TextBand(m_layout.Items()[p.item]);
    *textWidth = XOf(p, p.end) - p.left;
    return true;
}

size_t RegionGeometry::LineStart(size_t at) {
    const RECT caret = CaretBox(at);
    size_t start = at;
    for (const Piece& p : m_pieces) {
        const RECT band = TextBand(m_layout.Items()[p.item]);
        if (band.bottom > caret.top && band.top < caret.bottom) start = std::min(start, p.start);
    }
    return start;
}

size_t RegionGeometry::LineEnd(size_t at) {
    const RECT caret = CaretBox(at);
    size_t end = at;
    const Piece* last = nullptr;
    for (const Piece& p : m_pieces) {
        const RECT band = TextBand(m_layout.Items()[p.item]);
        if (band.bottom > caret.top && band.top < caret.bottom && p.end >= end) {
            end = p.end;
            last = &p;
        }
    }
    // A line that wraps after a space ends before it.
    if (last && end > last->start && end < m_text.Size() && m_text.Text()[end] != L'\n' &&
        std::iswspace(static_cast<wint_t>(m_text.Text()[end - 1])))
        --end;
    return end;
}

}  // namespace vemo::platform::html::detail
