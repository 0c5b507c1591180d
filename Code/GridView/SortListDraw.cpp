// Painting the sortable list: the header strip, the rows in view with their cells, the cell
// tips and the picture of a drag.
#include <algorithm>

#include "Code/GridView/ListCells.h"
#include "Code/GridView/SortListCtrl.h"
#include "Code/GridView/FieldTables.h"
#include "Code/GridView/ListDrawing.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

namespace GridView {

// ---- Dragging rows ----

HIMAGELIST CSortListCtrl::CreateDragImage() const {
    // The titles of the selected rows in row order, the first ten shown one a line.
    int titleAt = -1;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == 5) titleAt = static_cast<int>(p);
    std::vector<std::wstring> titles;
    for (size_t r = 0; r < m_rows.size() && titles.size() < 10; ++r)
        if (m_sel[r]) titles.push_back(titleAt >= 0 ? CellText(static_cast<int>(r), titleAt) : std::wstring());
    if (titles.empty()) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int line = tm.tmHeight + 5;
    int width = 0;
    for (const auto& t : titles) {
        SIZE size{};
        GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
        width = std::max<int>(width, size.cx);
    }
    width = width == 0 ? 10 : std::min(width, 200);
    const int height = line * static_cast<int>(titles.size());
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xC000C0);
    for (size_t i = 0; i < titles.size(); ++i) {
        RECT r{0, static_cast<LONG>(i) * line, width, static_cast<LONG>(i + 1) * line};
        DrawTextW(dc, titles[i].c_str(), static_cast<int>(titles[i].size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HIMAGELIST image = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 1);
    if (image) ImageList_AddMasked(image, bitmap, kBackground);
    DeleteObject(bitmap);
    return image;
}

// ---- Tips ----

std::wstring CSortListCtrl::GetCellTip(int row, int position) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || position < 0 ||
        position >= static_cast<int>(m_shownColumnIds.size()))
        return {};
    switch (m_shownColumnIds[position]) {
        case 4: {
            const std::wstring cell = CellText(row, position);
            int type = static_cast<int>(Number(cell));
            return cell.empty() ? std::wstring() : GetRecordTypeName(type);
        }
        case 5: return CellText(row, position);
        case 20: {
            const auto it = m_remarkTips.find(Lower(m_rows[row].key));
            return it == m_remarkTips.end() ? std::wstring() : it->second;
        }
        default: return {};
    }
}

// ---- Drawing ----

namespace {

const std::wstring kNoText;
constexpr COLORREF kSuffixColour = 0xFF0000;  // blue

}  // namespace

// The skin item of an icon key of the icon table (keys 0 to 11); null for other keys.
const wchar_t* CSortListCtrl::IconTableItem(int key) {
    static const wchar_t* const kItems[] = {L"@50024", L"@50024", L"@50030", L"@50023", L"@50031", L"@50032",
                                            L"@50033", L"@50034", L"@50035", L"@50036", L"@50083", L"@50080"};
    return key >= 0 && key <= 11 ? kItems[key] : nullptr;
}

HICON CSortListCtrl::FileIconOfKey(int key) const {
    for (const auto& [ext, icon] : m_fileIcons)
        if (icon.second == key) return icon.first;
    return nullptr;
}

int CSortListCtrl::Skin(const wchar_t* item, HDC dc, const RECT& rect, const wchar_t* text) {
    if (!m_factory) return -1;
    return m_factory->DrawSkinItem(item, dc, rect, Oru::DRAWSTATE_NORMAL, text, 0, 0);
}

void CSortListCtrl::DrawHeader(HDC dc, const RECT& client) {
    RECT strip{client.left, client.top, client.right, client.top + m_nHeaderHeight};
    HBRUSH ground = CreateSolidBrush(kHeaderBackground);
    FillRect(dc, &strip, ground);
    DeleteObject(ground);
    Skin(L"@50070", dc, strip, nullptr);
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        RECT item{left, strip.top, left + c->width, strip.bottom};
        Skin(L"@50056", dc, item, nullptr);
        if (p == m_nSortMarkColumn && p > 0) Skin(SortAscending() ? L"@50059" : L"@50058", dc, item, nullptr);
        RECT text{item.left + 10, item.top, item.right - 10, item.bottom};
        const wchar_t* align = c->format == 1 ? L"@50041" : c->format == 2 ? L"@50042" : L"@50040";
        if (Skin(align, dc, text, c->caption.c_str()) < 0)
            DrawTextW(dc, c->caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        left += c->width;
        ++p;
    }
}

