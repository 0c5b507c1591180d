/*
 * Runs named editing commands on a live body element and keeps the undo and redo steps for them.
 * Exec lowers the name, takes a snapshot, lets a TreeEditor change the tree through m_selection,
 * and files the snapshot as a step when the body's markup has changed. BeginChange and EndChange
 * feed the same history and must stand as a pair around a change made elsewhere. State, Value,
 * SelectedText and SelectedHtml work on a copy of the selection and leave the live tree alone. The
 * selection holds raw node pointers, so code that replaces nodes must set it anew.
 */
#include "Platform/Html/EditingCommands.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <unordered_map>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Html/EditingTree.h"
#include "Platform/Html/TextBits.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::html {

using detail::tree::After;
using detail::tree::AtPath;
using detail::tree::Carries;
using detail::tree::DeepClone;
using detail::tree::IsLeaf;
using detail::tree::IsList;
using detail::tree::kNbsp;
using detail::tree::LeafIndex;
using detail::tree::Leaves;
using detail::tree::Length;
using detail::Lower;
using detail::tree::ParseColour;
using detail::tree::PathOf;
using detail::tree::Style;
using detail::tree::TreeEditor;


namespace {

// One state of the body: deep copies of its children and the selection as child-index paths. Paths
// are kept instead of pointers because a restore puts other nodes in the tree; the copies have the
// same shape, so the same indices lead to the matching nodes.
struct Snapshot {
    std::vector<std::unique_ptr<PageNode>> children;
    std::vector<size_t> startPath, endPath;
    size_t startOffset = 0, endOffset = 0;
};

std::wstring Name(const std::wstring& command) { return Lower(command); }

Snapshot TakeSnapshot(PageNode* body, const EditRange& selection) {
    Snapshot s;
    for (const auto& k : body->Children()) s.children.push_back(DeepClone(*k));
    // A point on the body itself gives an empty path, which AtPath turns back into the body.
    s.startPath = PathOf(body, selection.start.node);
    s.endPath = PathOf(body, selection.end.node);
    s.startOffset = selection.start.offset;
    s.endOffset = selection.end.offset;
    return s;
}

}  // namespace

struct EditingCommands::Impl {
    // Each entry is the state to go back to. Undo and redo move states between the two stacks, and
    // a new change empties redo.
    std::vector<Snapshot> undo, redo;
    // A change from outside being made: the body before it (when it is a step of its own).
    Snapshot before;
    // Compared with the markup afterwards, so a change that left the body as it was makes no step.
    std::wstring beforeMarkup;
    bool changing = false, ownStep = false;
    bool runOpen = false;  // the last change was from outside, and no command came since
};

// The caret is set at once so that the selection's nodes are non-null from the start; the other
// methods dereference them without a check.
EditingCommands::EditingCommands(PageNode& body) : m_body(&body), m_impl(std::make_unique<Impl>()) { CaretAtEnd(); }
EditingCommands::~EditingCommands() = default;


void EditingCommands::Select(const EditRange& range) {
    // A null node counts as outside, so a default EditRange puts the caret at the end.
    auto inside = [this](const EditPoint& p) { return p.node && (p.node == m_body || m_body->Contains(p.node)); };
    if (!inside(range.start) || !inside(range.end)) {
        CaretAtEnd();
        return;
    }
    m_selection = range;
    m_selection.start.offset = std::min(m_selection.start.offset, Length(m_selection.start.node));
    m_selection.end.offset = std::min(m_selection.end.offset, Length(m_selection.end.node));
    LeafIndex index(m_body);
    // Points are ordered by leaf first and by character second. Offsets 5 and 2 in one text give
    // (k, 5) and (k, 2), so the ends are swapped and the start comes first, as the rest of the
    // code expects.
    auto key = [&index](const EditPoint& p) {
        return p.node->IsText() ? std::make_pair(index.Before(p.node), p.offset) : std::make_pair(index.At(p), size_t{0});
    };
    if (key(m_selection.end) < key(m_selection.start)) std::swap(m_selection.start, m_selection.end);
}

