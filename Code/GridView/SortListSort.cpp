// Sorting the sortable list: the process-wide sort state, one typed key per row (a number,
// a day, or the collation key of a text), the header click and the sort marks.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <numeric>
#include <thread>

#include "Code/GridView/ListCells.h"
#include "Code/GridView/SortListCtrl.h"
#include "Platform/Text/Collation.h"
#include "Platform/Windows.h"

namespace GridView {

namespace {

bool FirstSortDescending(int id) { return id == 2 || id == 3 || id == 7; }

// The process-wide sort state.
struct SSortState {
    int column = -1;
    bool ascending = true;
    std::vector<int> ids;
};
SSortState& SortState() {
    static SSortState state;
    return state;
}

bool IsSlashDate(const std::wstring& s) {
    if (s.size() != 10 || s[2] != L'/' || s[5] != L'/') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!std::iswdigit(s[i])) return false;
    return true;
}

double SizeNumber(const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L',') continue;
        if (s.compare(i, 2, L"KB") == 0) {
            ++i;
            continue;
        }
        out += s[i];
    }
    return std::wcstod(out.c_str(), nullptr);
}

// One row's sort key at the sorted position, made once per sort so that the comparison is a
// total order: the class first (empty cells lead), then the number, then the bytes.
struct SSortKey {
    int cls = 0;
    double number = 0;
    std::string bytes;
};

bool KeyLess(const SSortKey& a, const SSortKey& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.number != b.number) return a.number < b.number;
    return a.bytes < b.bytes;
}

bool IsCollatedColumn(int id) {
    switch (id) {
        case 1: case 3: case 4: case 10: case 12: case 22: case 16: case 7: case 9: case 13: case 14: return false;
        default: return true;
    }
}

// Number columns compare the texts as decimal integers, the size column as a number of
// kilobytes, date columns a day written NN/NN/NNNN by year, month and day and other texts as
// text, every other column by collation.
SSortKey MakeSortKey(const std::wstring& text, int id, const vemo::text::ChineseCollator& collator) {
    SSortKey k;
    if (text.empty()) return k;
    k.cls = 1;
    switch (id) {
        case 1: case 3: case 4: case 10: case 12: case 22:
            k.number = static_cast<double>(Number(text));
            return k;
        case 16:
            k.number = SizeNumber(text);
            return k;
        case 7: case 9: case 13: case 14: {
            // A day written NN/NN/NNNN is compared as the text YYYY-MM-DD it stands for.
            std::wstring day = text;
            if (IsSlashDate(text)) day = text.substr(6, 4) + L"-" + text.substr(3, 2) + L"-" + text.substr(0, 2);
            k.bytes.reserve(day.size());
            for (wchar_t c : day) {
                // Dates are digits and separators: their code units in order.
                if (c > 0xFFFF) c = 0xFFFF;
                k.bytes += static_cast<char>((c >> 8) & 0xFF);
                k.bytes += static_cast<char>(c & 0xFF);
            }
            return k;
        }
        default:
            k.bytes = collator.SortKey(text);
            return k;
    }
}

}  // namespace

int CSortListCtrl::SortAscending() const { return SortState().ascending ? 1 : 0; }

// ---- Sorting ----

void CSortListCtrl::ClearSortMarks() { m_nSortMarkColumn = -1; }

void CSortListCtrl::ResetSort() {
    SortState().column = -1;
    SortState().ascending = true;
    m_nSortMarkColumn = -1;
}

