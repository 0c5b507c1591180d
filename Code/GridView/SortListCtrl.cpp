/*
 * Fills and maintains a list window of literature records. Two stores run side by side: m_records
 * holds what was loaded, and m_rows the rows made from the records with nIsMatch set, with one
 * selection flag per row in m_sel. Loads and searches end in AddRecordRows, which makes rows
 * through FillRow; updates, removals and data notices find their row by key through FindRowByKey,
 * whose index RowsChanged marks as stale. Cells are addressed by their position among the shown
 * columns, the order of m_shownColumnIds. Create comes first, since it reads the columns that the
 * fills follow.
 */
#include "Code/GridView/SortListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/ListCells.h"
#include "Code/GridView/XmlItemStore.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/FileIcons.h"
#include "Platform/System/Files.h"
#include "Platform/System/Time.h"
#include "Platform/Windows.h"

namespace GridView {

namespace {

constexpr wchar_t kClassName[] = L"GridViewSortList";

// The remarks cell: the first remark's text (its title when it has none), at most 40
// characters and "..."; the tip lists every remark numbered with its title and text. Empty
// when there are none or the field cannot be read.
std::wstring RemarkCell(const std::wstring& remark, std::wstring& tip) {
    tip.clear();
    if (remark.empty()) return {};
    XmlDataItems items;
    int last = 0;
    // Text that does not parse and text without items are treated alike: no cell and no tip, which
    // makes FillRow drop an old tip.
    if (!ParseXmlDataItems(L"Remark", remark, items, last) || items.empty()) return {};
    const std::wstring& firstTitle = items.begin()->second.Title;
    const std::wstring& firstText = items.begin()->second.Text;
    std::wstring cell = firstText.empty() ? firstTitle : firstText;
    if (cell.size() > 40) cell = cell.substr(0, 40) + L"...";
    int n = 0;
    for (const auto& [id, item] : items) {
        const auto& [title, text, type] = item;
        (void)type;
        tip += IntText(++n) + L"、" + (title.empty() ? std::wstring(L"[无标题]") : title);
        tip += text.empty() ? std::wstring(L"\r\n\r\n") : L"\r\n" + text + L"\r\n\r\n";
    }
    return cell;
}

// The last access time of a file in local time, "YYYY-MM-DD HH:MM:SS"; empty when there is
// no such file.
std::wstring FileAccessTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    SYSTEMTIME t{};
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastAccessTime, &local) || !FileTimeToSystemTime(&local, &t))
        return {};
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

// n is the zero-based row and matters to column 1 alone. Column 20 is not handled here because
// FillRow makes it together with its tip; an unknown id gives an empty cell.
std::wstring ColumnText(int id, int n, const SLiteratureListInfo& r) {
    switch (id) {
        case 1: return IntText(n + 1);
        case 2: return r.sImportantDegree;
        // The larger progress wins and is held to 0 to 100: 30 and 45 give "45", 30 and 120 give
        // "100".
        case 3: return IntText(std::clamp(std::max(r.nReadingProgress, r.nMaxReadProcess), 0, 100));
        case 4:
            if (!r.sStyle.empty()) return r.sStyle;
            return r.nFileType == 0 ? L"5" : r.nFileType == 1 ? L"6" : L"7";
        case 5: return r.sTitle;
        case 6: return r.sAuthors;
        case 7: return r.sYear;
        case 8: return r.sMedia.empty() ? r.sSource : r.sMedia;
        // File types other than 0 and 1 take the time from the file on disk, so a fill with this
        // column shown touches the disk for each such row.
        case 9: return r.nFileType == 0 || r.nFileType == 1 ? r.sLastReadTime : FileAccessTime(r.sPath);
        case 10: return r.sReferenceNum;
        case 11: return r.nIsRead ? L"已读" : L"未读";
        case 21:
            return (!r.sPath.empty() && PathFileExistsW(r.sPath.c_str())) ||
                           r.sAdjunct.find(L"AdjunctData") != std::wstring::npos
                       ? L"@50330"
                       : L"";
        case 22: return IntText(r.nDownloadNum);
        default: return L"";
    }
}

// The library's own skin factory, made once with the program's skin. It is kept to the end
// of the process and never destroyed: its skin objects hold drawing resources of the layer,
// which may be gone when static objects are destroyed.
std::shared_ptr<Oru::IUIFactory> LibraryFactory() {
    static auto* factory = new std::shared_ptr<Oru::IUIFactory>([] {
        std::shared_ptr<Oru::IUIFactory> f = Oru::IUIFactory::NewUIFactory();
        if (f) f->SetSkinFile((ProgramFolder() + L"QRVUIDes.xml").c_str());
        return f;
    }());
    return *factory;
}

// A missing factory, a missing text, a text without a leading number, zero and negative numbers
// all give the fallback, so a measure is never 0 as long as the fallback is not: "40" gives 40,
// "0" with fallback 35 gives 35.
int SkinNumber(const std::shared_ptr<Oru::IUIFactory>& f, int id, int fallback) {
    const wchar_t* s = f ? f->GetStringText(id, 0) : nullptr;
    const int v = s ? static_cast<int>(std::wcstol(s, nullptr, 10)) : 0;
    return v > 0 ? v : fallback;
}

