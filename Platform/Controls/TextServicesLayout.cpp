// The text engine's layout (lines by paragraph, measured once per font and word), painting,
// the caret and scrolling.
#include "Platform/Controls/TextServicesInternal.h"

namespace vemo::platform::controls::detail {

// Text becomes lines, lines become screen positions, and positions drive painting, the caret and
// scrolling. The stages share lines_, which is rebuilt here only while layoutDirty_ is set, so
// code that reads lines_ calls this first, directly or through LineOf. LayOut keeps finished
// paragraphs in paraCache_ and measured words in extents_, so that an edit costs little more than
// the paragraphs it touched. Lines hold neither alignment nor scroll offsets: AlignOffset,
// scrollX_ and scrollY_ are applied at use, and changing them needs no new layout.
void TextEngine::EnsureLayout() {
    if (!layoutDirty_) return;
    const RECT a = Area();
    const int wrap = WrapsWords() ? std::max<int>(1, a.right - a.left) : INT_MAX;
    int w = 0, h = 0;
    lines_ = LayOut(wrap, &w, &h, true);
    const int oldHeight = contentHeight_;
    contentWidth_ = w;
    contentHeight_ = h;
    // Cleared before the host is told, so that a call it makes back into the engine finds a
    // finished layout; inLayoutNotice_ keeps such a call from sending a nested notice.
    layoutDirty_ = false;
    if (h != oldHeight && (eventMask_ & ENM_REQUESTRESIZE) && !inLayoutNotice_) {
        inLayoutNotice_ = true;
        REQRESIZE rr{};
        rr.nmhdr.code = EN_REQUESTRESIZE;
        const RECT in = InsetPx();
        rr.rc = RECT{client_.left, client_.top, client_.right, client_.top + h + in.top + in.bottom};
        host_->TxNotify(EN_REQUESTRESIZE, &rr);
        inLayoutNotice_ = false;
    }
}

// Rules 3 and 4 take the spacing in twips, as a minimum and as an exact height; rule 5 takes it in
// twentieths of a line, so a natural height of 16 with lineSpacing 30 gives 16 * 30 / 20 = 24.
int TextEngine::LineHeightOf(int natural) const {
    switch (para_.lineSpacingRule) {
        case 1: return natural * 3 / 2;
        case 2: return natural * 2;
        case 3: return std::max<int>(natural, TwipsToPx(para_.lineSpacing));
        case 4: return std::max<int>(1, TwipsToPx(para_.lineSpacing));
        case 5: return para_.lineSpacing > 0 ? std::max(1, natural * para_.lineSpacing / 20) : natural;
        default: return natural;
    }
}

// The result is strictly greater than x, so a tab that starts on a stop moves to the next one.
// Past the last stop, its distance from the left repeats as the step: one stop at 1440 twips is 96
// px, and x = 100 gives 192. Without stops the step is 720 twips, 48 px.
int TextEngine::NextTab(int x) const {
    for (LONG t : para_.tabs) {
        const int px = TwipsToPx(t);
        if (px > x) return px;
    }
    const int step = std::max<int>(1, TwipsToPx(para_.tabs.empty() ? 720 : para_.tabs.back()));
    const int last = para_.tabs.empty() ? 0 : TwipsToPx(para_.tabs.back());
    if (x < last) return last;
    return last + ((x - last) / step + 1) * step;
}

// The replacement is one for one, so character positions and the boundaries in xs mean the same
// with and without a password.
wchar_t TextEngine::Shown(wchar_t c) const {
    if (Password() && c != L'\r') return passwordChar_;
    return c;
}

// With `own` the result becomes the engine's layout and the paragraph cache is rebuilt from it;
// without it, cached paragraphs are read but neither moved nor added. At least one line is
// returned even for empty text, which LineOf and its callers rely on.
std::vector<Line> TextEngine::LayOut(int wrapWidth, int* widthOut, int* heightOut, bool own) {
    std::vector<Line> lines;
    int y = 0, widest = 0;
    const int before = TwipsToPx(para_.spaceBefore), after = TwipsToPx(para_.spaceAfter);
    const int indentLeft = TwipsToPx(para_.startIndent), indentRight = TwipsToPx(para_.rightIndent);
    const int avail = wrapWidth == INT_MAX ? INT_MAX : std::max(1, wrapWidth - indentLeft - indentRight);
    LONG ps = 0;
    std::vector<int> adv, asc, hgt;
    std::wstring shown, key;
    // Paragraphs laid out before at this width are taken from the cache.
    const bool cached = avail == cacheWidth_;
    // Collects the paragraphs of this pass; swapped in at the end, it drops those the text no
    // longer has.
    std::unordered_map<std::wstring, ParaLayout> used;
    for (int para = 0;; ++para) {
        LONG pe = ps;
        while (pe < Len() && text_[pe] != L'\r') ++pe;
        const LONG n = pe - ps;
        // The format of the paragraph's "\r" gives an empty line its height. The last paragraph
        // has no "\r" and takes its last character's format, or the insertion format when it is
        // empty.
        const uint16_t markFmt = pe < Len() ? fmt_[pe] : (n > 0 ? fmt_[pe - 1] : InsertFormatForEmpty());
        // The key is n characters, the mark's format and n formats, 2n + 1 units, so the length
        // fixes n and different paragraphs cannot share a key. Paragraph settings are not in it,
        // hence ForgetLayout when they change.
        key.assign(text_.data() + ps, n);
        key += static_cast<wchar_t>(markFmt);
        for (LONG i = 0; i < n; ++i) key += static_cast<wchar_t>(fmt_[ps + i]);
        auto hit = cached ? paraCache_.find(key) : paraCache_.end();
        if (hit != paraCache_.end()) {
            for (const Line& cl : hit->second.lines) {
                Line l = cl;
                l.start += ps;
                l.end += ps;
                l.top += y;
                l.para = para;
                lines.push_back(std::move(l));
            }
            widest = std::max(widest, hit->second.widest);
            y += hit->second.height;
            // The entry is moved only after its lines, width and height have been used above.
            if (own) {
                used.emplace(key, std::move(hit->second));
                paraCache_.erase(hit);
            }
            // Tested before stepping over the "\r", so text that ends in one still gets a last
            // empty paragraph: "a\r" has two.
            if (pe >= Len()) break;
            ps = pe + 1;
            continue;
        }
        const size_t firstOfPara = lines.size();
        const int paraTop = y, widestBefore = widest;
        // Starts from zero so that the cache stores this paragraph's own width; the widest so far
        // is merged back after it is stored.
        widest = 0;
        adv.assign(n, 0);
        asc.assign(n, 0);
        hgt.assign(n, 0);
        // Advances of the runs of one format, measured in chunks; tabs to their stops.
        for (LONG i = 0; i < n;) {
            const uint16_t f = fmt_[ps + i];
            const Resolved& r = Resolve(f);
            LONG j = i;
            // A word (with its space) at a time: short texts, measured once and then cached.
            while (j < n && fmt_[ps + j] == f && text_[ps + j] != L'\t' && j - i < kMeasureChunk) {
                ++j;
                if (IsSpace(text_[ps + j - 1])) break;
            }
            if (j == i) {  // a tab
                asc[i] = r.ascent;
                hgt[i] = r.height;
                // Marks a tab, whose width depends on where it falls in its line and is found
                // while the lines are broken.
                adv[i] = -1;
                ++i;
                continue;
            }
            shown.assign(1, static_cast<wchar_t>(f));
            for (LONG k = i; k < j; ++k) shown += Shown(text_[ps + k]);
            const std::vector<int>& dx = Extents(shown, r.font);
            int prev = 0;
            for (LONG k = i; k < j; ++k) {
                // Extents are cumulative, so 7, 13, 13 become advances 7, 6, 0. The maximum keeps
                // an advance from going negative, which would be taken for a tab.
                const int cum = std::max(prev, dx[k - i]);
                adv[k] = cum - prev;
                prev = cum;
                asc[k] = r.ascent;
                hgt[k] = r.height;
            }
            i = j;
        }
        // Lines of the paragraph.
        const Resolved& mark = Resolve(markFmt);
        LONG ls = 0;
        bool firstLine = true;
        // Runs once even when n is 0, giving an empty paragraph a line whose xs is just {0}.
        do {
            Line line;
            line.para = para;
            line.start = ps + ls;
            line.xs.push_back(0);
            int x = 0;
            LONG le = ls, lastBreak = -1;
            int maxAsc = 0, maxDesc = 0;
            while (le < n) {
                int a = adv[le];
                if (a < 0) a = NextTab(x) - x;
                // A line takes at least one character however narrow the width, or the loop would
                // not advance. With 10 px characters and 50 px available, "abc def" overflows at
                // "e"; lastBreak is 4, so the line goes back to "abc " and "def" starts the next.
                // Without a break the word is cut where it overflows.
                if (avail != INT_MAX && x + a > avail && le > ls) {
                    if (lastBreak > ls) le = lastBreak;
                    break;
                }
                x += a;
                line.xs.push_back(x);
                maxAsc = std::max(maxAsc, asc[le]);
                maxDesc = std::max(maxDesc, hgt[le] - asc[le]);
                const wchar_t c = text_[ps + le];
                ++le;
                // A line may break after a space and on either side of a CJK character.
                if (IsSpace(c) || IsCjk(c) || (le < n && IsCjk(text_[ps + le]))) lastBreak = le;
            }
            line.xs.resize(le - ls + 1);
            line.end = ps + le;
            line.paraEnd = le >= n;
            if (maxAsc == 0 && maxDesc == 0) {
                maxAsc = mark.ascent;
                maxDesc = mark.height - mark.ascent;
            }
            // Trailing spaces of a wrapped line do not count toward its width.
            int w = line.xs.back();
            for (LONG k = le; k > ls && IsSpace(text_[ps + k - 1]) && !line.paraEnd; --k) w = line.xs[k - 1 - ls];
            line.width = w;
            widest = std::max(widest, w + indentLeft);
            // The space before goes in ahead of line.top and the space after follows the last
            // line's height, so both count in the paragraph's height but belong to no line.
            if (firstLine) y += before;
            line.top = y;
            line.ascent = maxAsc;
            line.height = LineHeightOf(maxAsc + maxDesc);
            y += line.height;
            if (line.paraEnd) y += after;
            lines.push_back(std::move(line));
            ls = le;
            firstLine = false;
        } while (ls < n);
        if (own) {
            ParaLayout pl;
            pl.height = y - paraTop;
            pl.widest = widest;
            // Stored relative to the paragraph, so that the entry stays valid when edits above
            // shift its position, top or index.
            for (size_t i = firstOfPara; i < lines.size(); ++i) {
                Line l = lines[i];
                l.start -= ps;
                l.end -= ps;
                l.top -= paraTop;
                pl.lines.push_back(std::move(l));
            }
            used.emplace(key, std::move(pl));
        }
        widest = std::max(widest, widestBefore);
        if (pe >= Len()) break;
        ps = pe + 1;
    }
    if (own) {
        paraCache_.swap(used);
        cacheWidth_ = avail;
    }
    *widthOut = widest;
    *heightOut = y;
    return lines;
}

// kNoCache is negative while LayOut's width is at least 1, so the next pass cannot match it. The
// measured words in extents_ are not touched here.
void TextEngine::ForgetLayout() {
    paraCache_.clear();
    cacheWidth_ = kNoCache;
    layoutDirty_ = true;
}

// The first unit of the key is the format id and is not measured. The reference holds until the
// table is emptied on growing past 50000 entries, so use it before asking for another word.
const std::vector<int>& TextEngine::Extents(const std::wstring& key, HFONT font) {
    auto it = extents_.find(key);
    if (it != extents_.end()) return it->second;
    if (extents_.size() > 50000) extents_.clear();
    std::vector<int> dx(key.size() - 1, 0);
    SIZE size{};
    HGDIOBJ old = SelectObject(measureDc_, font);
    // With no fit count requested, the maximum extent of 0 is ignored and every character is
    // measured.
    GetTextExtentExPointW(measureDc_, key.data() + 1, static_cast<int>(key.size() - 1), 0, nullptr, dx.data(), &size);
    SelectObject(measureDc_, old);
    return extents_.emplace(key, std::move(dx)).first->second;
}

size_t TextEngine::LineOf(LONG cp) {
    EnsureLayout();
    size_t lo = 0, hi = lines_.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (lines_[mid].start <= cp) lo = mid;
        else hi = mid;
    }
    return lo;
}

