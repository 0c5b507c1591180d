// The text engine's selection, editing with undo and redo, keys and mouse.
#include "Platform/Controls/TextServicesInternal.h"

namespace vemo::platform::controls::detail {

// Changes the text and the selection in response to keys, mouse and commands. The typing,
// deleting, cutting and pasting functions all go through Replace, which edits text_ and fmt_
// together, has Record store the undo step and then notifies the host. Undo and Redo use ApplyStep
// instead, which neither records nor notifies. The selection runs between anchor_, which stays
// put, and caret_, which moves; both must lie within 0 and Len(), and this function restores that
// after the text was shortened. groupOpen_ decides whether the next keystroke may join the last
// undo step, so actions that break a run of typing clear it first.
void TextEngine::ClampSelection() {
    anchor_ = std::clamp<LONG>(anchor_, 0, Len());
    caret_ = std::clamp<LONG>(caret_, 0, Len());
}

// Compares the ordered range, so swapping anchor and caret over the same text sends no notice and
// keeps the chosen insert format. The caret is updated regardless, since it may have moved to the
// other end.
void TextEngine::Select(LONG anchor, LONG caret, bool keepColumn) {
    const LONG oldMin = SelMin(), oldMax = SelMax();
    anchor_ = std::clamp<LONG>(anchor, 0, Len());
    caret_ = std::clamp<LONG>(caret, 0, Len());
    // Forgets the column that Up and Down aim for; those keys pass keepColumn to hold on to it.
    if (!keepColumn) column_ = -1;
    if (oldMin != SelMin() || oldMax != SelMax()) {
        insertFmtSet_ = false;
        // A bare caret moving to another place needs no repaint, as no highlight appears or
        // vanishes.
        if (oldMin != oldMax || SelMin() != SelMax()) Repaint();
        SelectionChanged();
    }
    UpdateCaret();
}

void TextEngine::SelectionChanged() {
    if (!(eventMask_ & ENM_SELCHANGE)) return;
    SELCHANGE sc{};
    sc.nmhdr.code = EN_SELCHANGE;
    sc.chrg = CHARRANGE{SelMin(), SelMax()};
    sc.seltyp = SelMin() == SelMax() ? 0 : 1;
    host_->TxNotify(EN_SELCHANGE, &sc);
}

// Skips blanks backwards and then the word before them: in "one two " position 8 goes to 7 over
// the blank and on to 4. A paragraph end or CJK character is a single step. p must not exceed
// Len().
LONG TextEngine::WordStart(LONG p) const {
    if (p <= 0) return 0;
    LONG i = p;
    while (i > 0 && WordClass(text_[i - 1]) == 1) --i;  // spaces before
    if (i == 0) return 0;
    const int cls = WordClass(text_[i - 1]);
    if (cls == 0 || cls == 2) return i - 1;
    while (i > 0 && WordClass(text_[i - 1]) == cls) --i;
    return i;
}

// Goes past the word and the blanks behind it, which lands on the start of the next word: 0 gives
// 4 in "one two".
LONG TextEngine::WordEnd(LONG p) const {
    const LONG n = Len();
    if (p >= n) return n;
    LONG i = p;
    const int cls = WordClass(text_[i]);
    if (cls == 0 || cls == 2) ++i;
    else
        while (i < n && WordClass(text_[i]) == cls) ++i;
    while (i < n && WordClass(text_[i]) == 1) ++i;  // and the spaces after
    return i;
}

// Picks the range for a double click, including blanks after a word: position 1 in "one two" gives
// {0, 4}.
std::pair<LONG, LONG> TextEngine::WordAt(LONG p) const {
    const LONG n = Len();
    if (n == 0) return {0, 0};
    // Password text is taken as a whole, so a double click does not show where its words begin and
    // end.
    if (Password()) return {0, n};
    LONG s = std::min(p, n - 1);
    // A click past the end of a paragraph hits its '\r'; stepping back selects the last word there
    // and not the break.
    if (text_[s] == L'\r' && s > 0) --s;
    const int cls = WordClass(text_[s]);
    if (cls == 0 || cls == 2) return {s, s + 1};
    LONG a = s, b = s + 1;
    while (a > 0 && WordClass(text_[a - 1]) == cls) --a;
    while (b < n && WordClass(text_[b]) == cls) ++b;
    if (cls != 1)
        while (b < n && WordClass(text_[b]) == 1) ++b;
    return {a, b};
}

// Replaces [from, to) with ins and returns the number of characters inserted, which may be fewer
// than given. The steps depend on their order: cut the insertion, store the old state, change the
// text, and tell the host last, when text, formats and caret agree again.
LONG TextEngine::Replace(LONG from, LONG to, std::wstring ins, const std::vector<uint16_t>* fmts, EditKind kind, bool undoable,
             bool notify, bool limit) {
    from = std::clamp<LONG>(from, 0, Len());
    // A range given backwards becomes an empty one at from, so it deletes nothing.
    to = std::clamp<LONG>(to, from, Len());
    if (!Multiline()) {
        const size_t cr = ins.find(L'\r');
        if (cr != std::wstring::npos) ins.resize(cr);
    }
    if (limit) {
        // The characters being replaced make room too: with a maximum of 10, length 8 and 3
        // replaced, 5 may go in, and 7 would be cut to 5. Text already over the limit gives a
        // negative value, treated as no room.
        const long long room = static_cast<long long>(maxLength_) - (Len() - (to - from));
        if (static_cast<long long>(ins.size()) > room) {
            ins.resize(static_cast<size_t>(std::max<long long>(0, room)));
            host_->TxNotify(EN_MAXTEXT, nullptr);
        }
    }
    if (from == to && ins.empty()) return 0;
    std::vector<uint16_t> newFmt;
    // Given formats are used only if they match the insertion character for character; otherwise,
    // for example after a cut above, the whole insertion gets one format.
    if (fmts && fmts->size() == ins.size()) {
        newFmt = *fmts;
    } else {
        newFmt.assign(ins.size(), from == SelMin() ? InsertFormat() : (from > 0 ? fmt_[from - 1] : (fmt_.empty() ? 0 : fmt_[0])));
    }
    // Recording has to come before the edit, as it copies the text, formats and selection that are
    // about to change.
    if (undoable && kind != EditKind::None) {
        UndoStep s;
        s.pos = from;
        s.removed = text_.substr(from, to - from);
        s.removedFmt.assign(fmt_.begin() + from, fmt_.begin() + to);
        s.inserted = ins;
        s.insertedFmt = newFmt;
        s.selAnchor = anchor_;
        s.selCaret = caret_;
        s.kind = kind;
        Record(std::move(s));
    } else if (!undoable) {
        // Stored steps hold positions in the text as it was, so an edit that is not recorded makes
        // them useless.
        undo_.clear();
        redo_.clear();
    }
    // Runs before the edit because from and to count in the old text.
    ShiftParaAlignments(from, to, ins);
    text_.replace(from, to - from, ins);
    fmt_.erase(fmt_.begin() + from, fmt_.begin() + to);
    fmt_.insert(fmt_.begin() + from, newFmt.begin(), newFmt.end());
    layoutDirty_ = true;
    modified_ = true;
    const LONG end = from + static_cast<LONG>(ins.size());
    anchor_ = caret_ = end;
    column_ = -1;
    insertFmtSet_ = false;
    Repaint();
    UpdateCaret();
    if (notify) Changed();
    SelectionChanged();
    return static_cast<LONG>(ins.size());
}

void TextEngine::Changed() {
    if (eventMask_ & ENM_UPDATE) host_->TxNotify(EN_UPDATE, nullptr);
    if (eventMask_ & ENM_CHANGE) host_->TxNotify(EN_CHANGE, nullptr);
}

// Stores a step or joins it to the last one, so that one Undo takes back a run of keystrokes. A
// joined step keeps the selection of the first keystroke. Whatever could be redone is dropped,
// since it no longer fits the text.
void TextEngine::Record(UndoStep s) {
    redo_.clear();
    if (groupOpen_ && !undo_.empty()) {
        UndoStep& last = undo_.back();
        if (s.kind == EditKind::Typing && last.kind == EditKind::Typing && s.removed.empty() &&
            s.pos == last.pos + static_cast<LONG>(last.inserted.size())) {
            last.inserted += s.inserted;
            last.insertedFmt.insert(last.insertedFmt.end(), s.insertedFmt.begin(), s.insertedFmt.end());
            return;
        }
        if (s.kind == EditKind::DeleteBack && last.kind == EditKind::DeleteBack && s.inserted.empty() &&
            s.pos + static_cast<LONG>(s.removed.size()) == last.pos) {
            last.removed = s.removed + last.removed;
            last.removedFmt.insert(last.removedFmt.begin(), s.removedFmt.begin(), s.removedFmt.end());
            last.pos = s.pos;
            return;
        }
        if (s.kind == EditKind::DeleteForward && last.kind == EditKind::DeleteForward && s.inserted.empty() &&
            s.pos == last.pos) {
            last.removed += s.removed;
            last.removedFmt.insert(last.removedFmt.end(), s.removedFmt.begin(), s.removedFmt.end());
            return;
        }
    }
    groupOpen_ = s.kind == EditKind::Typing || s.kind == EditKind::DeleteBack || s.kind == EditKind::DeleteForward;
    undo_.push_back(std::move(s));
    // The oldest step is given up once the list exceeds its limit.
    if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
}

// Puts the removed text back in place of the inserted text. The old selection is set afterwards,
// because Select clamps to the current length and could cut it short before the text is restored.
bool TextEngine::Undo() {
    groupOpen_ = false;
    if (undo_.empty()) return false;
    UndoStep s = std::move(undo_.back());
    undo_.pop_back();
    ApplyStep(s.pos, static_cast<LONG>(s.inserted.size()), s.removed, s.removedFmt);
    Select(s.selAnchor, s.selCaret);
    redo_.push_back(std::move(s));
    Changed();
    return true;
}

bool TextEngine::Redo() {
    groupOpen_ = false;
    if (redo_.empty()) return false;
    UndoStep s = std::move(redo_.back());
    redo_.pop_back();
    ApplyStep(s.pos, static_cast<LONG>(s.removed.size()), s.inserted, s.insertedFmt);
    const LONG end = s.pos + static_cast<LONG>(s.inserted.size());
    Select(end, end);
    // Goes straight onto the list and not through Record, which would clear the steps still
    // waiting to be redone.
    undo_.push_back(std::move(s));
    Changed();
    return true;
}

// Swaps count characters for ins when a step is undone or redone. Selection and notices are left
// to the caller. Text and formats must end up equally long, so missing ids are filled with the
// default.
void TextEngine::ApplyStep(LONG pos, LONG count, const std::wstring& ins, const std::vector<uint16_t>& fmts) {
    pos = std::clamp<LONG>(pos, 0, Len());
    count = std::clamp<LONG>(count, 0, Len() - pos);
    text_.replace(pos, count, ins);
    fmt_.erase(fmt_.begin() + pos, fmt_.begin() + pos + count);
    fmt_.insert(fmt_.begin() + pos, fmts.begin(), fmts.end());
    if (fmt_.size() != text_.size()) fmt_.resize(text_.size(), 0);
    layoutDirty_ = true;
    modified_ = true;
    Repaint();
}

// Starts over with new text in the default format, without undo steps and without an EN_CHANGE
// notice. Unlike Replace it leaves the text marked as unmodified.
void TextEngine::SetWholeText(std::wstring_view text) {
    std::wstring t = JoinSurrogates(NormalizeBreaks(text));
    if (!Multiline()) {
        const size_t cr = t.find(L'\r');
        if (cr != std::wstring::npos) t.resize(cr);
    }
    text_ = std::move(t);
    fmt_.assign(text_.size(), 0);
    paraAlign_.clear();
    // Nothing refers to ids above 0 any more, so the table shrinks to the default entry. Index and
    // cached fonts must go too, because the same ids will be given to other formats.
    fmts_.resize(1);
    fmtIndex_.clear();
    ClearResolved();
    undo_.clear();
    redo_.clear();
    groupOpen_ = false;
    modified_ = false;
    anchor_ = caret_ = 0;
    scrollX_ = scrollY_ = 0;
    insertFmtSet_ = false;
    layoutDirty_ = true;
    Repaint();
    UpdateCaret();
}

// Takes one character message and returns whether it was used. A character outside the 16-bit
// range arrives as two calls: the first half waits in pendingHigh_ and the second completes it, so
// 0xD83D then 0xDE00 types U+1F600.
bool TextEngine::Type(uint32_t ch) {
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        pendingHigh_ = ch;
        return true;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        ch = pendingHigh_ ? 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (ch - 0xDC00) : 0xFFFD;
    } else if (pendingHigh_) {
        // Cleared before the nested call, which would otherwise see the waiting half and call
        // itself again. The lone half appears as U+FFFD ahead of the current character.
        pendingHigh_ = 0;
        Type(0xFFFD);
    }
    pendingHigh_ = 0;
    if (ch == '\r' || ch == '\n') {
        if (!Multiline()) return false;
        ch = '\r';
    } else if (ch == '\t') {
        if (!Multiline()) return false;
    } else if (ch < 0x20 || ch == 0x7F) {
        return false;  // control characters (Ctrl+letters, Backspace) come as keys
    }
    // Counts as used although nothing changes, so the caller does not treat the key as unhandled.
    if (ReadOnly()) return true;
    // Typing over a selection is a step of its own and does not join the keystrokes before it.
    const EditKind kind = SelMin() == SelMax() ? EditKind::Typing : EditKind::Other;
    if (kind == EditKind::Other) groupOpen_ = false;
    Replace(SelMin(), SelMax(), std::wstring(1, static_cast<wchar_t>(ch)), nullptr, kind, true, true, true);
    return true;
}