// The fields of a literature record the list shows, those present in it (by its masks).
void CopyInfo(SLiteratureListInfo& to, const SLiteratureInfo& from) {
    // A field whose bit is not set keeps its old value, so a partial record can be merged in: an
    // nMask of 0x6 brings title and authors. sVunGuid has no bit and is taken when it is not
    // empty.
    const auto has = [&](int bit) { return (from.nMask & (1 << bit)) != 0; };
    if (has(1)) to.sTitle = from.sTitle;
    if (has(2)) to.sAuthors = from.sAuthors;
    if (has(11)) to.sYear = from.sYear;
    if (has(3)) to.sSource = from.sSource;
    if (has(25)) to.sMedia = from.sMedia;
    if (has(0)) to.sDOI = from.sDOI;
    if (has(4)) to.sStyle = from.sStyle;
    if (has(9)) to.sPath = from.sPath;
    if (has(10)) to.sLink = from.sLink;
    if (has(20)) to.sImportantDegree = from.sImportant;
    if (has(15)) to.sReferenceNum = from.sReferenceNum;
    if (has(6)) to.sPubTime = from.sPubTime;
    if (has(7)) to.sKeyWord = from.sKeyWord;
    if (has(8)) to.sSummary = from.sSummary;
    if (has(29)) to.nDownloadNum = from.nDownloadNum;
    if (from.nMask2 & (1 << 1)) to.sPubLocate = from.sPubLocate;
    if (!from.sVunGuid.empty()) to.sVunGuid = from.sVunGuid;
}

// No mask is consulted here, unlike in CopyInfo: each of these fields is overwritten with what the
// source holds, empty or not.
void CopyRelate(SLiteratureListInfo& to, const SLiteratureRelate& from) {
    to.nIsRead = from.nIsRead;
    to.nLocked = from.nLocked;
    to.nFileType = from.nFileType;
    to.nReadingProgress = from.nReadingProgress;
    to.nMaxReadProcess = from.nMaxReadProcess;
    to.sAdjunct = from.sAdjunct;
    to.sRemark = from.sRemark;
    to.sLastReadTime = from.sLastReadTime;
}

}  // namespace

CSortListCtrl::CSortListCtrl() {
    m_factory = LibraryFactory();
}

CSortListCtrl::~CSortListCtrl() {
    // Detached first, so that no data notice reaches a list that is being taken apart.
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    // The window goes while the members still live, as its procedure may use them for the last
    // messages.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    if (m_pDragImage) ImageList_Destroy(m_pDragImage);
    for (auto& [ext, icon] : m_fileIcons)
        if (icon.first) DestroyIcon(icon.first);
    FreePaintBuffer();
    // GDI+ objects must be gone before GdiplusShutdown, so the images are released ahead of it.
    m_importanceImages.clear();
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

// A window returned does not mean that the columns were read: after a failed read the window still
// comes back, but m_shownColumnIds is not filled and the list is not attached to the data notices.
HWND CSortListCtrl::Create(HWND parent, const std::wstring& configName) {
    CGridViewModuleState module;
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CSortListCtrl::WndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    if (m_factory) {
        m_nRowHeight = SkinNumber(m_factory, 40001, 35);
        m_nHeaderHeight = SkinNumber(m_factory, 40003, 35);
        if (m_factory->GetColorArgb(10012, 0)) m_clrStripe = m_factory->GetColorRef(10012, 0);
        if (m_factory->GetColorArgb(10016, 0)) m_clrSelection = m_factory->GetColorRef(10016, 0);
        if (m_factory->GetColorArgb(10013, 0)) m_clrProgressFrame = m_factory->GetColorRef(10013, 0);
        if (m_factory->GetColorArgb(10014, 0)) m_clrProgress = m_factory->GetColorRef(10014, 0);
        if (m_factory->GetColorArgb(10015, 0)) m_clrProgressText = m_factory->GetColorRef(10015, 0);
        m_nProgressHeight = SkinNumber(m_factory, 40002, 15);
        const wchar_t* save = m_factory->GetStringText(40005, 0);
        m_bSaveWidths = save ? static_cast<int>(std::wcstol(save, nullptr, 10)) : 0;
    }
    m_hWnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 200, 200, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, this);
    if (!m_hWnd) return nullptr;
    if (m_bToolTips) {
        m_hToolTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0,
                                     m_hWnd, nullptr, nullptr, nullptr);
        if (m_hToolTip) {
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof ti;
            ti.uFlags = TTF_SUBCLASS;
            ti.hwnd = m_hWnd;
            ti.uId = 1;
            ti.lpszText = LPSTR_TEXTCALLBACKW;
            SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
            // A tooltip honours line breaks in its text only once a maximum width is set; the
            // remark tips contain such breaks.
            SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, 400);
        }
    }
    m_strListName = configName;
    const wchar_t* fileName = m_factory ? m_factory->GetStringText(40004, 0) : nullptr;
    const std::wstring columnFile = fileName && *fileName ? fileName : L"ListColumn.xml";
    // The write path is the shared one, or the found one when that is empty. m_strColumnFile, when
    // set, replaces both the path read and the path written.
    m_strWritePath = SharedListConfigPath(columnFile);
    if (m_strWritePath.empty()) m_strWritePath = FindListConfigPath(columnFile);
    int read = 0;
    if (!m_strColumnFile.empty()) {
        m_strConfigPath = m_strWritePath = m_strColumnFile;
        read = ReadListConfig(m_strConfigPath, m_strListName, m_allListColumns, m_listColumns);
    } else {
        read = ReadListConfigWithFallback(columnFile, m_strListName, m_allListColumns, m_listColumns, m_strConfigPath);
    }
    if (read == 1) {
        m_shownColumnIds.clear();
        for (const auto& c : m_listColumns)
            if (c->displayState == 1) m_shownColumnIds.push_back(c->columnId);
        ISwitchboard::Instance().AttachDataNotice(this);
        m_attached = true;
    }
    return m_hWnd;
}