void CSortListCtrl::SortByColumn(int position, bool ascending) {
    SSortState& s = SortState();
    m_nSortMarkColumn = position;
    s.column = position;
    s.ascending = ascending;
    if (m_rows.empty()) return;
    s.ids = m_shownColumnIds;
    const int id = position >= 0 && position < static_cast<int>(s.ids.size()) ? s.ids[position] : 0;
    // Each row's key is made once; the order is found over row numbers, then the rows and
    // their selection move once.
    static const vemo::text::ChineseCollator collator;
    std::vector<SSortKey> keys(m_rows.size());
    const auto textAt = [&](size_t i) -> std::wstring {
        const SRow& r = m_rows[i];
        if (position == 0) return IntText(static_cast<long long>(i + 1));
        return position > 0 && position < static_cast<int>(r.texts.size()) ? r.texts[position] : std::wstring();
    };
    if (IsCollatedColumn(id)) {
        // Text columns: the collation key of each row's text, kept in the row for the next sort
        // by the same column (the reversing click); long lists make the missing ones on
        // several threads.
        std::vector<size_t> missing;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            SRow& r = m_rows[i];
            std::wstring text = textAt(i);
            if (r.sortId != id || r.sortText != text) {
                r.sortId = 0;
                r.sortText = std::move(text);
                missing.push_back(i);
            }
        }
        const auto make = [&](const vemo::text::ChineseCollator& with, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                SRow& r = m_rows[missing[k]];
                r.sortBytes = r.sortText.empty() ? std::string() : with.SortKey(r.sortText);
                r.sortId = id;
            }
        };
        const size_t workers = missing.size() >= 8192 ? std::min<size_t>(4, std::thread::hardware_concurrency()) : 1;
        if (workers > 1) {
            // Each worker its own collator; each writes only the rows of its share.
            std::vector<std::thread> threads;
            const size_t share = (missing.size() + workers - 1) / workers;
            for (size_t w = 1; w < workers; ++w)
                threads.emplace_back([&, w] {
                    const vemo::text::ChineseCollator own;
                    make(own, std::min(missing.size(), w * share), std::min(missing.size(), (w + 1) * share));
                });
            make(collator, 0, std::min(missing.size(), share));
            for (auto& t : threads) t.join();
        } else {
            make(collator, 0, missing.size());
        }
        for (size_t i = 0; i < m_rows.size(); ++i) {
            keys[i].cls = m_rows[i].sortText.empty() ? 0 : 1;
            keys[i].bytes = m_rows[i].sortBytes;
        }
    } else {
        for (size_t i = 0; i < m_rows.size(); ++i) keys[i] = MakeSortKey(textAt(i), id, collator);
    }
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return ascending ? KeyLess(keys[x], keys[y]) : KeyLess(keys[y], keys[x]);
    });
    std::vector<SRow> sorted;
    sorted.reserve(m_rows.size());
    std::vector<char> selection(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[order[i]]));
        selection[i] = m_sel[order[i]];
    }
    m_rows = std::move(sorted);
    m_sel = std::move(selection);
    // The chooser's row and the selection anchor follow their records; the focus outline
    // stays on its position.
    std::vector<int> where(order.size());
    for (size_t i = 0; i < order.size(); ++i) where[order[i]] = static_cast<int>(i);
    for (int* index : {&m_nEditRow, &m_nAnchorRow})
        if (*index >= 0 && *index < static_cast<int>(where.size())) *index = where[*index];
    RowsChanged();
    PlaceImportanceChooser();
    Invalidate();
    if (m_hWnd && GetParent(m_hWnd))
        for (size_t i = 0; i < m_sel.size(); ++i)
            if (m_sel[i]) {
                SendMessageW(GetParent(m_hWnd), kRowChanged, static_cast<WPARAM>(i), 0);
                break;
            }
}

void CSortListCtrl::SetSortMark(int columnId, int order) {
    m_nSortMarkColumn = -1;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == columnId) SortByColumn(static_cast<int>(p), order != 0);
    Invalidate();
}

void CSortListCtrl::ClickColumn(int p) {
    if (p <= 0 || p >= static_cast<int>(m_shownColumnIds.size())) return;
    SSortState& s = SortState();
    m_nSortMarkColumn = s.column;
    const bool ascending = p == s.column ? !s.ascending : !FirstSortDescending(m_shownColumnIds[p]);
    SortByColumn(p, ascending);
    Notify(L"", eListNotifySorted, static_cast<unsigned>(m_shownColumnIds[p]), ascending ? 1 : 0);
    if (m_nFocusRow >= 0 && m_nFocusRow < static_cast<int>(m_rows.size()) &&
        !SameTextNoCase(m_rows[m_nFocusRow].key, m_strFocusKey)) {
        m_strFocusKey = m_rows[m_nFocusRow].key;
        m_strCurrentKey = m_strFocusKey;
        Notify(m_strFocusKey, eListNotifyFocus);
        Notify(m_strFocusKey, eListNotifySelect);
    }
}
}  // namespace GridView
