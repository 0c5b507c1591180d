/*
 * Lets the user edit one region of a page at a time: it turns pointer presses, keys, clipboard
 * data and drops into changes of the region's tree or input value. The state is a caret and an
 * anchor, flat text positions between which the selection lies. A RegionText, and a RegionGeometry
 * over the current layout, are built afresh where needed, so positions must be clamped after
 * changes from elsewhere. An edit runs Begin, then the change, then End: Begin records the old
 * content for undo, End notes the new one and tells the host. Pure caret moves go through Moved
 * instead.
 */
#include "Platform/Html/PageEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/TextStops.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Html/PageEditing.h"
#include "Platform/Html/PageLayout.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::html::detail {

namespace {

// Each step holds a whole copy of the region's content, not a difference, so both the count and
// the total size are limited. Begin drops the oldest steps first.
constexpr size_t kMostSteps = 100;
// The undo history of a region keeps at most this many characters of content (at least its
// latest step), so that a long note's history stays small.
constexpr size_t kMostHistory = 16u << 20;
// How much text around a position the caret stops and words are found in.
constexpr size_t kStopWindow = 64;
// Counted to either side of the position. Where no word boundary lies within it, a move by word
// stops at the window's edge, so a very long unbroken run is crossed in several moves.
constexpr size_t kWordWindow = 256;

UINT HtmlFormat() {
    static const UINT format = RegisterClipboardFormatW(L"HTML Format");
    return format;
}

// The clipboard takes movable global memory, and the system owns the block once SetClipboardData
// succeeds. It is freed here just when that call fails; freeing it after success would pull it
// from under the clipboard.
void PutBlock(UINT format, const void* bytes, size_t size) {
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        if (!SetClipboardData(format, block)) GlobalFree(block);
    }
}

// The clipboard's "HTML Format" around a fragment: its header of byte offsets, then the page.
std::string HtmlClip(const std::wstring& fragment) {
    const std::string head =
        "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n";
    const std::string before = "<html><body>\r\n<!--StartFragment-->", after = "<!--EndFragment-->\r\n</body></html>";
    const std::string body = vemo::text::WideToUtf8(fragment);
    char buf[256];
    // A first pass with zeros measures the header. Every offset is padded to ten digits, so the
    // real numbers leave its length unchanged: 105 bytes here. With 34 bytes of opening markup the
    // fragment starts at 139, and a fragment of 8 bytes ends at 147.
    const size_t headSize = static_cast<size_t>(std::snprintf(buf, sizeof buf, head.c_str(), size_t{0}, size_t{0}, size_t{0}, size_t{0}));
    // The offsets count bytes of UTF-8, so they must come from the converted body and not from the
    // wide string.
    const size_t startFragment = headSize + before.size(), endFragment = startFragment + body.size();
    std::snprintf(buf, sizeof buf, head.c_str(), headSize, endFragment + after.size(), startFragment, endFragment);
    return buf + before + body + after;
}