// Position 0 gives the row's present number whatever texts[0] holds, so it is right even after
// rows above were removed. A position beyond the row's cells gives an empty text.
std::wstring CSortListCtrl::CellText(int row, int position) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return {};
    if (position == 0) return IntText(row + 1);
    const SRow& r = m_rows[row];
    return position < static_cast<int>(r.texts.size()) ? r.texts[position] : std::wstring();
}


// The three vectors come out with one entry per shown column, in column order; n is the zero-based
// row. Remark tips are filed under the lower-case form of row.key, so AddRecordRows and
// AddLiteratureRow set the key before the call.
void CSortListCtrl::FillRow(int n, const SLiteratureListInfo& record, SRow& row) {
    row.texts.clear();
    row.extras.clear();
    row.values.clear();
    row.texts.reserve(m_listColumns.size());
    row.extras.reserve(m_listColumns.size());
    row.values.reserve(m_listColumns.size());
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        if (c->columnId == 20) {
            std::wstring tip;
            row.texts.push_back(RemarkCell(record.sRemark, tip));
            // An empty tip removes the one of an earlier fill; otherwise the tip of deleted
            // remarks would stay.
            if (tip.empty()) m_remarkTips.erase(Lower(row.key));
            else m_remarkTips[Lower(row.key)] = std::move(tip);
        } else {
            row.texts.push_back(ColumnText(c->columnId, n, record));
        }
        row.extras.emplace_back();
        // The cell's kind goes into the upper 16 bits and its number into the lower. Read state
        // and importance start at 0, the others at 0xFFFF: a kind numbered 3 gives 0x30000 if it
        // is one of those two, else 0x3FFFF.
        const int kind = KindOfColumn(c->columnId);
        row.values.push_back((kind << 16) | (kind == eCellReadState || kind == eCellImportance ? 0 : 0xFFFF));
    }
    row.progress = std::clamp(record.nReadingProgress, 0, 100);
    row.locked = record.nLocked;
    row.link = record.sLink;
}

// Makes the rows from the records with nIsMatch set, in record order. The selection is cleared
// here, but focus, anchor and top row are not: the callers have reset them before.
void CSortListCtrl::AddRecordRows() {
    // The rows of held records that are shown already are kept (renumbered) rather than made
    // again, so that a search over a long list costs the rows it adds and drops.
    size_t shown = 0;
    int numberAt = -1;
    for (const auto& c : m_listColumns)
        if (c->displayState == 1) {
            if (c->columnId == 1) numberAt = static_cast<int>(shown);
            ++shown;
        }
    // Only a row with as many cells as there are shown columns can be kept. Callers that run
    // DeleteAllRows first leave nothing to keep, so the reuse serves RefreshList.
    std::unordered_map<const SLiteratureListInfo*, size_t> made;
    made.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record && m_rows[i].texts.size() == shown) made.emplace(m_rows[i].record.get(), i);
    std::vector<SRow> old = std::move(m_rows);
    m_rows.clear();
    m_rows.reserve(m_records.size());
    for (const auto& rec : m_records) {
        if (!rec || !rec->nIsMatch) continue;
        // Moving a row out empties its record pointer, so a record listed twice reuses its old row
        // once and gets a new row the second time.
        if (auto it = made.find(rec.get()); it != made.end() && old[it->second].record) {
            m_rows.push_back(std::move(old[it->second]));
            m_rows.back().number = static_cast<int>(m_rows.size());
            if (numberAt >= 0) m_rows.back().texts[numberAt] = IntText(static_cast<long long>(m_rows.size()));
            continue;
        }
        SRow row;
        row.kind = 7;
        row.key = rec->sLiterGuid;
        row.doi = rec->sDOI;
        row.unitKey = rec->sVunGuid;
        row.record = rec;
        // The fill comes after the key, which the remark tips need, and before the icon, since it
        // sets all cell values anew.
        FillRow(static_cast<int>(m_rows.size()), *rec, row);
        SetFileIconValue(row, rec->sPath);
        row.number = static_cast<int>(m_rows.size()) + 1;
        m_rows.push_back(std::move(row));
    }
    m_shownColumnIds.clear();
    for (const auto& c : m_listColumns)
        if (c->displayState == 1) m_shownColumnIds.push_back(c->columnId);
    m_sel.assign(m_rows.size(), 0);
    RowsChanged();
}

// Must follow a change in the order or number of rows, as FindRowByKey would otherwise return
// indexes of the old order. AddLiteratureRow extends the index itself instead.
void CSortListCtrl::RowsChanged() {
    m_keyIndexValid = false;
    FitNumberColumn();
}

// Widens the first shown column until the highest row number fits; it never narrows it.
void CSortListCtrl::FitNumberColumn() {
    if (!m_hWnd || m_rows.empty()) return;
    auto first = std::find_if(m_listColumns.begin(), m_listColumns.end(),
                              [](const auto& c) { return c->displayState == 1; });
    if (first == m_listColumns.end()) return;
    // The text of position 0 starts 20 pixels into the cell's content and ends 22 before the
    // content's end (32 with the lock marker), as a row draws it. A column too narrow even for
    // one digit (the lock marker's room taken) keeps the overhang a digit has in it.
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const RECT box{0, 0, 1000, m_nRowHeight};
    const int widest = MeasureText(dc, L"@50043", IntText(static_cast<long long>(m_rows.size())), box);
    const int digit = MeasureText(dc, L"@50043", L"9", box);
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    // With width 60 and no list flag the area is 18: a number 25 wide adds 7, giving 67. With
    // width 40 and the flag the area is -12, so the width of one digit, say 7, is used instead: a
    // number 21 wide adds 14, giving 54.
    const int area = (*first)->width - 20 - 22 - (m_nListFlag ? 10 : 0);
    if (widest > area && widest > digit) {
        (*first)->width += widest - std::max(area, digit);
        PlaceImportanceChooser();
        Invalidate();
    }
}