// A line with room 200 and width 80 moves 60 px when centred and 120 px when right aligned, past
// the indent. A line that fills or exceeds the room stays at the indent, since scrollX_ cannot go
// below 0 to reach a start further left.
int TextEngine::AlignOffset(const Line& l) const {
    const RECT a = Area();
    const int room = a.right - a.left - TwipsToPx(para_.startIndent) - TwipsToPx(para_.rightIndent);
    const int base = TwipsToPx(para_.startIndent);
    if (l.width >= room) return base;
    const WORD alignment = AlignmentOf(l.para);
    if (alignment == PFA_CENTER) return base + (room - l.width) / 2;
    if (alignment == PFA_RIGHT) return base + room - l.width;
    return base;
}

WORD TextEngine::AlignmentOf(int para) const {
    return para >= 0 && static_cast<size_t>(para) < paraAlign_.size() && paraAlign_[para] ? paraAlign_[para]
                                                                                           : para_.alignment;
}

// Counts the breaks before cp, so a position on a "\r" is still in the paragraph it ends: in
// "ab\rcd", 2 gives 0 and 3 gives 1.
int TextEngine::ParaIndexOf(LONG cp) const {
    cp = std::clamp<LONG>(cp, 0, Len());
    return static_cast<int>(std::count(text_.begin(), text_.begin() + cp, L'\r'));
}