void EditingCommands::CaretAtEnd() {
    m_selection.start = m_selection.end = EditPoint{m_body, m_body->Children().size()};
}

void EditingCommands::Collapse(bool toStart) {
    if (toStart) m_selection.end = m_selection.start;
    else m_selection.start = m_selection.end;
}

bool EditingCommands::FindText(const std::wstring& text) {
    if (text.empty()) return false;
    std::vector<PageNode*> texts;
    std::vector<size_t> starts;
    // The texts are joined with nothing between them, so a match may run across elements and even
    // paragraphs. starts[k] is where text k begins in the joined string.
    std::wstring all;
    LeafIndex index(m_body);
    for (PageNode* l : index.All())
        if (l->IsText()) {
            texts.push_back(l);
            starts.push_back(all.size());
            all += l->TextValue();
        }
    const size_t at = all.find(text);
    if (at == std::wstring::npos) return false;
    const size_t end = at + text.size();
    EditRange r;
    for (size_t k = 0; k < texts.size(); ++k) {
        const size_t s = starts[k], e = s + texts[k]->TextValue().size();
        // A match that begins on the border of two texts starts in the later one (at < e), and one
        // that ends on a border ends in the earlier one (end <= e). With texts "ab" and "cd", "bc"
        // gives at = 1 and end = 3: the range runs from offset 1 of "ab" to offset 1 of "cd".
        if (!r.start.node && at >= s && at < e) r.start = {texts[k], at - s};
        if (end > s && end <= e) {
            r.end = {texts[k], end - s};
            break;
        }
    }
    m_selection = r;
    return true;
}

namespace {

// Maps a toggle command to the tag that Exec writes for it. Expects the lowered name and leaves
// *st alone when the command is not a toggle.
bool TagStyle(const std::wstring& name, Style* st) {
    static const std::map<std::wstring, std::wstring> tags = {
        {L"bold", L"b"}, {L"italic", L"i"}, {L"underline", L"u"}, {L"strikethrough", L"strike"}};
    auto it = tags.find(name);
    if (it == tags.end()) return false;
    *st = {Style::kTag, it->second, L"", L""};
    return true;
}

// Describes the carrier of a valued style and leaves the value empty: Exec fills it in before
// applying, while Value needs just the kind and the attribute to look one up.
bool ValueStyle(const std::wstring& name, Style* st) {
    if (name == L"fontname") *st = {Style::kFontAttr, L"", L"face", L""};
    else if (name == L"fontsize") *st = {Style::kFontAttr, L"", L"size", L""};
    else if (name == L"forecolor") *st = {Style::kFontAttr, L"", L"color", L""};
    else if (name == L"backcolor") *st = {Style::kBackground, L"", L"", L""};
    else return false;
    return true;
}

bool PutOnClipboard(const std::wstring& text, const std::wstring& html) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    auto put = [](UINT format, const void* bytes, size_t size) {
        // SetClipboardData wants movable memory and takes the block over when it succeeds, so the
        // block is freed here only when the call fails.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!block) return;
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        if (!SetClipboardData(format, block)) GlobalFree(block);
    };
    // CF_UNICODETEXT data must end in a null character, so it is added explicitly and counted in
    // the size: "ab" is stored as three wchar_t.
    const std::wstring z = text + L'\0';
    put(CF_UNICODETEXT, z.data(), z.size() * sizeof(wchar_t));
    const std::string cf = vemo::platform::controls::ClipboardHtmlOf(vemo::text::WideToUtf8(html), "");
    put(RegisterClipboardFormatW(L"HTML Format"), cf.data(), cf.size());
    CloseClipboard();
    return true;
}

}  // namespace