// Empties rows, records and tips together and drops an open chooser's choice; callers that want
// the choice kept run EndImportanceEdit(true) beforehand. m_strCurrentKey stays, and the owner is
// not notified from here.
void CSortListCtrl::DeleteAllRows() {
    m_nEditRow = -1;
    EndImportanceEdit(false);
    m_nTipRow = m_nTipPosition = -1;
    m_nFocusRow = -1;
    m_nAnchorRow = -1;
    m_nHotRow = -1;
    m_strFocusKey.clear();
    m_rows.clear();
    m_sel.clear();
    m_nScrollX = 0;
    m_nTopRow = 0;
    m_records.clear();
    m_remarkTips.clear();
    RowsChanged();
    Invalidate();
}

// The list is emptied before the records are asked for, so a failed request returns 0 and leaves
// it empty.
int CSortListCtrl::SetLiteratureList(const std::wstring& vunGuid, const std::wstring& folderGuid) {
    EndImportanceEdit(true);  // an open chooser's choice counts before the rows go
    DeleteAllRows();
    ResetSort();
    // With the current key gone, the next focus is reported even when it falls on the same key as
    // before.
    m_strCurrentKey.clear();
    m_strSearchText.clear();
    m_highlightColumnIds.clear();
    RecordList<SLiteratureListInfo> records;
    if (ISwitchboard::Instance().GetLiteratureListInfo(records, vunGuid, ZySysUser::Instance().GetUser(),
                                                       folderGuid) != 0)
        return 0;
    m_records = std::move(records);
    AddRecordRows();
    Invalidate();
    return 1;
}

// Takes the same steps as SetLiteratureList with records the caller already has. They stay shared,
// and one without nIsMatch is held but gets no row.
int CSortListCtrl::LoadRecords(std::vector<std::shared_ptr<SLiteratureListInfo>> records) {
    EndImportanceEdit(true);
    DeleteAllRows();
    ResetSort();
    m_strCurrentKey.clear();
    m_strSearchText.clear();
    m_highlightColumnIds.clear();
    m_records = std::move(records);
    AddRecordRows();
    Invalidate();
    return 1;
}

// The argument must not be the list's own m_records, which DeleteAllRows empties before the copy
// is made, and must hold no null. unitKey is written into the shared records themselves, so other
// holders see it too.
int CSortListCtrl::RebuildRows(const std::vector<std::shared_ptr<SLiteratureListInfo>>& records,
                               const std::wstring& unitKey) {
    DeleteAllRows();
    ResetSort();
    m_records = records;
    for (auto& r : m_records) r->sVunGuid = unitKey;
    AddRecordRows();
    for (auto& r : m_rows) r.highlight = 1;
    Invalidate();
    return 1;
}

// Filters the held records in memory by setting nIsMatch and letting AddRecordRows show the
// matches. An open chooser is closed without its choice.
int CSortListCtrl::RefreshList(int searchField, int, const std::wstring& text, const std::wstring& vunGuid,
                               const std::wstring&) {
    if (!m_hWnd) return 0;
    EndImportanceEdit(false);
    const std::wstring needle = Lower(text);
    // The searched fields of each code; code 0 takes the first that holds the text.
    using Field = std::wstring SLiteratureListInfo::*;
    static const Field kFields[] = {&SLiteratureListInfo::sTitle,   &SLiteratureListInfo::sAuthors,
                                    &SLiteratureListInfo::sYear,    &SLiteratureListInfo::sKeyWord,
                                    &SLiteratureListInfo::sSummary, &SLiteratureListInfo::sPubTime,
                                    &SLiteratureListInfo::sPubLocate};
    // Codes 1 to 7 take kFields[code - 1]: 1 is the title, 3 the year, 7 sPubLocate. A code
    // outside 0 to 7 leaves the earlier matches as they are, and an empty text matches each
    // record.
    if (searchField >= 0 && searchField <= 7) {
        for (const auto& r : m_records) {
            if (!r) continue;
            bool match = needle.empty();
            if (!match && searchField == 0) {
                for (Field f : kFields)
                    if (ContainsLowered(r.get()->*f, needle)) {
                        match = true;
                        break;
                    }
            } else if (!match) {
                match = ContainsLowered(r.get()->*kFields[searchField - 1], needle);
            }
            r->nIsMatch = match ? 1 : 0;
        }
    }
    m_nSearchField = searchField;
    m_strSearchText = text;
    m_highlightColumnIds.clear();
    switch (searchField) {
        case 0: m_highlightColumnIds = {5, 6, 7}; break;
        case 1: m_highlightColumnIds = {5}; break;
        case 2: m_highlightColumnIds = {6}; break;
        case 3: m_highlightColumnIds = {7}; break;
        default: break;
    }
    m_strCurrentKey.clear();
    m_nEditRow = -1;
    m_nFocusRow = -1;
    m_nAnchorRow = -1;
    m_strFocusKey.clear();
    m_nTopRow = 0;
    ResetSort();
    if (!vunGuid.empty())
        for (auto& r : m_records)
            if (r && r->nIsMatch) r->sVunGuid = vunGuid;
    AddRecordRows();
    // Rows kept by AddRecordRows still carry the unit key they were made with, so it is taken
    // again from the record.
    for (auto& r : m_rows) {
        r.highlight = 1;
        if (r.record) r.unitKey = r.record->sVunGuid;
    }
    Invalidate();
    return 1;
}