// Covers each paragraph the selection touches, or the caret's when nothing is selected. Entries
// added by the resize are 0 and follow the control's alignment.
void TextEngine::SetParaAlignment(WORD alignment) {
    const size_t paras = static_cast<size_t>(std::count(text_.begin(), text_.end(), L'\r')) + 1;
    paraAlign_.resize(paras, 0);
    const int first = ParaIndexOf(SelMin()), last = ParaIndexOf(SelMax());
    for (int i = first; i <= last; ++i) paraAlign_[static_cast<size_t>(i)] = alignment;
}

// Must run while text_ still holds the old text, as it counts the breaks being removed. Replacing
// "a\rb" in "a\rb\rc" with "x\ry\rz" turns alignments {L, C, R} into {L, R} and then {L, L, L, R}.
void TextEngine::ShiftParaAlignments(LONG from, LONG to, const std::wstring& ins) {
    if (paraAlign_.empty()) return;
    const size_t p = static_cast<size_t>(ParaIndexOf(from));
    const size_t removed = static_cast<size_t>(std::count(text_.begin() + from, text_.begin() + to, L'\r'));
    const size_t added = static_cast<size_t>(std::count(ins.begin(), ins.end(), L'\r'));
    const WORD keep = p < paraAlign_.size() ? paraAlign_[p] : 0;
    if (p + 1 < paraAlign_.size())
        paraAlign_.erase(paraAlign_.begin() + static_cast<std::ptrdiff_t>(p + 1),
                         paraAlign_.begin() + static_cast<std::ptrdiff_t>(std::min(paraAlign_.size(), p + 1 + removed)));
    if (p < paraAlign_.size())
        paraAlign_.insert(paraAlign_.begin() + static_cast<std::ptrdiff_t>(p + 1), added, keep);
}