// A selection is deleted as a whole, whatever word says. Otherwise the edit has its own kind,
// which lets Record join repeated presses.
void TextEngine::DeleteBack(bool word) {
    if (ReadOnly()) return;
    if (SelMin() != SelMax()) {
        groupOpen_ = false;
        Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
        return;
    }
    if (caret_ == 0) return;
    const LONG from = word ? WordStart(caret_) : caret_ - 1;
    Replace(from, caret_, L"", nullptr, EditKind::DeleteBack, true, true, false);
}

// Deleting the '\r' at the end of a paragraph joins it to the next one.
void TextEngine::DeleteForward(bool word) {
    if (ReadOnly()) return;
    if (SelMin() != SelMax()) {
        groupOpen_ = false;
        Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
        return;
    }
    if (caret_ >= Len()) return;
    const LONG to = word ? WordEnd(caret_) : caret_ + 1;
    Replace(caret_, to, L"", nullptr, EditKind::DeleteForward, true, true, false);
}

bool TextEngine::Copy() {
    if (Password() || SelMin() == SelMax()) return false;
    return SetClipboardText(WithCrLf(text_.substr(SelMin(), SelMax() - SelMin())));
}

void TextEngine::Cut() {
    if (Password() || ReadOnly() || SelMin() == SelMax()) return;
    // If the clipboard did not take the text it stays where it is, so a failed cut loses nothing.
    if (!Copy()) return;
    groupOpen_ = false;
    Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
}