// Adds a row that has no record: only the named column gets text, and the other shown cells stay
// empty. RecordOf and RemoveRows therefore go by its key. A position outside the rows appends.
int CSortListCtrl::InsertRow(int position, int columnId, const std::wstring& text, const std::wstring& extra,
                             int value, const std::wstring& key, const std::wstring& secondKey) {
    SRow row;
    row.key = key;
    row.unitKey = secondKey;
    for (int id : m_shownColumnIds) {
        const bool it = id == columnId;
        row.texts.push_back(it ? text : L"");
        row.extras.push_back(it ? extra : L"");
        row.values.push_back(it ? value : 0xFFFF);
    }
    const int n = static_cast<int>(m_rows.size());
    const int at = position >= 0 && position < n ? position : n;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    m_sel.insert(m_sel.begin() + at, 0);
    // Rows at and below the new one move down with their records.
    for (int* index : {&m_nFocusRow, &m_nEditRow, &m_nAnchorRow})
        if (*index >= at) ++*index;
    RowsChanged();
    Invalidate();
    return at;
}

// Changes the row alone, not the held record, so a later FillRow puts the record's text back. The
// result is 0 for a row out of range or a column that is not shown.
int CSortListCtrl::SetCellText(int row, int columnId, const std::wstring& text, const std::wstring& extra,
                               int value) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return 0;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p) {
        if (m_shownColumnIds[p] != columnId || p >= m_rows[row].texts.size()) continue;
        m_rows[row].texts[p] = text;
        m_rows[row].extras[p] = extra;
        m_rows[row].values[p] = value;
        Invalidate();
        return 1;
    }
    return 0;
}

// The second search finds a record without a row, such as one a search has filtered out. The
// const_cast is needed because FindRowByKey may rebuild the index.
std::shared_ptr<SLiteratureListInfo> CSortListCtrl::RecordOf(const std::wstring& key) const {
    const int row = const_cast<CSortListCtrl*>(this)->FindRowByKey(key, L"", FALSE);
    if (row >= 0 && m_rows[row].record) return m_rows[row].record;
    for (const auto& r : m_records)
        if (r && SameTextNoCase(r->sLiterGuid, key)) return r;
    return nullptr;
}

// Both requests are made before a row or record is added, so a failure returns -1 and adds
// nothing. Success appends the record and its row and returns the row's index.
int CSortListCtrl::AddLiteratureRow(const std::wstring& unitKey, const std::wstring& key) {
    EndImportanceEdit(true);
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SLiteratureInfo> info;
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureInfo(info, unitKey, user, key, -1, -1) != 0 || !info || info->sLiterGuid.empty() ||
        sb.GetLiteratureAppendix(relate, unitKey, user, key, -1) != 0 || !relate)
        return -1;
    auto rec = std::make_shared<SLiteratureListInfo>();
    rec->sLiterGuid = info->sLiterGuid;
    CopyInfo(*rec, *info);
    // Set after CopyInfo, which may have brought another sVunGuid, so that the unit asked for
    // wins.
    rec->sVunGuid = unitKey;
    CopyRelate(*rec, *relate);
    rec->nIsMatch = 1;
    m_records.push_back(rec);
    SRow row;
    row.kind = 7;
    row.key = rec->sLiterGuid;
    row.doi = rec->sDOI;
    row.unitKey = unitKey;
    row.record = rec;
    const int n = static_cast<int>(m_rows.size());
    FillRow(n, *rec, row);
    SetFileIconValue(row, rec->sPath);
    row.number = n + 1;
    m_rows.push_back(std::move(row));
    m_sel.push_back(0);
    // A row at the end shifts no other, so a valid index just gains an entry; emplace keeps the
    // earlier row when the key is there already. SelectItems can thus add many rows without a
    // rebuild for each.
    if (m_keyIndexValid) m_keyIndex.emplace(Lower(m_rows.back().key), n);
    Invalidate();
    return n;
}

// Fetches the two halves of the record separately; one that fails leaves its fields as they were,
// and the other is still taken.
void CSortListCtrl::UpdateItem(const std::wstring& key) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    const std::wstring unit = m_rows[row].unitKey;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SLiteratureInfo> info;
    std::shared_ptr<SLiteratureRelate> relate;
    auto rec = RecordOf(key);
    if (!rec) return;
    if (sb.GetLiteratureInfo(info, unit, user, key, -1, -1) == 0 && info) CopyInfo(*rec, *info);
    if (sb.GetLiteratureAppendix(relate, unit, user, key, -1) == 0 && relate) CopyRelate(*rec, *relate);
    FillRow(row, *rec, m_rows[row]);
    Invalidate();
}

int CSortListCtrl::GetFileIcon(const std::wstring& path) { return GetFileIconKey(path); }