// Lowers the name itself, so callers may pass any letter case. A new command needs its lower-case
// name here, or Exec and Enabled turn it away before looking further.
bool EditingCommands::Known(const std::wstring& command) {
    static const std::set<std::wstring> names = {
        L"bold",          L"italic",        L"underline",    L"strikethrough",       L"fontname",
        L"fontsize",      L"forecolor",     L"backcolor",    L"justifyleft",         L"justifycenter",
        L"justifyright",  L"justifyfull",   L"insertorderedlist", L"insertunorderedlist", L"indent",
        L"outdent",       L"insertimage",   L"inserthorizontalrule", L"createlink",  L"unlink",
        L"inserthtml",    L"delete",        L"forwarddelete", L"cut",                L"copy",
        L"paste",         L"selectall",     L"undo",         L"redo"};
    return names.count(Name(command)) != 0;
}

bool EditingCommands::Enabled(const std::wstring& command) const {
    const std::wstring name = Name(command);
    if (!Known(name)) return false;
    if (name == L"undo") return !m_impl->undo.empty();
    if (name == L"redo") return !m_impl->redo.empty();
    if (name == L"cut" || name == L"copy") return !m_selection.Collapsed();
    // Paste inserts plain text, so that is the format asked for.
    if (name == L"paste") return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    return true;
}

bool EditingCommands::State(const std::wstring& command) const {
    const std::wstring name = Name(command);
    Style st;
    // The editor takes a pointer to a range it may rewrite; a copy lets this const method use one
    // without touching m_selection.
    EditRange copy = m_selection;
    TreeEditor e(m_body, &copy);
    if (TagStyle(name, &st)) return e.HasStyle(st);
    if (name.rfind(L"justify", 0) == 0) {
        const std::wstring want = name == L"justifycenter" ? L"center"
                                  : name == L"justifyright" ? L"right"
                                  : name == L"justifyfull"  ? L"justify"
                                                            : L"left";
        PageNode* l = e.StartLeaf();
        std::wstring align;
        // The nearest ancestor that sets text-align decides, and with none the text counts as
        // left-aligned. The selection's first leaf stands for the whole selection.
        for (PageNode* p = l ? l->Parent() : nullptr; p && align.empty(); p = p->Parent()) align = p->StyleProp(L"text-align");
        return (align.empty() ? L"left" : align) == want;
    }
    if (name == L"insertorderedlist" || name == L"insertunorderedlist") {
        PageNode* l = e.StartLeaf();
        // The innermost list answers: an item of a <ul> nested in an <ol> reports the unordered
        // list and not the ordered one.
        for (PageNode* p = l ? l->Parent() : nullptr; p; p = p->Parent())
            if (IsList(p)) return p->Tag() == (name == L"insertorderedlist" ? L"ol" : L"ul");
    }
    return false;
}

bool EditingCommands::Value(const std::wstring& command, std::wstring* value) const {
    const std::wstring name = Name(command);
    Style st;
    if (!ValueStyle(name, &st)) return false;
    EditRange copy = m_selection;
    TreeEditor e(m_body, &copy);
    PageNode* l = e.StartLeaf();
    // Climbs from the start leaf to the nearest element that carries the style. Unlike the
    // toggles' test, the climb does not stop at the paragraph.
    for (PageNode* p = l ? l->Parent() : nullptr; p; p = p->Parent())
        if (Carries(p, st)) {
            *value = st.kind == Style::kBackground ? p->StyleProp(L"background-color") : p->Attr(st.attr);
            return true;
        }
    if (name == L"fontsize") {
        *value = L"3";
        return true;
    }
    return false;
}