void TextEngine::Paste() {
    if (ReadOnly()) return;
    // Text from outside needs the engine's form: one '\r' per break and one element per character.
    // Single-line and length limits are left to Replace.
    std::wstring t = JoinSurrogates(NormalizeBreaks(ClipboardText()));
    if (t.empty()) return;
    groupOpen_ = false;
    Replace(SelMin(), SelMax(), std::move(t), nullptr, EditKind::Other, true, true, true);
    groupOpen_ = false;
}

void TextEngine::Clear() {
    if (ReadOnly() || SelMin() == SelMax()) return;
    groupOpen_ = false;
    Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
}

// Returns true for keys it deals with, even when they change nothing, as with Ctrl+Z in read-only
// text.
bool TextEngine::Key(UINT vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends go to
    // the target. Moving also ends the current undo group, so typing elsewhere becomes a new step.
    auto move = [&](LONG to, bool keepColumn = false) {
        groupOpen_ = false;
        if (shift) Select(anchor_, to, keepColumn);
        else Select(to, to, keepColumn);
    };
    switch (vk) {
        case VK_LEFT: {
            // Without Shift an existing selection collapses to its near edge, and the caret does
            // not go one character further.
            if (!shift && SelMin() != SelMax()) return move(SelMin()), true;
            move(ctrl ? WordStart(caret_) : std::max<LONG>(0, caret_ - 1));
            return true;
        }
        case VK_RIGHT: {
            if (!shift && SelMin() != SelMax()) return move(SelMax()), true;
            move(ctrl ? WordEnd(caret_) : std::min<LONG>(Len(), caret_ + 1));
            return true;
        }
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            if (!Multiline()) {
                // Without lines to move between, Up and Down act like Left and Right, and the page
                // keys go to the ends.
                if (vk == VK_UP || vk == VK_PRIOR) move(vk == VK_UP ? std::max<LONG>(0, caret_ - 1) : 0);
                else move(vk == VK_DOWN ? std::min<LONG>(Len(), caret_ + 1) : Len());
                return true;
            }
            const POINT p = PointOf(caret_);
            // Remembers x at the first vertical move. Passing through a short line then does not
            // pull the caret left for good: started at x = 120, it returns to 120 on the next long
            // line.
            if (column_ < 0) column_ = p.x;
            const RECT a = Area();
            const int page = std::max<int>(1, a.bottom - a.top);
            const Line& l = lines_[LineOf(caret_)];
            int y = p.y;
            // One pixel above the top of the caret's line lies in the line before; its top plus
            // its height lies in the line after.
            if (vk == VK_UP) y = p.y - 1;
            else if (vk == VK_DOWN) y = p.y + l.height;
            else if (vk == VK_PRIOR) y = p.y - page;
            else y = p.y + page;
            LONG to;
            const RECT area = Area();
            // The sum is a height within the content, not the window. Beyond the first or last
            // line Up and Down leave the caret alone, while the page keys go to the very start or
            // end.
            if (y + scrollY_ - area.top < 0) to = vk == VK_UP ? caret_ : 0;
            else if (y + scrollY_ - area.top >= contentHeight_) to = vk == VK_DOWN ? caret_ : Len();
            else to = PosFromPoint(column_, y);
            if (vk == VK_UP && y + scrollY_ - area.top < 0) to = LineOf(caret_) == 0 ? caret_ : to;
            move(to, true);
            return true;
        }
        case VK_HOME:
            move(ctrl ? 0 : lines_.empty() ? 0 : LineStartOf(caret_));
            return true;
        case VK_END:
            move(ctrl ? Len() : LineEndOf(caret_));
            return true;
        case VK_BACK:
            DeleteBack(ctrl);
            return true;
        case VK_DELETE:
            if (shift) Cut();
            else DeleteForward(ctrl);
            return true;
        case VK_INSERT:
            if (ctrl) Copy();
            else if (shift) Paste();
            return true;
        default:
            break;
    }
    if (ctrl && !shift) {
        switch (vk) {
            case 'A': groupOpen_ = false; Select(0, Len()); return true;
            case 'C': Copy(); return true;
            case 'X': Cut(); return true;
            case 'V': Paste(); return true;
            case 'Z': if (!ReadOnly()) Undo(); return true;
            case 'Y': if (!ReadOnly()) Redo(); return true;
            default: break;
        }
    }
    return false;
}