// Returns 2 for an empty path or a missing file, and 0 when the shell gives no icon. That failure
// is not cached, so the next call tries again.
int CSortListCtrl::GetFileIconKey(const std::wstring& path) {
    if (path.empty() || !PathFileExistsW(path.c_str())) return 2;
    // A dot before the last separator belongs to a folder: C:\a.b\file has no extension. Files
    // without one share the empty entry.
    const size_t slash = path.find_last_of(L"\\/"), dot = path.find_last_of(L'.');
    const std::wstring ext = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)
                                 ? std::wstring()
                                 : Lower(path.substr(dot));
    if (auto it = m_fileIcons.find(ext); it != m_fileIcons.end()) return it->second.second;
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and not by the file itself, so one
    // icon per extension is enough. The cache owns the handle until the destructor.
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                        SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON) ||
        !info.hIcon)
        return 0;
    const int key = m_nNextIconKey++;
    m_fileIcons[ext] = {info.hIcon, key};
    return key;
}

// The icon sits in the value of the first shown column. A key of 13 gives the kind eCellFileIcon
// with 13 in the lower bits; a key of 2 gives eCellText with 2.
void CSortListCtrl::SetFileIconValue(SRow& row, const std::wstring& path) {
    if (row.values.empty()) return;
    const int key = path.empty() ? 2 : GetFileIconKey(path);
    row.values[0] = ((key > 12 ? eCellFileIcon : eCellText) << 16) | (key & 0xFFFF);
}

// Works in passes: mark the rows, work out the new indexes, drop the records, then close the gaps.
// Indexes that are out of range or repeated have no effect, since the marks absorb them.
void CSortListCtrl::RemoveRows(const std::vector<int>& rows) {
    if (rows.empty()) return;
    const int n = static_cast<int>(m_rows.size());
    std::vector<char> gone(m_rows.size(), 0);
    for (int r : rows)
        if (r >= 0 && r < n) gone[r] = 1;
    // The chooser's row goes: the chooser closes without a change.
    if (m_hImportance && m_nEditRow >= 0 && m_nEditRow < n && gone[m_nEditRow]) EndImportanceEdit(false);
    // New index of each remaining row: the old one less the removed rows above it.
    std::vector<int> moved(m_rows.size(), -1);
    // Of 5 rows with 1 and 3 removed, moved becomes 0, -1, 1, -1, 2: a focus on row 4 goes to 2,
    // an anchor on row 3 to -1.
    int next = 0;
    for (int i = 0; i < n; ++i)
        if (!gone[i]) moved[i] = next++;
    const auto follow = [&](int& index) { index = index >= 0 && index < n ? moved[index] : -1; };
    if (m_nFocusRow >= 0 && m_nFocusRow < n && gone[m_nFocusRow]) {
        m_nFocusRow = -1;
        m_strFocusKey.clear();
    }
    follow(m_nFocusRow);
    follow(m_nEditRow);
    follow(m_nAnchorRow);
    follow(m_nHotRow);
    m_nTipRow = m_nTipPosition = -1;
    if (m_nFocusRow < 0) m_strFocusKey.clear();
    // Their held records go too (the first record of each removed key).
    std::unordered_map<const SLiteratureListInfo*, int> dropRecords;
    std::unordered_map<std::wstring, int> dropKeys;
    for (int i = 0; i < n; ++i) {
        if (!gone[i]) continue;
        // A row with a record drops that very record; one without drops a record with its key. The
        // counts see to it that no more records go than rows.
        if (m_rows[i].record) ++dropRecords[m_rows[i].record.get()];
        else ++dropKeys[Lower(m_rows[i].key)];
    }
    std::vector<std::shared_ptr<SLiteratureListInfo>> kept;
    kept.reserve(m_records.size());
    for (auto& r : m_records) {
        if (r) {
            if (auto it = dropRecords.find(r.get()); it != dropRecords.end() && it->second > 0) {
                --it->second;
                continue;
            }
            if (!dropKeys.empty())
                if (auto it = dropKeys.find(Lower(r->sLiterGuid)); it != dropKeys.end() && it->second > 0) {
                    --it->second;
                    continue;
                }
        }
        kept.push_back(std::move(r));
    }
    m_records = std::move(kept);
    size_t to = 0;
    for (int i = 0; i < n; ++i) {
        if (gone[i]) continue;
        // The rows above the first gap stay where they are, which also avoids moving a row onto
        // itself.
        if (static_cast<size_t>(i) != to) {
            m_rows[to] = std::move(m_rows[i]);
            m_sel[to] = m_sel[i];
        }
        ++to;
    }
    m_rows.resize(to);
    m_sel.resize(to);
    m_nTopRow = std::clamp(m_nTopRow, 0, std::max(0, static_cast<int>(m_rows.size()) - 1));
    RowsChanged();
    Invalidate();
}

void CSortListCtrl::DeleteRow(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size())) RemoveRows({row});
}

// The owner hears an empty focus when no row is focused after the removal, even if none was
// before; an unknown key is passed over silently.
void CSortListCtrl::RemoveItem(const std::wstring& key, const std::wstring&, BOOL) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    DeleteRow(row);
    if (m_nFocusRow < 0) {
        m_strCurrentKey.clear();
        Notify(L"", eListNotifyFocus);
    }
}