std::wstring EditingCommands::SelectedText() const {
    EditRange copy = m_selection;
    TreeEditor e(m_body, &copy);
    std::wstring out;
    // The ends are not split here, so Selected returns whole leaves and the offsets cut the first
    // and last text. When both ends lie in one text, both cuts apply: "Hello" from 1 to 3 gives
    // "el". A line break comes from a <br>; a paragraph's end adds nothing.
    for (PageNode* l : e.Selected()) {
        if (!l->IsText()) {
            if (l->Tag() == L"br") out += L"\r\n";
            continue;
        }
        const std::wstring& t = l->TextValue();
        const size_t from = l == m_selection.start.node ? m_selection.start.offset : 0;
        const size_t to = l == m_selection.end.node ? m_selection.end.offset : t.size();
        if (to > from) out += t.substr(from, to - from);
    }
    // Edits store some spaces as no-break spaces to keep them from collapsing; plain text gets
    // ordinary ones back.
    for (wchar_t& c : out)
        if (c == kNbsp) c = L' ';
    return out;
}

std::wstring EditingCommands::SelectedHtml() const {
    if (m_selection.Collapsed()) return L"";
    // Inside a link: the whole link.
    for (PageNode* p = m_selection.start.node; p && p != m_body; p = p->Parent())
        if (!p->IsText() && p->Tag() == L"a" && (p == m_selection.end.node || p->Contains(m_selection.end.node)))
            return p->OuterHTML();
    // A copy of the document cut to the selection: the elements it lies in, and its leaves.
    auto body = DeepClone(*m_body);
    // The ends are carried over by path because the clone's nodes are different objects. Working
    // on the clone lets SplitEnds and the removals below run without changing the document.
    EditRange copy;
    auto map = [&](const EditPoint& p) { return EditPoint{AtPath(body.get(), PathOf(m_body, p.node)), p.offset}; };
    copy.start = map(m_selection.start);
    copy.end = map(m_selection.end);
    TreeEditor e(body.get(), &copy);
    e.SplitEnds();
    const auto chosen = e.Selected();
    // Leaves outside the selection are removed together with the parents this empties. The list of
    // leaves is gathered beforehand, since removal alters the children being walked.
    const std::set<PageNode*> keep(chosen.begin(), chosen.end());
    std::vector<PageNode*> leaves;
    Leaves(body.get(), leaves);
    for (PageNode* l : leaves)
        if (!keep.count(l)) {
            PageNode* p = l->Parent();
            p->RemoveChild(l);
            while (p != body.get() && p->Children().empty()) {
                PageNode* up = p->Parent();
                up->RemoveChild(p);
                p = up;
            }
        }
    if (chosen.empty()) return L"";
    // What lies below the deepest node holding all of it.
    PageNode* top = TreeEditor::CommonAncestor(chosen.front(), chosen.back());
    // A single selected leaf is its own common ancestor and has to be written out itself;
    // otherwise the ancestor's content is the answer.
    return IsLeaf(top) ? top->OuterHTML() : top->InnerHTML();
}

void EditingCommands::BeginChange(bool goesOn) {
    Impl& h = *m_impl;
    h.changing = true;
    // A run goes on only if the caller says so, no command has closed it and there is a step to
    // add to. That step already holds the state before the run, so no snapshot is taken: three
    // letters typed with goesOn false, true, true come back with one Undo.
    h.ownStep = !(goesOn && h.runOpen && !h.undo.empty());
    h.beforeMarkup = m_body->InnerHTML();
    if (h.ownStep) h.before = TakeSnapshot(m_body, m_selection);
}

void EditingCommands::EndChange() {
    Impl& h = *m_impl;
    if (!h.changing) return;
    h.changing = false;
    // Returns before redo is cleared, so a change without effect keeps what can be redone.
    if (m_body->InnerHTML() == h.beforeMarkup) return;
    if (h.ownStep) h.undo.push_back(std::move(h.before));
    h.redo.clear();
    h.runOpen = true;
}

bool EditingCommands::InsertHtml(const std::wstring& html) {
    return Exec(L"InsertHTML", html);
}