void CSortListCtrl::DrawRow(HDC dc, const RECT& rect, int row) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    RECT fill{rect.left, rect.top, rect.right - 1, rect.bottom};
    if (row % 2 == 0) {
        HBRUSH b = CreateSolidBrush(m_clrStripe);
        FillRect(dc, &fill, b);
        DeleteObject(b);
    }
    if (IsSelected(row)) {
        HBRUSH b = CreateSolidBrush(m_clrSelection);
        FillRect(dc, &fill, b);
        DeleteObject(b);
    }
    if (row == m_nFocusRow) {
        // A rounded outline of radius 4, one pixel narrower and lower than the row.
        Gdiplus::Graphics graphics(dc);
        Gdiplus::GraphicsPath path;
        AddRoundRectPath(path, 4, static_cast<float>(rect.left), static_cast<float>(rect.top),
                         static_cast<float>(rect.right - rect.left - 2), static_cast<float>(rect.bottom - rect.top - 2));
        Gdiplus::Pen pen{Gdiplus::Color(0xFFC0C0C0), 1.0f};
        graphics.DrawPath(&pen, &path);
    }
    const SRow* r = row < static_cast<int>(m_rows.size()) ? &m_rows[row] : nullptr;
    const int shownCount = static_cast<int>(m_shownColumnIds.size());
    int left = rect.left;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        const int x = left + 10, w = c->width;
        const std::wstring value = CellText(row, p);
        const int kind = r && p < static_cast<int>(r->values.size()) ? r->values[p] >> 16 : eCellText;
        if (kind == eCellImportance) {
            // Levels 0 to 5: the skin's importance images.
            const long v = Number(value);
            static const wchar_t* const kLevels[] = {L"@50031", L"@50032", L"@50033",
                                                     L"@50034", L"@50035", L"@50036"};
            if (v >= 0 && v <= 5) Skin(kLevels[v], dc, RECT{x, rect.top, x + w - 20, rect.bottom}, nullptr);
        } else if (kind == eCellProgress) {
            DrawProgress(dc, x, w - 20, rect, value);
        } else if (kind == eCellSkinItem) {
            RECT box{x, rect.top, x + w - 20, rect.bottom};
            if (c->columnId == 4 && !value.empty()) {
                // A type number that is no record type is drawn as a journal (type 5).
                int type = static_cast<int>(Number(value));
                GetRecordTypeName(type);
                Skin(TypeSkinItem(type), dc, box, nullptr);
            }
            else if (c->columnId == 21 && !value.empty()) Skin(value.c_str(), dc, box, nullptr);
        } else {
            // The lead: the icon or marker in front of (or behind) the text, the text's left
            // offset t and the right end b of its area.
            const int iconKey = r && p < static_cast<int>(r->values.size()) ? (r->values[p] & 0xFFFF) : 0xFFFF;
            const wchar_t* tableItem = IconTableItem(iconKey);
            int t = 0, b = x + w - 20;
            if (kind == eCellFileIcon) {
                if (HICON icon = FileIconOfKey(iconKey))
                    DrawIconEx(dc, x + 2, rect.top + (m_nRowHeight - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
                t = 20;
            } else if (kind == eCellReadState && c->columnId == 11 && w - 10 >= 32) {
                Skin(value == L"未读" ? L"@50082" : L"@50081", dc, RECT{x, rect.top, x + 24, rect.bottom}, nullptr);
                t = 32;
            } else if (kind == eCellText && tableItem && c->columnId != 11 && w - 10 >= 20) {
                Skin(tableItem, dc, RECT{x, rect.top, x + 20, rect.bottom}, nullptr);
                t = 20;
            } else if (!tableItem) {
                t = p == 0 ? 20 : 2;
                if (p == 0 && m_nListFlag) b = x + w - 30;
            }
            // The suffix, right-aligned at the end of the text area in the suffix colour.
            const std::wstring& suffix = r && p < static_cast<int>(r->extras.size()) ? r->extras[p] : kNoText;
            SIZE sw{};
            if (!suffix.empty())
                GetTextExtentPoint32W(dc, suffix.c_str(), static_cast<int>(suffix.size()), &sw);
            if (!suffix.empty() && x + sw.cx < b) {
                RECT box{x + static_cast<int>(sw.cx), rect.top, b - 2, rect.bottom};
                const COLORREF old = SetTextColor(dc, kSuffixColour);
                DrawTextW(dc, suffix.c_str(), static_cast<int>(suffix.size()), &box,
                          DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
                SetTextColor(dc, old);
                b -= std::min<int>(sw.cx, b - static_cast<int>(sw.cx) - x - 2) + 2;
            } else {
                b -= 2;
            }
            RECT text{x + t, rect.top, b, rect.bottom};
            if (p == 0 && r && r->locked == 1 && m_nListFlag) {
                const int tw = MeasureText(dc, L"@50060", value, text);
                Skin(L"@50057", dc, RECT{x + t + tw + 2, rect.top, b, rect.bottom}, nullptr);
            }
            // With ten or more columns the read-state column shows its image alone.
            if (!(c->columnId == 11 && shownCount >= 10)) {
                const bool highlight = r && r->highlight && !m_strSearchText.empty() &&
                                       m_highlightColumnIds.count(c->columnId) > 0;
                DrawCellText(dc, text, c->columnId, p, c->format, value, highlight);
            }
        }
        left += c->width;
        ++p;
    }
}

int CSortListCtrl::MeasureText(HDC dc, const wchar_t* item, const std::wstring& text, const RECT& rect) {
    RECT m = rect;
    if (m_factory && m_factory->MeasureSkinItem(item, dc, &m, Oru::DRAWSTATE_NORMAL, text.c_str(), 0, 0))
        return m.right - m.left;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void CSortListCtrl::DrawCellText(HDC dc, const RECT& rect, int columnId, int position, int format,
                                 const std::wstring& text, bool highlight) {
    const bool title = columnId == 5 || m_shownColumnIds.empty();
    const int align = position > 0 ? format : 0;
    const wchar_t* plain = align == 1 ? (title ? L"@50041" : L"@50044")
                           : align == 2 ? (title ? L"@50042" : L"@50045")
                                        : (title ? L"@50040" : L"@50043");
    const wchar_t* marked = align == 1 ? (title ? L"@50061" : L"@50064")
                            : align == 2 ? (title ? L"@50062" : L"@50065")
                                         : (title ? L"@50060" : L"@50063");
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS |
                       (align == 1 ? DT_RIGHT : align == 2 ? DT_CENTER : DT_LEFT);
    auto drawPlain = [&](const wchar_t* item, const std::wstring& part, RECT box) {
        if (Skin(item, dc, box, part.c_str()) < 0) DrawTextW(dc, part.c_str(), -1, &box, flags);
    };
    const std::wstring lower = Lower(text), needle = Lower(m_strSearchText);
    size_t at = highlight ? lower.find(needle) : std::wstring::npos;
    if (at == std::wstring::npos || needle.empty()) {
        drawPlain(plain, text, rect);
        return;
    }
    // Matches drawn with the highlight item, the parts between them plainly, left to right from
    // the cell's left edge, clipped at its right end.
    int edge = rect.left;
    size_t from = 0;
    auto part = [&](const wchar_t* item, const std::wstring& piece) {
        if (piece.empty() || edge >= rect.right) return;
        const int width = MeasureText(dc, plain, piece, rect);
        RECT box{edge, rect.top, std::min<int>(rect.right, edge + width + 1), rect.bottom};
        if (Skin(item, dc, box, piece.c_str()) < 0) DrawTextW(dc, piece.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        edge += width;
    };
    while (at != std::wstring::npos && edge < rect.right) {
        part(plain, text.substr(from, at - from));
        part(marked, text.substr(at, needle.size()));
        from = at + needle.size();
        at = lower.find(needle, from);
    }
    if (from < text.size() && edge < rect.right) {
        RECT rest{edge, rect.top, rect.right, rect.bottom};
        if (Skin(L"@50043", dc, rest, text.substr(from).c_str()) < 0) {
            const std::wstring tail = text.substr(from);
            DrawTextW(dc, tail.c_str(), -1, &rest, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        }
    }
}

void CSortListCtrl::DrawProgress(HDC dc, int x, int w, const RECT& rect, const std::wstring& text) {
    if (text.empty() || w <= 2) return;
    const long v = Number(text);
    if (v < 0 || v > 100) return;
    const int h = m_nProgressHeight;
    const int top = rect.top + (rect.bottom - rect.top - h) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, m_clrProgressFrame);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, x, top, x + w + 1, top + h + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    RECT inside{x + 1, top + 1, x + w, top + h};
    HBRUSH ground = CreateSolidBrush(RGB(251, 251, 251));
    FillRect(dc, &inside, ground);
    DeleteObject(ground);
    // w x v / 100 wide, one pixel less above 2: 100 fills the inside (w - 1) exactly.
    int done = static_cast<int>(static_cast<long>(w) * v / 100);
    if (done > 2) done -= 1;
    if (done > 0) {
        RECT bar{x + 1, top + 1, x + 1 + done, top + h};
        HBRUSH fill = CreateSolidBrush(m_clrProgress);
        FillRect(dc, &bar, fill);
        DeleteObject(fill);
    }
    const std::wstring label = text + L"%";
    const COLORREF oldColor = SetTextColor(dc, m_clrProgressText);
    RECT box{x, top, x + w, top + h + 1};
    DrawTextW(dc, label.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SetTextColor(dc, oldColor);
}

void CSortListCtrl::OnPaint() {
    PAINTSTRUCT ps;
    HDC target = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    m_nPaintedRows = 0;
    if (w > 0 && h > 0) {
        // One memory picture of the client's size, kept from paint to paint.
        if (!m_hPaintDc || m_nPaintW != w || m_nPaintH != h) {
            FreePaintBuffer();
            m_hPaintDc = CreateCompatibleDC(target);
            m_hPaintBitmap = CreateCompatibleBitmap(target, w, h);
            m_hPaintOldBitmap = SelectObject(m_hPaintDc, m_hPaintBitmap);
            m_nPaintW = w;
            m_nPaintH = h;
        }
        HDC dc = m_hPaintDc;
        HBRUSH ground = CreateSolidBrush(kBackground);
        FillRect(dc, &client, ground);
        DeleteObject(ground);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        int y = m_nHeaderHeight;
        for (int r = m_nTopRow; r < static_cast<int>(m_rows.size()) && y < h; ++r, y += m_nRowHeight) {
            RECT row{-m_nScrollX, y, w, y + m_nRowHeight};
            DrawRow(dc, row, r);
            ++m_nPaintedRows;
        }
        DrawHeader(dc, client);
        const int n = static_cast<int>(m_rows.size()), page = PageRows();
        if (n > page) {
            const int track = h - m_nHeaderHeight;
            const int thumb = std::max(20, track * page / n);
            const int top = m_nHeaderHeight + (track - thumb) * m_nTopRow / std::max(1, n - page);
            RECT bar{w - kScrollBarWidth, top, w - 1, top + thumb};
            HBRUSH b = CreateSolidBrush(RGB(190, 190, 190));
            FillRect(dc, &bar, b);
            DeleteObject(b);
        }
        BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
        SelectObject(dc, oldFont);
    }
    EndPaint(m_hWnd, &ps);
}

void CSortListCtrl::FreePaintBuffer() {
    if (!m_hPaintDc) return;
    SelectObject(m_hPaintDc, m_hPaintOldBitmap);
    DeleteObject(m_hPaintBitmap);
    DeleteDC(m_hPaintDc);
    m_hPaintDc = nullptr;
    m_hPaintBitmap = nullptr;
    m_hPaintOldBitmap = nullptr;
    m_nPaintW = m_nPaintH = 0;
}

}  // namespace GridView