void CSortListCtrl::RemoveItems(const GridKeyMap& keys) {
    // One removal for all the rows; the owner hears what removing them one by one tells:
    // an empty focus once for each removed key from the one that leaves no focused row on.
    std::vector<int> rows;
    // With the focus on b, removing a, b and c in that order reports twice, for b and c; with no
    // focus at the start it reports three times. The rows are all looked up before the first one
    // goes, so their indexes still hold.
    int reports = 0;
    bool focusGone = false;
    for (const auto& [unit, set] : keys)
        for (const auto& key : set) {
            const int row = FindRowByKey(key, L"", FALSE);
            if (row < 0 || std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
            rows.push_back(row);
            if (m_nFocusRow < 0 || row == m_nFocusRow) focusGone = true;
            if (focusGone) ++reports;
        }
    std::sort(rows.begin(), rows.end());
    RemoveRows(rows);
    if (reports > 0) m_strCurrentKey.clear();
    for (int i = 0; i < reports; ++i) Notify(L"", eListNotifyFocus);
}

void CSortListCtrl::ClearList() { DeleteAllRows(); }

// The key is stored before the owner is called, so a call back into the list with the same key
// reports nothing more.
void CSortListCtrl::ReportCurrent(const std::wstring& key, bool withClick) {
    if (key == m_strCurrentKey) return;
    m_strCurrentKey = key;
    Notify(key, eListNotifyFocus);
    if (withClick) Notify(key, eListNotifySelect);
}

// Adds to the selection without clearing it, and fetches a row for a key that has none. The last
// row found takes focus and anchor; keys that cannot be fetched are skipped.
void CSortListCtrl::SelectItems(const std::wstring& vunGuid, const std::set<std::wstring>& keys) {
    int last = -1;
    for (const auto& key : keys) {
        int row = FindRowByKey(key, vunGuid, FALSE);
        if (row < 0) row = AddLiteratureRow(vunGuid, key);
        if (row < 0) continue;
        m_sel[row] = 1;
        last = row;
    }
    if (last >= 0) {
        SetFocusedRow(last);
        m_nAnchorRow = last;
        // A copy, because the owner may change the rows while it is being told.
        const std::wstring key = m_rows[last].key;
        if (key != m_strCurrentKey) {
            EnsureVisible(last);
            ReportCurrent(key, true);
        }
    }
    Invalidate();
}

void CSortListCtrl::SelectKeys(const std::set<std::wstring>& keys, const std::wstring&, BOOL) {
    for (const auto& k : keys)
        if (const int row = FindRowByKey(k, L"", FALSE); row >= 0) m_sel[row] = 1;
    Invalidate();
}

void CSortListCtrl::SelectRows(const std::set<int>& rows) {
    // The rows become the selection (the owners select a row they have just placed; an
    // empty set clears it).
    std::fill(m_sel.begin(), m_sel.end(), 0);
    // The set is in ascending order, so the selected row with the highest index takes the focus.
    // An empty set leaves focus and current key as they are.
    int last = -1;
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(m_rows.size())) {
            m_sel[r] = 1;
            last = r;
        }
    if (last >= 0) {
        SetFocusedRow(last);
        m_nAnchorRow = last;
        const std::wstring key = m_rows[last].key;
        if (key != m_strCurrentKey) {
            EnsureVisible(last);
            ReportCurrent(key, true);
        }
    }
    Invalidate();
}

void CSortListCtrl::FocusItem(const std::wstring&, BOOL, const std::wstring& key) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    m_sel[row] = 1;
    SetFocusedRow(row);
    m_nAnchorRow = row;
    Invalidate();
    // The owner hears the key as it gave it.
    ReportCurrent(key, true);
}

// Only the bits in mask count, as with a list view. Focus can be given here but not taken away.
void CSortListCtrl::SetItemState(const std::wstring& key, UINT state, UINT mask) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    if (mask & LVIS_SELECTED) m_sel[row] = (state & LVIS_SELECTED) ? 1 : 0;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) SetFocusedRow(row);
    Invalidate();
}

void CSortListCtrl::SelectAll() {
    CGridViewModuleState module;
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    std::fill(m_sel.begin(), m_sel.end(), 1);
    SetCursor(old);
    Invalidate();
}

void CSortListCtrl::InvertSelection() {
    CGridViewModuleState module;
    if (std::find(m_sel.begin(), m_sel.end(), 1) == m_sel.end()) {
        SelectAll();
        return;
    }
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    for (char& s : m_sel) s = s ? 0 : 1;
    SetCursor(old);
    Invalidate();
}

BOOL CSortListCtrl::GetSelectedKeys(GridKeyMap& keys) {
    keys.clear();
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_sel[r]) keys[m_rows[r].unitKey].insert(m_rows[r].key);
    return TRUE;
}

// A row without its own record is looked up by key; when none is found it is left out, so there
// can be fewer records than selected rows. The records are shared, not copied.
BOOL CSortListCtrl::GetSelectedRecords(std::vector<std::shared_ptr<SLiteratureListInfo>>& records) {
    records.clear();
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_sel[r])
            if (auto rec = m_rows[r].record ? m_rows[r].record : RecordOf(m_rows[r].key)) records.push_back(rec);
    return TRUE;
}

// The two values have different sources: the unit comes from the focused row, the key from the
// last report, so the key can outlast the row.
void CSortListCtrl::GetFocusedItem(std::wstring& vunGuid, std::wstring& key) {
    vunGuid = m_nFocusRow >= 0 && m_nFocusRow < static_cast<int>(m_rows.size()) ? m_rows[m_nFocusRow].unitKey
                                                                                 : std::wstring();
    key = m_strCurrentKey;
}

// The index is rebuilt here on first use after RowsChanged. Keys are compared in lower case, and
// of several rows with the same key the first is found, since emplace does not overwrite. The
// other two arguments are ignored.
int CSortListCtrl::FindRowByKey(const std::wstring& key, const std::wstring&, BOOL) {
    if (!m_keyIndexValid) {
        m_keyIndex.clear();
        m_keyIndex.reserve(m_rows.size());
        for (size_t r = 0; r < m_rows.size(); ++r) m_keyIndex.emplace(Lower(m_rows[r].key), static_cast<int>(r));
        m_keyIndexValid = true;
    }
    const auto it = m_keyIndex.find(Lower(key));
    return it == m_keyIndex.end() ? -1 : it->second;
}