bool EditingCommands::Exec(const std::wstring& command, const std::wstring& value) {
    const std::wstring name = Name(command);
    if (!Known(name)) return false;
    auto& history = *m_impl;
    // A known command ends the typing run even if it then fails or changes nothing; the next
    // change from outside starts a step of its own.
    history.runOpen = false;
    auto snapshot = [this] { return TakeSnapshot(m_body, m_selection); };
    // Removing the children leaves m_selection pointing at nodes that are gone, so both ends are
    // set from the paths before Select reads them. The snapshot's nodes are moved out, which makes
    // it usable once.
    auto restore = [this](Snapshot& s) {
        m_body->RemoveChildren();
        for (auto& k : s.children) m_body->AppendChild(std::move(k));
        m_selection.start = {AtPath(m_body, s.startPath), s.startOffset};
        m_selection.end = {AtPath(m_body, s.endPath), s.endOffset};
        Select(m_selection);
    };
    if (name == L"undo" || name == L"redo") {
        auto& from = name == L"undo" ? history.undo : history.redo;
        auto& to = name == L"undo" ? history.redo : history.undo;
        if (from.empty()) return false;
        // The current state goes on the other stack before the restore replaces it, and the used
        // entry is popped after the restore has emptied it.
        to.push_back(snapshot());
        restore(from.back());
        from.pop_back();
        return true;
    }
    if (name == L"selectall") {
        m_selection = {{m_body, 0}, {m_body, m_body->Children().size()}};
        return true;
    }
    if (name == L"copy") return !m_selection.Collapsed() && PutOnClipboard(SelectedText(), SelectedHtml());

    // Everything else may change the document: one step of the history when it did.
    Snapshot before = snapshot();
    // The early returns further down come before the tree is touched, so leaving without a history
    // entry loses nothing there.
    const std::wstring markup = m_body->InnerHTML();
    TreeEditor e(m_body, &m_selection);
    bool ok = true;
    Style st;
    if (TagStyle(name, &st)) {
        // Removed when all selected text has the style, set otherwise; a half-bold selection first
        // becomes bold throughout.
        if (e.HasStyle(st)) e.RemoveStyle(st);
        else e.ApplyStyle(st);
    } else if (ValueStyle(name, &st)) {
        std::wstring v = detail::Trim(value);
        if (name == L"fontsize" && !v.empty()) {
            const long n = std::wcstol(v.c_str(), nullptr, 10);
            // Text that is no number reads as 0 and becomes size 1; "12" becomes 7.
            v = std::to_wstring(std::clamp(n, 1L, 7L));
        } else if (name == L"forecolor" || name == L"backcolor") {
            int r = 0, g = 0, b = 0;
            // The colour is rewritten in one form so that equal colours give equal markup: "red"
            // is stored as "#ff0000" for the text and as "rgb(255, 0, 0)" for the background.
            if (!v.empty() && !ParseColour(v, &r, &g, &b)) return false;
            wchar_t buf[32];
            if (name == L"forecolor") std::swprintf(buf, 32, L"#%02x%02x%02x", r, g, b);
            else std::swprintf(buf, 32, L"rgb(%d, %d, %d)", r, g, b);
            if (!v.empty()) v = buf;
        }
        st.value = v;
        if (v.empty()) {
            // Nothing to set.
        } else if ((name == L"fontsize" && v == L"3") || (name == L"forecolor" && v == L"#000000")) {
            // The text's own size and colour: what differed goes.
            e.RemoveStyle(st);
        } else {
            // Older values are cut out of the selection first, so the new value does not end up
            // around or inside a different one.
            e.RemoveStyle(st);
            e.ApplyStyle(st);
        }
    } else if (name.rfind(L"justify", 0) == 0) {
        e.Justify(name == L"justifycenter" ? L"center"
                  : name == L"justifyright" ? L"right"
                  : name == L"justifyfull"  ? L"justify"
                                            : L"left");
    } else if (name == L"insertorderedlist" || name == L"insertunorderedlist") {
        e.List(name == L"insertorderedlist" ? L"ol" : L"ul");
    } else if (name == L"indent") {
        e.Indent();
    } else if (name == L"outdent") {
        e.Outdent();
    } else if (name == L"insertimage" || name == L"inserthorizontalrule" || name == L"inserthtml") {
        if (name == L"insertimage" && value.empty()) return false;
        // A rule's paragraph ends where the selection began: its spaces are seen to now.
        e.DeleteSelection(name == L"inserthorizontalrule");
        if (name == L"inserthorizontalrule") {
            e.InsertRule();
        } else if (name == L"insertimage") {
            std::vector<std::unique_ptr<PageNode>> img;
            img.push_back(PageNode::Element(L"img"));
            img.back()->SetAttr(L"src", value);
            e.InsertNodes(std::move(img));
        } else {
            // The markup may parse to no nodes, and InsertNodes then does nothing.
            e.InsertNodes(ParseFragment(value));
        }
    } else if (name == L"createlink") {
        if (value.empty()) return false;
        if (m_selection.Collapsed()) {
            std::vector<std::unique_ptr<PageNode>> a;
            a.push_back(PageNode::Element(L"a"));
            a.back()->SetAttr(L"href", value);
            a.back()->AppendChild(PageNode::Text(value));
            e.InsertNodes(std::move(a));
        } else {
            // Removing first splits older links at the selection's ends, so their parts outside it
            // keep their address. ApplyStyle then makes <a> elements without attributes, and the
            // missing href is how the loop finds them.
            Style link{Style::kTag, L"a", L"", L""};
            e.RemoveStyle(link);
            e.ApplyStyle(link);
            // The new links take the address.
            for (PageNode* n : m_body->All())
                if (n->Tag() == L"a" && !n->HasAttr(L"href")) n->SetAttr(L"href", value);
        }
    } else if (name == L"unlink") {
        Style link{Style::kTag, L"a", L"", L""};
        e.RemoveStyle(link);
    } else if (name == L"delete" || name == L"forwarddelete" || name == L"cut") {
        // The clipboard is filled before the deletion, which takes the selected nodes away.
        if (name == L"cut") {
            if (m_selection.Collapsed()) return false;
            PutOnClipboard(SelectedText(), SelectedHtml());
        }
        if (m_selection.Collapsed() && name != L"cut") {
            // The character after the caret (the Delete key).
            PageNode* n = m_selection.start.node;
            // The selection is widened over what follows the caret, so one deletion path serves
            // both cases. At the end of a text the next leaf supplies the character; at the
            // paragraph's end there is none, the selection stays a caret and the command returns
            // false.
            if (n->IsText() && m_selection.start.offset < n->TextValue().size()) {
                m_selection.end = {n, m_selection.start.offset + 1};
            } else if (PageNode* next = e.NextLeafInBlock()) {
                m_selection.end = next->IsText() ? EditPoint{next, std::min<size_t>(1, next->TextValue().size())} : After(next);
            }
        }
        ok = e.DeleteSelection();
    } else if (name == L"paste") {
        const std::wstring text = vemo::platform::controls::ClipboardText();
        if (text.empty()) return false;
        e.DeleteSelection(false);
        std::vector<std::unique_ptr<PageNode>> nodes;
        std::wstring line;
        // The index runs one past the end so that the last line is flushed as well. A <br> is
        // added for a line feed and not for the end of the text: "a\r\nb" gives the text "a", a
        // <br> and the text "b".
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != L'\n') {
                if (text[i] != L'\r') line += text[i];
                continue;
            }
            if (!line.empty()) nodes.push_back(PageNode::Text(line));
            if (i < text.size()) nodes.push_back(PageNode::Element(L"br"));
            line.clear();
        }
        e.InsertNodes(std::move(nodes));
    }
    // Texts may have been split without any visible change, so the markup decides whether there is
    // a step.
    if (m_body->InnerHTML() != markup) {
        history.undo.push_back(std::move(before));
        history.redo.clear();
    }
    return ok;
}

}  // namespace vemo::platform::html