LONG TextEngine::LineStartOf(LONG cp) {
    EnsureLayout();
    return lines_[LineOf(cp)].start;
}

// On a wrapped line that ends in a blank, the end is also where the next line starts, so End stops
// before the blank: "hello " covering 0 to 6 gives 5. The last line of a paragraph gives its true
// end.
LONG TextEngine::LineEndOf(LONG cp) {
    EnsureLayout();
    const Line& l = lines_[LineOf(cp)];
    if (!l.paraEnd && l.end > l.start && IsSpace(text_[l.end - 1])) return l.end - 1;
    return l.end;
}

void TextEngine::MouseDown(int x, int y, bool shift, bool dbl) {
    if (!focused_) host_->TxSetFocus();
    groupOpen_ = false;
    const LONG p = PosFromPoint(x, y);
    if (dbl) {
        const auto [a, b] = WordAt(p);
        Select(a, b);
        // The first word is kept for DragTo, which must not let go of it while the selection is
        // extended by words.
        wordAnchor_ = {a, b};
        wordDrag_ = true;
    } else {
        wordDrag_ = false;
        Select(shift ? anchor_ : p, p);
    }
    dragging_ = true;
    lastMouse_ = POINT{x, y};
    // With the capture, moves and the button release still arrive when the mouse leaves the text.
    // The timer covers a mouse held still outside, when no moves come.
    host_->TxSetCapture(TRUE);
    dragTimer_ = host_->TxSetTimer(kDragScrollTimer, 100) != FALSE;
}