POINT TextEngine::PointOf(LONG cp) {
    EnsureLayout();
    cp = std::clamp<LONG>(cp, 0, Len());
    const Line& l = lines_[LineOf(cp)];
    const RECT a = Area();
    const LONG i = std::min<LONG>(cp - l.start, static_cast<LONG>(l.xs.size()) - 1);
    return POINT{a.left + AlignOffset(l) + l.xs[i] - scrollX_, a.top + l.top - scrollY_};
}

// Points above the first line or below the last fall to those lines. Within a line a character's
// midpoint decides: with boundaries 0, 10 and 18, x = 4 gives the first position and x = 5 the
// second.
LONG TextEngine::PosFromPoint(int x, int y) {
    EnsureLayout();
    const RECT a = Area();
    const int cy = y - a.top + scrollY_;
    size_t li = 0;
    while (li + 1 < lines_.size() && cy >= lines_[li].top + lines_[li].height) ++li;
    const Line& l = lines_[li];
    const int cx = x - a.left + scrollX_ - AlignOffset(l);
    const LONG count = static_cast<LONG>(l.xs.size()) - 1;
    for (LONG i = 0; i < count; ++i) {
        if (cx < (l.xs[i] + l.xs[i + 1]) / 2) return l.start + i;
    }
    // Past the end of a wrapped line: before its trailing space, else at its end.
    if (!l.paraEnd && count > 0 && IsSpace(text_[l.start + count - 1])) return l.start + count - 1;
    return l.start + count;
}