// The fragment of the clipboard's "HTML Format" (false when it holds none).
bool ReadHtmlClip(const std::string& clip, std::wstring* fragment) {
    // Reads the decimal number after the first occurrence of the key, or gives -1 when the key is
    // absent, which the range check below then refuses.
    auto number = [&](const char* key) -> long {
        const size_t at = clip.find(key);
        return at == std::string::npos ? -1 : std::strtol(clip.c_str() + at + std::strlen(key), nullptr, 10);
    };
    const long start = number("StartFragment:"), end = number("EndFragment:");
    // The offsets come from whichever program filled the clipboard, so they are checked against
    // the real size before anything is cut out. A missing end (-1) fails as smaller than the
    // start.
    if (start < 0 || end < start || static_cast<size_t>(end) > clip.size()) return false;
    *fragment = vemo::text::Utf8ToWide(std::string_view(clip).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    return true;
}

void SetClipboard(HWND owner, const std::wstring& text, const std::wstring* html) {
    if (!OpenClipboard(owner)) return;
    // Emptying also makes the owner window the clipboard's owner, and it must come before the
    // formats are put in, since it would discard them.
    EmptyClipboard();
    // The size is in bytes and counts the terminating zero, which readers of this format rely on
    // to find the end.
    PutBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (html) {
        const std::string clip = HtmlClip(*html);
        PutBlock(HtmlFormat(), clip.c_str(), clip.size() + 1);
    }
    CloseClipboard();
}

// The clipboard's text, and its HTML fragment when `html` is asked for and it holds one.
std::wstring GetClipboard(HWND owner, std::wstring* html, bool* hasHtml) {
    std::wstring text;
    if (hasHtml) *hasHtml = false;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    // Both pointers are needed for markup to be looked for. The fragment counts only when *hasHtml
    // comes back true; a refused one may still have been written to *html.
    if (html && hasHtml) {
        if (HANDLE h = GetClipboardData(HtmlFormat())) {
            if (const auto* p = static_cast<const char*>(GlobalLock(h))) {
                // The length is bounded by the block's size, because the data need not end in a
                // zero. The bytes are copied before the block is unlocked, and the handle stays
                // the clipboard's, so it is not freed.
                const std::string clip(p, strnlen(p, GlobalSize(h)));
                GlobalUnlock(h);
                // Markup from another program is taken only within the parser's bounds (its cost
        // grows faster than the markup where elements are left open); beyond them, the text.
        *hasHtml = ReadHtmlClip(clip, html) &&
                   CHtmlDocument::WithinBounds(vemo::text::WideToUtf8(*html), CHtmlDocument::Bounds{});
            }
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

// ---- The region and the selection -------------------------------------------------------

void PageEditor::SetRegion(PageNode* region, bool input) {
    // The caret starts at the end of the region's text. A region visited before keeps its undo
    // history, but its run is ended, so the next typing makes a step of its own.
    m_region = region;
    m_input = input;
    m_dragging = false;
    m_goalX = -1;
    m_caret = m_anchor = region ? RegionText(*region, input).Size() : 0;
    m_inputScroll = 0;
    if (region) HistoryOf().run = kNoRun;
}

// Drops the current region together with its history, which is keyed by the node; the histories of
// other regions stay.
void PageEditor::Forget() {
    if (m_region) m_histories.erase(m_region);
    m_region = nullptr;
    m_caret = m_anchor = 0;
    m_dragging = false;
}

// Decides whether the value may leave the region: copying, cutting and dragging out refuse when
// this is true, and moves by word treat the value as one word. The type is compared without regard
// to case.
bool PageEditor::IsPassword() const {
    if (!m_input || !m_region) return false;
    std::wstring type = m_region->Attr(L"type");
    for (wchar_t& c : type) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return type == L"password";
}

size_t PageEditor::Clamp(size_t at) const {
    if (!m_region) return 0;
    return std::min(at, RegionText(*m_region, m_input).Size());
}

void PageEditor::Select(size_t anchor, size_t caret) {
    m_anchor = Clamp(anchor);
    m_caret = Clamp(caret);
    Moved();
}

void PageEditor::SelectAll() {
    if (!m_region) return;
    Select(0, RegionText(*m_region, m_input).Size());
}

std::wstring PageEditor::SelectedText() const {
    if (!m_region || IsPassword()) return {};
    return RegionText(*m_region, m_input).Plain(SelMin(), SelMax());
}

// Called after a caret or selection change that is not an edit. It ends the typing run, so text
// typed after a click or an arrow key is undone separately, and forgets the column for vertical
// moves unless the move was itself vertical.
void PageEditor::Moved(bool keepGoal) {
    if (!keepGoal) m_goalX = -1;
    if (m_region) HistoryOf().run = kNoRun;
    m_host.SelectionMoved();
}

// ---- Caret stops and words -------------------------------------------------------------

size_t PageEditor::Snap(size_t at) const {
    // A point that hit no line (npos) passes through unchanged, so callers test for it after
    // snapping.
    if (!m_region || at == std::wstring::npos) return at;
    const RegionText text(*m_region, m_input);
    at = std::min(at, text.Size());
    const size_t from = at > kStopWindow ? at - kStopWindow : 0;
    const std::wstring piece = text.Text().substr(from, 2 * kStopWindow);
    const std::vector<unsigned char> stops = vemo::platform::gdi::TextStops(piece);
    // The window may start inside the text, so k counts from its start. For position 200 the
    // window starts at 136 and k is 64; a stop found at k 63 gives back position 199.
    size_t k = at - from;
    while (k > 0 && !(stops[k] & vemo::platform::gdi::kCaretStop)) --k;
    return from + k;
}

size_t PageEditor::Step(size_t at, int direction, bool word) const {
    const RegionText text(*m_region, m_input);
    const size_t size = text.Size();
    at = std::min(at, size);
    // Moving by word in a password goes straight to either end, so the caret does not show where
    // the words of the hidden value break.
    if (word && IsPassword()) return direction < 0 ? 0 : size;
    const size_t window = word ? kWordWindow : kStopWindow;
    const size_t from = at > window ? at - window : 0;
    const std::wstring piece = text.Text().substr(from, 2 * window);
    const std::vector<unsigned char> stops = vemo::platform::gdi::TextStops(piece);
    const unsigned char want = word ? vemo::platform::gdi::kWordStart : vemo::platform::gdi::kCaretStop;
    size_t k = at - from;
    if (direction < 0) {
        while (k > 0) {
            --k;
            if (stops[k] & want) return from + k;
        }
        // No stop was found, so the result is the window's start, which is position 0 when the
        // window reaches the beginning of the text.
        return from;
    }
    while (k < piece.size()) {
        ++k;
        if (stops[k] & want) return from + k;
    }
    return from + piece.size();
}

std::pair<size_t, size_t> PageEditor::WordAround(size_t at) const {
    const RegionText text(*m_region, m_input);
    const size_t size = text.Size();
    if (IsPassword()) return {0, size};
    at = std::min(at, size);
    const size_t from = at > kWordWindow ? at - kWordWindow : 0;
    const std::wstring piece = text.Text().substr(from, 2 * kWordWindow);
    const std::vector<unsigned char> stops = vemo::platform::gdi::TextStops(piece);
    using vemo::platform::gdi::kWordEnd;
    using vemo::platform::gdi::kWordStart;
    // Goes back to the nearest word start, then forward to that word's end. In "ab  cd" position 2
    // still belongs to "ab" (0 to 2). From position 3 the word found ends at 2, before the
    // position, so the search falls through to the white space, 2 to 4.
    const size_t k = at - from;
    // The word the position is in or at the end of.
    size_t start = k;
    while (start > 0 && !(stops[start] & kWordStart)) --start;
    if (stops[start] & kWordStart) {
        size_t end = start + 1;
        while (end < piece.size() && !(stops[end] & kWordEnd)) ++end;
        if (end >= k && end > start && (stops[end] & kWordEnd)) return {from + start, from + end};
    }
    // Between words: the run of white space (or the one character) there.
    const std::wstring& t = text.Text();
    size_t a = at, b = at;
    auto blank = [](wchar_t c) { return c != L'\n' && std::iswspace(static_cast<wint_t>(c)); };
    while (a > 0 && blank(t[a - 1])) --a;
    while (b < size && blank(t[b])) ++b;
    // With no white space on either side the next character is taken alone, which may be a line
    // break. At the end of the text the range stays empty, and SelectWordAt then selects nothing.
    if (a == b && b < size) ++b;
    return {a, b};
}

// ---- The pointer ----------------------------------------------------------------------------

void PageEditor::Press(POINT page, bool extend) {
    if (!m_region) return;
    const RegionText text(*m_region, m_input);
    RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
    const size_t at = Snap(geometry.PositionAt(page));
    if (at == std::wstring::npos) return;
    m_caret = at;
    // Extending leaves the anchor where it was, so the selection grows or shrinks from its fixed
    // end.
    if (!extend) m_anchor = at;
    m_dragging = true;
    // A press that already extends a selection counts as started, so the drag after it raises no
    // "selectstart".
    m_selectStarted = extend && HasSelection();
    Moved();
}

void PageEditor::DragTo(POINT page) {
    if (!m_region || !m_dragging) return;
    const RegionText text(*m_region, m_input);
    RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
    const size_t at = Snap(geometry.PositionAt(page));
    if (at == std::wstring::npos || at == m_caret) return;
    m_caret = at;
    // The event is raised once per drag, when the selection first becomes non-empty. A handler may
    // refuse it or make the region go away, so m_region is tested again; in either case the
    // selection collapses and the drag ends.
    if (HasSelection() && !m_selectStarted) {
        m_selectStarted = true;
        if (!m_host.RaiseEditEvent(L"selectstart", 0) || !m_region) {
            m_caret = m_anchor;
            m_dragging = false;
        }
    }
    Moved();
    // A drag past the view's edge scrolls the page along.
    m_host.ScrollIntoView(CaretBox());
}

void PageEditor::SelectWordAt(POINT page) {
    if (!m_region) return;
    const RegionText text(*m_region, m_input);
    RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
    const size_t at = geometry.PositionAt(page);
    if (at == std::wstring::npos) return;
    const auto [a, b] = WordAround(at);
    // Ends the drag begun by the press, so that further pointer movement does not replace the
    // selected word.
    m_dragging = false;
    if (a == b || !m_host.RaiseEditEvent(L"selectstart", 0) || !m_region) return;
    m_anchor = a;
    m_caret = b;
    Moved();
}

// ---- Keys -------------------------------------------------------------------------------

bool PageEditor::Key(int vk, bool ctrl, bool shift) {
    if (!m_region) return false;
    if (ctrl) {
        switch (vk) {
            case 'A': SelectAll(); return true;
            case 'C': Copy(); return true;
            case 'X': Cut(); return true;
            case 'V': Paste(); return true;
            case 'Z':
                if (shift) Redo();
                else Undo();
                return true;
            case 'Y': Redo(); return true;
            default: break;
        }
    }
    if (vk == VK_BACK || vk == VK_DELETE) {
        if (HasSelection()) return DeleteSelection(), true;
        // Backspace removes from the previous stop up to the caret, Delete from the caret up to
        // the next one; with Ctrl the stops are word starts.
        const size_t from = vk == VK_BACK ? Step(m_caret, -1, ctrl) : m_caret;
        const size_t to = vk == VK_BACK ? m_caret : Step(m_caret, 1, ctrl);
        // At the region's edge there is nothing to remove. Leaving before Begin keeps an empty
        // step out of the undo history and the redo steps intact.
        if (from == to) return true;
        Begin(kDeleting);
        m_caret = m_anchor = RegionText(*m_region, m_input).Replace(from, to, L"");
        End();
        return true;
    }
    const RegionText text(*m_region, m_input);
    size_t at = m_caret;
    bool keepGoal = false;
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT: {
            const int direction = vk == VK_LEFT ? -1 : 1;
            // An arrow without Shift collapses a selection to its edge instead of stepping: with 3
            // to 7 selected, Left goes to 3 and Right to 7.
            if (HasSelection() && !shift) at = direction < 0 ? SelMin() : SelMax();
            else at = Step(m_caret, direction, ctrl);
            break;
        }
        case VK_UP:
        case VK_DOWN: {
            RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
            const RECT box = geometry.CaretBox(m_caret);
            // The first vertical move remembers the caret's x and the following ones reuse it, so
            // passing through a short line does not lose the column. Other moves and edits reset
            // it to -1.
            if (m_goalX < 0) m_goalX = box.left;
            const size_t found = geometry.PositionAt({m_goalX, vk == VK_UP ? box.top : box.bottom}, vk == VK_UP ? -1 : 1);
            // With no line further up or down, the caret goes to the very start or end of the
            // text.
            at = found != std::wstring::npos ? Snap(found) : vk == VK_UP ? 0 : text.Size();
            keepGoal = true;
            break;
        }
        case VK_HOME:
        case VK_END: {
            if (ctrl) {
                at = vk == VK_HOME ? 0 : text.Size();
            } else {
                RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
                at = vk == VK_HOME ? geometry.LineStart(m_caret) : geometry.LineEnd(m_caret);
            }
            break;
        }
        default:
            return false;
    }
    // The host is told even when the caret stays, because the selection may have collapsed onto
    // it; the page scrolls just when the caret really moved.
    const bool moved = at != m_caret;
    m_caret = at;
    if (!shift) m_anchor = at;
    Moved(keepGoal);
    if (moved) m_host.ScrollIntoView(CaretBox());
    return true;
}

// ---- Edits ------------------------------------------------------------------------------

std::wstring PageEditor::Content() const { return m_input ? m_region->Attr(L"value") : m_region->InnerHTML(); }

PageEditor::History& PageEditor::HistoryOf() { return m_histories[m_region]; }

// Must run before the content changes and while the old caret and anchor stand, since these go
// into the snapshot that Undo restores.
void PageEditor::Begin(Run run) {
    History& h = HistoryOf();
    const std::wstring now = Content();
    if (now != h.after) {
        // Changed by someone else since our last step: that history no longer applies.
        h.undo.clear();
        h.redo.clear();
        h.run = kNoRun;
    }
    // An edit joins the previous step when it is of the same kind, starts where that one ended and
    // replaces no selection. Typing "abc" thus makes one snapshot, taken before the "a", and one
    // Undo removes all three letters. A kStep edit joins nothing, and nothing joins it.
    const bool goOn = run != kStep && run == h.run && m_caret == h.runEnd && !HasSelection();
    m_host.BeforeEdit(goOn);
    if (!goOn) {
        h.undo.push_back({now, m_anchor, m_caret});
        size_t kept = 0;
        for (const Snapshot& s : h.undo) kept += s.content.size();
        // The oldest steps go until both limits hold, but the newest stays whatever its size.
        // Three snapshots of 7,000,000 characters total 21,000,000, over the limit of 16,777,216,
        // so one goes and 14,000,000 remain.
        while (h.undo.size() > 1 && (h.undo.size() > kMostSteps || kept > kMostHistory)) {
            kept -= h.undo.front().content.size();
            h.undo.erase(h.undo.begin());
        }
    }
    // The undone steps led on from content that this edit replaces, so they can no longer be
    // redone.
    h.redo.clear();
    h.run = run == kStep ? kNoRun : run;
}

// Must follow the change and the new caret. The content noted here is what Begin and Travel
// compare with later to detect changes from outside, and the caret noted is where a run may go on.
void PageEditor::End() {
    History& h = HistoryOf();
    h.after = Content();
    h.runEnd = m_caret;
    m_goalX = -1;
    m_host.ContentChanged();
    // Telling the host may lead to the region being dropped, hence the second test.
    if (m_region) m_host.ScrollIntoView(CaretBox());
}

void PageEditor::Type(const std::wstring& text) {
    if (!m_region || text.empty()) return;
    Begin(kTyping);
    m_caret = m_anchor = RegionText(*m_region, m_input).Replace(SelMin(), SelMax(), text);
    End();
}

void PageEditor::NewParagraph() {
    if (!m_region || m_input) return;
    // Removing the selection and splitting the paragraph lie within one Begin and End, so a single
    // Undo takes back both.
    Begin(kStep);
    RegionText text(*m_region, m_input);
    const size_t at = text.Replace(SelMin(), SelMax(), L"");
    m_caret = m_anchor = text.SplitParagraph(at);
    End();
}

bool PageEditor::DeleteSelection() {
    if (!m_region || !HasSelection()) return false;
    Begin(kStep);
    m_caret = m_anchor = RegionText(*m_region, m_input).Replace(SelMin(), SelMax(), L"");
    End();
    return true;
}

std::wstring PageEditor::SelectedHtml() const {
    if (!m_region || m_input || !HasSelection()) return {};
    return RegionText(*m_region, m_input).Html(SelMin(), SelMax());
}

bool PageEditor::Copy() {
    if (!m_region || !HasSelection() || IsPassword()) return false;
    const std::wstring plain = SelectedText();
    if (m_input) {
        SetClipboard(m_host.EditWindow(), plain, nullptr);
    } else {
        const std::wstring html = SelectedHtml();
        SetClipboard(m_host.EditWindow(), plain, &html);
    }
    return true;
}

bool PageEditor::Cut() {
    if (!m_region || !HasSelection() || IsPassword()) return false;
    // The page's handler runs first and may refuse, drop the region or change the selection, so
    // all are checked again. Copy must come before the deletion, as it reads the selected text.
    if (!m_host.RaiseEditEvent(L"cut", 0) || !m_region || !HasSelection()) return false;
    Copy();
    return DeleteSelection();
}

bool PageEditor::Paste() {
    if (!m_region) return false;
    if (!m_host.RaiseEditEvent(L"paste", 0) || !m_region) return false;
    std::wstring html;
    bool hasHtml = false;
    const std::wstring text = GetClipboard(m_host.EditWindow(), m_input ? nullptr : &html, &hasHtml);
    if (hasHtml) {
        std::vector<std::unique_ptr<PageNode>> nodes = ParseFragment(html);
        // Checked before Begin, so that markup without any nodes leaves the selection and the
        // history alone.
        if (nodes.empty()) return false;
        Begin(kStep);
        RegionText region(*m_region, m_input);
        const size_t at = region.Replace(SelMin(), SelMax(), L"");
        m_caret = m_anchor = region.InsertNodes(at, std::move(nodes));
        End();
        return true;
    }
    std::wstring clean;
    // "a\r\nb" becomes "a\nb" in an editable element and "ab" in an input, which holds a single
    // line.
    for (wchar_t c : text)
        if (c != L'\r' && (!m_input || c != L'\n')) clean += c;
    if (clean.empty()) return false;
    Begin(kStep);
    m_caret = m_anchor = RegionText(*m_region, m_input).Replace(SelMin(), SelMax(), clean);
    End();
    return true;
}

// ---- Drag and drop ----------------------------------------------------------------------

bool PageEditor::OnSelection(POINT page) {
    if (!m_region || !HasSelection() || IsPassword()) return false;
    // Tests the rectangles actually drawn as selected, so a point in the blank space beside the
    // selected text does not count.
    for (const auto& [item, rc] : SelectedParts())
        if (PtInRect(&rc, page)) return true;
    return false;
}

size_t PageEditor::PositionIn(PageNode& region, bool input, POINT page) {
    const RegionText text(region, input);
    // The scroll offset belongs to the current region's input; any other region is measured
    // unscrolled.
    RegionGeometry geometry(m_host.CurrentLayout(), text, &region == m_region ? InputScroll() : 0);
    const size_t at = geometry.PositionAt(page);
    if (at == std::wstring::npos) return at;
    // The caret stop at or before it (never inside a character of several code points).
    const size_t from = at > kStopWindow ? at - kStopWindow : 0;
    const std::vector<unsigned char> stops = vemo::platform::gdi::TextStops(text.Text().substr(from, 2 * kStopWindow));
    size_t k = at - from;
    while (k > 0 && !(stops[k] & vemo::platform::gdi::kCaretStop)) --k;
    return from + k;
}

RECT PageEditor::CaretBoxIn(PageNode& region, bool input, size_t at) {
    const RegionText text(region, input);
    RegionGeometry geometry(m_host.CurrentLayout(), text, &region == m_region ? InputScroll() : 0);
    return geometry.CaretBox(std::min(at, text.Size()));
}

bool PageEditor::Drop(size_t at, const std::wstring& text, const std::wstring* html, bool moveSelection) {
    if (!m_region) return false;
    at = Clamp(at);
    const bool moving = moveSelection && HasSelection() && !IsPassword();
    const size_t a = SelMin(), b = SelMax();
    // Moving a selection onto itself, its edges included, would change nothing, so it is refused
    // before a step is recorded.
    if (moving && at >= a && at <= b) return false;
    std::vector<std::unique_ptr<PageNode>> nodes;
    if (html && !m_input && CHtmlDocument::WithinBounds(vemo::text::WideToUtf8(*html), CHtmlDocument::Bounds{}))
        nodes = ParseFragment(*html);
    std::wstring clean;
    for (wchar_t c : text)
        if (c != L'\r' && (!m_input || c != L'\n')) clean += c;
    // The dropped data is parsed and filtered before Begin, so a drop with nothing usable leaves
    // the content, and a selection being moved, as they were.
    if (nodes.empty() && clean.empty()) return false;
    Begin(kStep);
    if (moving) {
        // The dragged text leaves first; a place after it moves back by its length.
        RegionText(*m_region, m_input).Replace(a, b, L"");
        // With 2 to 5 selected and a drop at 9, three characters leave and the place becomes 6. A
        // place before the selection needs no change.
        if (at > b) at -= b - a;
    }
    RegionText region(*m_region, m_input);
    const size_t end = nodes.empty() ? region.Replace(at, at, clean) : region.InsertNodes(at, std::move(nodes));
    // What was dropped ends up selected, from the place of the drop to the end of the insertion.
    m_anchor = Clamp(at);
    m_caret = Clamp(end);
    End();
    return true;
}

bool PageEditor::DeleteIn(PageNode& region, bool input, size_t from, size_t to) {
    if (&region == m_region) {
        Select(from, to);
        return DeleteSelection();
    }
    // Another region is edited by making it current for a moment, so that Begin and End work on
    // its own history and content. The state of the region really being edited is put aside and
    // restored below.
    PageNode* const region0 = m_region;
    const bool input0 = m_input;
    const size_t caret0 = m_caret, anchor0 = m_anchor;
    const int scroll0 = m_inputScroll, goal0 = m_goalX;
    m_borrowed = true;
    m_region = &region;
    m_input = input;
    m_inputScroll = 0;
    // Clamp measures the current region, so the region and its kind must be switched before these
    // two lines. The same order holds when the old state is put back.
    m_anchor = Clamp(from);
    m_caret = Clamp(to);
    const bool deleted = HasSelection();
    if (deleted) {
        Begin(kStep);
        m_caret = m_anchor = RegionText(region, input).Replace(SelMin(), SelMax(), L"");
        End();
    }
    m_region = region0;
    m_input = input0;
    m_caret = Clamp(caret0);
    m_anchor = Clamp(anchor0);
    m_inputScroll = scroll0;
    m_goalX = goal0;
    m_borrowed = false;
    return deleted;
}

// The region's node stays and just its content is replaced, so the history keyed by the node still
// applies. Positions are plain numbers and survive the tree being built anew.
void PageEditor::Restore(const Snapshot& s) {
    if (m_input) m_region->SetAttr(L"value", s.content);
    else m_region->SetInnerHTML(s.content);
    m_anchor = Clamp(s.anchor);
    m_caret = Clamp(s.caret);
}

bool PageEditor::Undo() { return Travel(true); }
bool PageEditor::Redo() { return Travel(false); }

// Undo and redo are one move in opposite directions: the present content goes onto one list and
// the latest snapshot of the other replaces it. If something else changed the content since the
// last step, both lists are emptied and the result is false.
bool PageEditor::Travel(bool back) {
    if (!m_region) return false;
    History& h = HistoryOf();
    const std::wstring now = Content();
    if (now != h.after) {
        h.undo.clear();
        h.redo.clear();
    }
    std::vector<Snapshot>& from = back ? h.undo : h.redo;
    std::vector<Snapshot>& to = back ? h.redo : h.undo;
    if (from.empty()) return false;
    to.push_back({now, m_anchor, m_caret});
    const Snapshot s = from.back();
    from.pop_back();
    Restore(s);
    // Read back from the region instead of taken from the snapshot, since markup may be written
    // out differently after parsing; a mismatch would make the next step discard the history.
    h.after = Content();
    h.run = kNoRun;
    m_goalX = -1;
    m_host.ContentChanged();
    m_host.ScrollIntoView(CaretBox());
    return true;
}

// ---- Drawing ----------------------------------------------------------------------------

RECT PageEditor::CaretBox() {
    if (!m_region) return {0, 0, 0, 0};
    const RegionText text(*m_region, m_input);
    const size_t at = std::min(m_caret, text.Size());
    RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
    RECT box = geometry.CaretBox(at);
    RECT inner{};
    int width = 0;
    if (!geometry.InputBand(&inner, &width)) return box;
    // An input's text moves under its frame so that the caret stays in sight.
    int scroll = m_inputScroll;
    // With an inner box from 10 to 110 and the caret at 150, the scroll grows by 41, which puts
    // the caret at 109, the last column inside.
    if (box.left < inner.left) scroll -= inner.left - box.left;
    else if (box.left >= inner.right) scroll += box.left - inner.right + 1;
    // The extra pixel leaves room for a caret after the last character. Text 300 wide in a box of
    // 100 scrolls by at most 201; text narrower than the box does not scroll.
    scroll = std::clamp(scroll, 0, std::max(0, width - static_cast<int>(inner.right - inner.left) + 1));
    if (scroll == m_inputScroll) return box;
    m_inputScroll = scroll;
    // The first geometry was made with the old scroll, so the box is measured again with the new
    // one.
    return RegionGeometry(m_host.CurrentLayout(), text, scroll).CaretBox(at);
}

std::unordered_map<size_t, RECT> PageEditor::SelectedParts() {
    if (!m_region || !HasSelection()) return {};
    const RegionText text(*m_region, m_input);
    RegionGeometry geometry(m_host.CurrentLayout(), text, InputScroll());
    return geometry.SelectedParts(SelMin(), SelMax());
}

}  // namespace vemo::platform::html::detail