int CSortListCtrl::FindRow(int number, const std::wstring& vunGuid) {
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].number == number && m_rows[r].unitKey == vunGuid) return static_cast<int>(r);
    return -1;
}

// Only shown columns can be read; for others the result is 0 and text is left untouched.
int CSortListCtrl::GetCellText(std::wstring& text, int columnId, int number, const std::wstring& vunGuid) {
    const int row = FindRow(number, vunGuid);
    if (row < 0) return 0;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == columnId) {
            text = CellText(row, static_cast<int>(p));
            return 1;
        }
    return 0;
}

bool CSortListCtrl::GetCellTextByKey(std::wstring& text, int columnId, const std::wstring& key) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return false;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == columnId) {
            text = CellText(row, static_cast<int>(p));
            return true;
        }
    return false;
}

// The caller passes the stored record in and gets the edits back: the mask bits say which fields
// were overwritten from the cells. A null pointer is replaced by an empty object, against which
// the cells are then compared.
BOOL CSortListCtrl::GetItemRecord(std::shared_ptr<SLiteratureInfo>& record, std::shared_ptr<SLiteratureRelate>& state,
                                  const std::wstring& key) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return FALSE;
    if (!record) record = std::make_shared<SLiteratureInfo>();
    if (!state) state = std::make_shared<SLiteratureRelate>();
    record->nMask = 0;
    record->nMask2 = 0;
    state->nMask = 0;
    SLiteratureInfo& info = *record;
    SLiteratureRelate& relate = *state;
    // Every shown cell that differs from its field is written into it and its bit set.
    auto text = [&](std::wstring& field, const std::wstring& cell, int32_t& mask, int32_t bit) {
        if (field != cell) {
            field = cell;
            mask |= bit;
        }
    };
    auto number = [&](int32_t& field, const std::wstring& cell, int32_t& mask, int32_t bit) {
        const int32_t v = static_cast<int32_t>(Number(cell));
        if (field != v) {
            field = v;
            mask |= bit;
        }
    };
    // Position 0 is passed over, as CellText gives the row number there.
    for (size_t p = 1; p < m_shownColumnIds.size(); ++p) {
        const std::wstring cell = CellText(row, static_cast<int>(p));
        switch (m_shownColumnIds[p]) {
            // The bit is the one CopyInfo tests for this field: 0x00100000 is 1 << 20.
            case 2: text(info.sImportant, cell, info.nMask, 0x00100000); break;
            case 3: {
                // The cell shows the larger of the two progress values.
                const int shown = std::max(relate.nReadingProgress, relate.nMaxReadProcess);
                // Stored values of 30 and 50 show as 50: a cell of 50 changes nothing, while a
                // cell of 60 sets nMaxReadProcess to 60 and marks its bit.
                if (Number(cell) != shown) number(relate.nMaxReadProcess, cell, relate.nMask, 0x00010000);
                break;
            }
            case 4: text(info.sStyle, cell, info.nMask, 0x00000010); break;
            case 5: text(info.sTitle, cell, info.nMask, 0x00000002); break;
            case 6: text(info.sAuthors, cell, info.nMask, 0x00000004); break;
            case 7: text(info.sYear, cell, info.nMask, 0x00000800); break;
            case 8: text(info.sMedia.empty() ? info.sSource : info.sMedia, cell, info.nMask, 0x00000008); break;
            case 9: text(relate.sLastReadTime, cell, relate.nMask, 0x00000004); break;
            case 10: text(info.sReferenceNum, cell, info.nMask, 0x00008000); break;
            case 11: {
                const int32_t read = cell == L"未读" ? 0 : 1;
                if (relate.nIsRead != read) {
                    relate.nIsRead = read;
                    relate.nMask |= 0x00000040;
                }
                break;
            }
            case 22: number(info.nDownloadNum, cell, info.nMask, 0x20000000); break;
            default: break;
        }
    }
    return TRUE;
}

// ---- Data notices ----

void CSortListCtrl::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter) return;
    auto rec = RecordOf(liter->sLiterGuid);
    if (!rec) return;
    CopyInfo(*rec, *liter);
    const int row = FindRowByKey(liter->sLiterGuid, L"", FALSE);
    if (row >= 0) {
        FillRow(row, *rec, m_rows[row]);
        SetFileIconValue(m_rows[row], rec->sPath);
    }
    Invalidate();
}

void CSortListCtrl::OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> relate) {
    if (!relate) return;
    auto rec = RecordOf(relate->sLiterGuid);
    if (!rec) return;
    CopyRelate(*rec, *relate);
    const int row = FindRowByKey(relate->sLiterGuid, L"", FALSE);
    if (row >= 0) {
        FillRow(row, *rec, m_rows[row]);
        m_rows[row].locked = relate->nLocked;
        SetFileIconValue(m_rows[row], rec->sPath);
    }
    Invalidate();
}

void CSortListCtrl::OnUpdateLiteraturePathNotice(Text key, Text, Text path) {
    // The file-type icon of the row follows its new path; the held record keeps its old one.
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    SetFileIconValue(m_rows[row], path);
    Invalidate();
}

}  // namespace GridView

// ---- The library's factory ----

IGridView::~IGridView() = default;

// The object has no window until Create is called, and its destructor destroys that window.
std::shared_ptr<IGridView> IGridView::NewObj() { return std::make_shared<GridView::CSortListCtrl>(); }