void TextEngine::MouseMove(int x, int y) {
    if (!dragging_) return;
    // Kept for DragTick, which has no mouse position of its own.
    lastMouse_ = POINT{x, y};
    DragTo(x, y);
}

void TextEngine::DragTo(int x, int y) {
    const LONG p = PosFromPoint(x, y);
    // Extends by whole words and turns the selection round the first one. In "one two three" with
    // {4, 8} double-clicked, dragging to 1 selects from 8 back to 0, and to 9 from 4 to 13.
    if (wordDrag_) {
        const auto [a, b] = WordAt(p);
        if (p < wordAnchor_.first) Select(wordAnchor_.second, a);
        else Select(wordAnchor_.first, std::max(b, wordAnchor_.second));
    } else {
        Select(anchor_, p);
    }
}

void TextEngine::EndDrag() {
    // Cleared before the host is called, so a mouse move arriving while the capture is released no
    // longer extends the selection.
    dragging_ = false;
    if (dragTimer_) host_->TxKillTimer(kDragScrollTimer);
    dragTimer_ = false;
    host_->TxSetCapture(FALSE);
}

// Acts only while the mouse is outside the text area; inside it, MouseMove does the work.
void TextEngine::DragTick() {
    if (!dragging_) return;
    const RECT a = Area();
    int x = lastMouse_.x, y = lastMouse_.y;
    if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) return;
    EnsureLayout();
    const Line& l = lines_[LineOf(caret_)];
    const POINT c = PointOf(caret_);
    // Aims one line, or 8 pixels sideways, from the caret and not at the mouse itself, so the
    // selection advances a little with each tick however far away the mouse is.
    if (y < a.top) y = c.y - 1;
    else if (y >= a.bottom) y = c.y + l.height;
    if (x < a.left) x = c.x - 8;
    else if (x >= a.right) x = c.x + 8;
    DragTo(x, y);
}

}  // namespace vemo::platform::controls::detail