void TextEngine::Repaint() {
    if (!active_) return;
    host_->TxInvalidateRect(nullptr, FALSE);
    host_->TxViewChange(TRUE);
}

void TextEngine::Draw(HDC dc, const RECT* update) {
    EnsureLayout();
    // Restored at the end, which undoes the clipping, background mode and text alignment set
    // below.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client_.left, client_.top, client_.right, client_.bottom);
    if (update) IntersectClipRect(dc, update->left, update->top, update->right, update->bottom);
    if (backStyle_ == TXTBACK_OPAQUE) {
        HBRUSH b = CreateSolidBrush(useSysBackground_ ? host_->TxGetSysColor(COLOR_WINDOW) : background_);
        FillRect(dc, &client_, b);
        DeleteObject(b);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const RECT a = Area();
    const bool showSel = SelMin() != SelMax() && !hideSelection_ && (focused_ || !(bits_ & TXTBIT_HIDESELECTION));
    const COLORREF hiBack = host_->TxGetSysColor(COLOR_HIGHLIGHT), hiText = host_->TxGetSysColor(COLOR_HIGHLIGHTTEXT);
    std::wstring shown;
    const int clipTop = update ? std::max(client_.top, update->top) : client_.top;
    const int clipBottom = update ? std::min(client_.bottom, update->bottom) : client_.bottom;
    for (const Line& l : lines_) {
        const int top = a.top + l.top - scrollY_;
        // Tops do not decrease from line to line, so nothing further down can reach the clip area.
        if (top >= clipBottom) break;
        if (top + l.height <= clipTop) continue;
        const int left = a.left + AlignOffset(l) - scrollX_;
        // Each pass paints a run of one format that is wholly selected or wholly not; a tab is a
        // run of its own, with a background but no text. Runs are placed from xs, which the caret
        // and hit testing also use, so all three agree.
        for (LONG i = l.start; i < l.end;) {
            const uint16_t f = fmt_[i];
            const bool sel = showSel && i >= SelMin() && i < SelMax();
            LONG j = i + 1;
            while (j < l.end && fmt_[j] == f && (showSel && j >= SelMin() && j < SelMax()) == sel && text_[j] != L'\t' &&
                   text_[i] != L'\t')
                ++j;
            const Resolved& r = Resolve(f);
            const int x0 = left + l.xs[i - l.start], x1 = left + l.xs[j - l.start];
            if (sel) {
                RECT hr{x0, top, x1, top + l.height};
                HBRUSH b = CreateSolidBrush(hiBack);
                FillRect(dc, &hr, b);
                DeleteObject(b);
            } else if (!(r.full.effects & CFE_AUTOBACKCOLOR) && (r.full.mask & CFM_BACKCOLOR)) {
                RECT hr{x0, top, x1, top + l.height};
                HBRUSH b = CreateSolidBrush(r.full.backColor);
                FillRect(dc, &hr, b);
                DeleteObject(b);
            }
            if (text_[i] != L'\t') {
                shown.assign(text_.data() + i, j - i);
                for (wchar_t& c : shown) c = Shown(c);
                HGDIOBJ old = SelectObject(dc, r.font);
                SetTextColor(dc, sel ? hiText : ColorOf(r.full));
                // A positive offset raises the text, as y grows downward: 60 twips is 4 px up.
                const int yOff = -TwipsToPx(r.full.offsetTwips);
                // Puts runs of different fonts on one baseline: with a line ascent of 20, a run
                // whose ascent is 12 starts 8 px lower.
                TextOutW(dc, x0, top + l.ascent - r.ascent + yOff, shown.data(), static_cast<int>(shown.size()));
                SelectObject(dc, old);
            }
            i = j;
        }
    }
    RestoreDC(dc, saved);
}

void TextEngine::UpdateCaret() {
    if (!focused_ || !active_) return;
    // Comes before PointOf, whose result depends on the scroll position this may change.
    EnsureVisible();
    const POINT p = PointOf(caret_);
    const Line& l = lines_[LineOf(caret_)];
    const int h = l.height;
    if (h != caretHeight_) {
        host_->TxCreateCaret(nullptr, 1, h);
        caretHeight_ = h;
        // A newly created caret is hidden, so ShowCaretAs must see it that way to show it again.
        caretShown_ = false;
    }
    host_->TxSetCaretPos(p.x, p.y);
    const bool want = SelMin() == SelMax();
    ShowCaretAs(want);
    if (HIMC imc = host_->TxImmGetContext()) {
        COMPOSITIONFORM cf{};
        cf.dwStyle = CFS_POINT;
        cf.ptCurrentPos = p;
        ImmSetCompositionWindow(imc, &cf);
        host_->TxImmReleaseContext(imc);
    }
}

// Passes on changes only, because Win32 counts hide calls and repeated ones would need as many
// shows to undo.
void TextEngine::ShowCaretAs(bool shown) {
    if (shown == caretShown_) return;
    caretShown_ = shown;
    host_->TxShowCaret(shown ? TRUE : FALSE);
}

void TextEngine::EnsureVisible() {
    EnsureLayout();
    const RECT a = Area();
    const int w = a.right - a.left, h = a.bottom - a.top;
    const Line& l = lines_[LineOf(caret_)];
    const LONG i = std::min<LONG>(caret_ - l.start, static_cast<LONG>(l.xs.size()) - 1);
    const int cx = AlignOffset(l) + l.xs[i];
    const int oldX = scrollX_, oldY = scrollY_;
    if (!WrapsWords()) {
        // Without wrapping, a caret that leaves by the left brings a third of the width with it,
        // so that typing does not scroll at each character; on the right this is done only for
        // multiline text.
        if (cx < scrollX_) scrollX_ = std::max(0, cx - w / 3);
        else if (cx >= scrollX_ + w) scrollX_ = cx - w + 1 + (Multiline() ? w / 3 : 0);
        // Limits that extra to the content, plus one pixel for the caret. With w = 300, content
        // 520 and the caret at 500, 301 becomes 221. The next line scrolls on if the limit put the
        // caret outside.
        scrollX_ = std::max(0, std::min(scrollX_, std::max(0, contentWidth_ - w + 1)));
        if (cx >= scrollX_ + w) scrollX_ = cx - w + 1;
    } else {
        scrollX_ = 0;
    }
    if (Multiline()) {
        if (l.top < scrollY_) scrollY_ = l.top;
        else if (l.top + l.height > scrollY_ + h) scrollY_ = l.top + l.height - h;
        scrollY_ = std::max(0, scrollY_);
    } else {
        scrollY_ = 0;
    }
    if (oldX != scrollX_ || oldY != scrollY_) Repaint();
}

void TextEngine::TakeFocus() {
    focused_ = true;
    // A thread has one caret, which another window may have replaced meanwhile; -1 matches no line
    // height, so UpdateCaret creates it anew.
    caretHeight_ = -1;
    caretShown_ = false;
    blinkTimer_ = host_->TxSetTimer(kCaretBlinkTimer, GetCaretBlinkTime()) != FALSE;
    UpdateCaret();
    Repaint();
}

void TextEngine::LoseFocus() {
    if (blinkTimer_) host_->TxKillTimer(kCaretBlinkTimer);
    blinkTimer_ = false;
    if (dragging_) EndDrag();
    ShowCaretAs(false);
    focused_ = false;
    // Draw may now leave out the selection, depending on TXTBIT_HIDESELECTION.
    Repaint();
}

}  // namespace vemo::platform::controls::detail
