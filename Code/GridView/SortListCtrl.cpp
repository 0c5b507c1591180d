#include "Code/GridView/SortListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <unordered_map>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Stream.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/FileIcons.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Windows.h"

namespace GridView {

namespace {

constexpr wchar_t kClassName[] = L"GridViewSortList";
constexpr int kScrollBarWidth = 8;
constexpr COLORREF kBackground = RGB(251, 251, 251);
constexpr COLORREF kHeaderBackground = RGB(252, 252, 252);
constexpr COLORREF kFocusOutline = RGB(192, 192, 192);

// Cell kinds (high word of a cell value).
enum ECellKind { eCellText = 0, eCellIconBehind = 1, eCellImportance = 2, eCellReadState = 3, eCellProgress = 4,
                 eCellSkinItem = 5, eCellFileIcon = 6 };

int KindOfColumn(int id) {
    switch (id) {
        case 2: return eCellImportance;
        case 3: return eCellProgress;
        case 4: return eCellSkinItem;
        case 5: return eCellIconBehind;
        case 11: return eCellReadState;
        case 21: return eCellSkinItem;
        default: return eCellText;
    }
}

// The literature type image of a type number (the type column's cell text).
const wchar_t* TypeSkinItem(int type) {
    switch (type) {
        case 1: case 14: return L"@50050";
        case 2: case 4: return L"@50046";
        case 3: return L"@50047";
        case 5: return L"@50049";
        case 6: return L"@50048";
        case 8: return L"@50054";
        case 9: return L"@50051";
        case 10: return L"@50053";
        case 11: return L"@50052";
        default: return L"@50055";
    }
}

// Names of the record types 1 to 15, for the type column's tips; an unknown type reads as 5.
std::wstring TypeName(int type) {
    static const wchar_t* const kNames[] = {L"图书", L"论文集", L"学位论文", L"会议论文", L"期刊",
                                            L"电子文献", L"通用", L"标准", L"报纸", L"研究报告",
                                            L"专利", L"年鉴", L"引文库", L"专注", L"图片"};
    return kNames[(type >= 1 && type <= 15 ? type : 5) - 1];
}

// A PNG resource of this library as a GDI+ picture; null when it is missing or unreadable.
std::unique_ptr<Gdiplus::Image> ResourceImage(int id) {
    static const HMODULE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&ResourceImage));
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || size == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    if (image && image->GetLastStatus() != Gdiplus::Ok) image.reset();
    return image;
}

bool FirstSortDescending(int id) { return id == 2 || id == 3 || id == 7; }

// The process-wide sort state: the comparison reads it.
struct SSortState {
    int column = -1;
    bool ascending = true;
    std::vector<int> ids;
};
SSortState& SortState() {
    static SSortState state;
    return state;
}

std::wstring Lower(const std::wstring& s) {
    std::wstring out = s;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}
// One character in lower case; Latin letters and the common Han block without a library call.
wchar_t LowerChar(wchar_t c) {
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
    if (c >= 0x3000 && c <= 0x9FFF) return c;
    return static_cast<wchar_t>(std::towlower(c));
}

// Whether the text holds the needle (already in lower case) without regard to case.
bool ContainsLowered(const std::wstring& text, const std::wstring& needle) {
    if (needle.empty()) return true;
    if (text.size() < needle.size()) return false;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (LowerChar(text[i]) != needle[0]) continue;
        size_t j = 1;
        while (j < needle.size() && LowerChar(text[i + j]) == needle[j]) ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

bool SameKey(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

long Number(const std::wstring& s) { return std::wcstol(s.c_str(), nullptr, 10); }

bool IsSlashDate(const std::wstring& s) {
    if (s.size() != 10 || s[2] != L'/' || s[5] != L'/') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!std::iswdigit(s[i])) return false;
    return true;
}

double SizeNumber(std::wstring s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L',') continue;
        if (s.compare(i, 2, L"KB") == 0) { ++i; continue; }
        out += s[i];
    }
    return std::wcstod(out.c_str(), nullptr);
}

// Negative when a sorts before b at the shown position, ascending.
int CompareCells(const std::wstring& a, const std::wstring& b, int id) {
    const auto plain = [&] { return a.compare(b); };
    if (a.empty() || id <= 0) return plain();
    switch (id) {
        case 1: case 3: case 4: case 10: case 12: case 22: {
            const long x = Number(a), y = Number(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case 7: case 9: case 13: case 14: {
            if (!IsSlashDate(a)) return plain();
            auto part = [](const std::wstring& s, size_t at, size_t n) { return Number(s.substr(at, n)); };
            for (auto [at, n] : {std::pair<size_t, size_t>{6, 4}, {3, 2}, {0, 2}}) {
                const long x = part(a, at, n), y = part(b, at, n);
                if (x != y) return x < y ? -1 : 1;
            }
            return 0;
        }
        case 16: {
            const double x = SizeNumber(a), y = SizeNumber(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        default:
            return plain();
    }
}

std::wstring ColumnText(int id, int n, const SLiteratureListInfo& r) {
    switch (id) {
        case 1: return std::to_wstring(n + 1);
        case 2: return r.sImportantDegree;
        case 3: return std::to_wstring(std::clamp(std::max(r.nReadingProgress, r.nMaxReadProcess), 0, 100));
        case 4:
            if (!r.sStyle.empty()) return r.sStyle;
            return r.nFileType == 0 ? L"5" : r.nFileType == 1 ? L"6" : L"7";
        case 5: return r.sTitle;
        case 6: return r.sAuthors;
        case 7: return r.sYear;
        case 8: return r.sMedia.empty() ? r.sSource : r.sMedia;
        case 9: return r.sLastReadTime;
        case 10: return r.sReferenceNum;
        case 11: return r.nIsRead ? L"已读" : L"未读";
        case 21:
            return (!r.sPath.empty() && PathFileExistsW(r.sPath.c_str())) || r.sAdjunct.find(L"AdjunctData") !=
                                                                               std::wstring::npos
                       ? L"@50330"
                       : L"";
        case 22: return std::to_wstring(r.nDownloadNum);
        default: return L"";
    }
}

std::wstring ProgramFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    const size_t cut = folder.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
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

int SkinNumber(const std::shared_ptr<Oru::IUIFactory>& f, int id, int fallback) {
    const wchar_t* s = f ? f->GetStringText(id, 0) : nullptr;
    const int v = s ? static_cast<int>(std::wcstol(s, nullptr, 10)) : 0;
    return v > 0 ? v : fallback;
}

void CopyInfo(SLiteratureListInfo& to, const SLiteratureInfo& from) {
    to.sTitle = from.sTitle;
    to.sAuthors = from.sAuthors;
    to.sYear = from.sYear;
    to.sSource = from.sSource;
    to.sMedia = from.sMedia;
    to.sDOI = from.sDOI;
    to.sStyle = from.sStyle;
    to.sPath = from.sPath;
    to.sLink = from.sLink;
    to.sImportantDegree = from.sImportant;
    to.sReferenceNum = from.sReferenceNum;
    to.sPubTime = from.sPubTime;
    to.sPubLocate = from.sEPubLocate;
    if (!from.sVunGuid.empty()) to.sVunGuid = from.sVunGuid;
}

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
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    if (m_pDragImage) ImageList_Destroy(m_pDragImage);
    m_importanceImages.clear();
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

HWND CSortListCtrl::Create(HWND parent, const std::wstring& configName) {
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
            SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, 400);
        }
    }
    m_strListName = configName;
    const wchar_t* fileName = m_factory ? m_factory->GetStringText(40004, 0) : nullptr;
    m_strConfigPath = FindListConfigPath(fileName && *fileName ? fileName : L"ListColumn.xml");
    if (ReadListConfig(m_strConfigPath, m_strListName, m_allListColumns, m_listColumns) == 1) {
        m_shownColumnIds.clear();
        for (const auto& c : m_listColumns)
            if (c->displayState == 1) m_shownColumnIds.push_back(c->columnId);
        ISwitchboard::Instance().AttachDataNotice(this);
        m_attached = true;
    }
    return m_hWnd;
}

std::wstring CSortListCtrl::CellText(int row, int position) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return {};
    if (position == 0) return std::to_wstring(row + 1);
    const SRow& r = m_rows[row];
    return position < static_cast<int>(r.texts.size()) ? r.texts[position] : std::wstring();
}

int CSortListCtrl::SortAscending() const { return SortState().ascending ? 1 : 0; }

void CSortListCtrl::FillRow(int n, const SLiteratureListInfo& record, SRow& row) {
    row.texts.clear();
    row.extras.clear();
    row.values.clear();
    row.texts.reserve(m_listColumns.size());
    row.extras.reserve(m_listColumns.size());
    row.values.reserve(m_listColumns.size());
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        row.texts.push_back(ColumnText(c->columnId, n, record));
        row.extras.emplace_back();
        const int kind = KindOfColumn(c->columnId);
        row.values.push_back((kind << 16) | (kind == eCellReadState || kind == eCellImportance ? 0 : 0xFFFF));
    }
    row.progress = std::clamp(record.nReadingProgress, 0, 100);
    row.locked = record.nLocked;
    row.link = record.sLink;
}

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
    std::unordered_map<const SLiteratureListInfo*, size_t> made;
    made.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].record && m_rows[i].texts.size() == shown) made.emplace(m_rows[i].record.get(), i);
    std::vector<SRow> old = std::move(m_rows);
    m_rows.clear();
    m_rows.reserve(m_records.size());
    for (const auto& rec : m_records) {
        if (!rec || !rec->nIsMatch) continue;
        if (auto it = made.find(rec.get()); it != made.end() && old[it->second].record) {
            m_rows.push_back(std::move(old[it->second]));
            if (numberAt >= 0) m_rows.back().texts[numberAt] = std::to_wstring(m_rows.size());
            continue;
        }
        SRow row;
        row.kind = 7;
        row.key = rec->sLiterGuid;
        row.doi = rec->sDOI;
        row.unitKey = rec->sVunGuid;
        row.record = rec;
        FillRow(static_cast<int>(m_rows.size()), *rec, row);
        m_rows.push_back(std::move(row));
    }
    m_shownColumnIds.clear();
    for (const auto& c : m_listColumns)
        if (c->displayState == 1) m_shownColumnIds.push_back(c->columnId);
    m_sel.assign(m_rows.size(), 0);
}

void CSortListCtrl::DeleteAllRows() {
    m_nEditRow = -1;
    EndImportanceEdit(false);
    m_nTipRow = m_nTipPosition = -1;
    m_nFocusRow = -1;
    m_nAnchorRow = -1;
    m_strFocusKey.clear();
    m_rows.clear();
    m_sel.clear();
    m_nScrollX = 0;
    m_nTopRow = 0;
    m_records.clear();
    Invalidate();
}

int CSortListCtrl::SetLiteratureList(const std::wstring& vunGuid, const std::wstring& folderGuid) {
    DeleteAllRows();
    ResetSort();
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

void CSortListCtrl::RefreshList(int searchField, int, const std::wstring& text, const std::wstring&,
                                const std::wstring&) {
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
    const std::wstring needle = Lower(text);
    auto has = [&](const std::wstring& field) { return ContainsLowered(field, needle); };
    for (const auto& r : m_records) {
        if (!r) continue;
        bool match = needle.empty();
        if (!match && (searchField == 0 || searchField == 1)) match = has(r->sTitle);
        if (!match && (searchField == 0 || searchField == 2)) match = has(r->sAuthors);
        if (!match && (searchField == 0 || searchField == 3)) match = has(r->sYear);
        r->nIsMatch = match ? 1 : 0;
    }
    m_rows.clear();
    m_nFocusRow = -1;
    m_strFocusKey.clear();
    m_nTopRow = 0;
    ResetSort();
    AddRecordRows();
    for (auto& r : m_rows) r.highlight = 1;
    Invalidate();
}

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
    Invalidate();
    return at;
}

void CSortListCtrl::SetCellText(int row, int columnId, const std::wstring& text, const std::wstring& extra,
                                int value) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p) {
        if (m_shownColumnIds[p] != columnId || p >= m_rows[row].texts.size()) continue;
        m_rows[row].texts[p] = text;
        m_rows[row].extras[p] = extra;
        m_rows[row].values[p] = value;
        Invalidate();
        return;
    }
}

std::shared_ptr<SLiteratureListInfo> CSortListCtrl::RecordOf(const std::wstring& key) const {
    for (const auto& r : m_records)
        if (r && SameKey(r->sLiterGuid, key)) return r;
    return nullptr;
}

int CSortListCtrl::AddLiteratureRow(const std::wstring& unitKey, const std::wstring& key) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SLiteratureInfo> info;
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureInfo(info, unitKey, user, key, -1, -1) != 0 ||
        sb.GetLiteratureAppendix(relate, unitKey, user, key, -1) != 0)
        return -1;
    auto rec = std::make_shared<SLiteratureListInfo>();
    rec->sLiterGuid = info->sLiterGuid.empty() ? key : info->sLiterGuid;
    CopyInfo(*rec, *info);
    rec->sVunGuid = unitKey;
    CopyRelate(*rec, *relate);
    rec->nDownloadNum = 0;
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
    m_rows.push_back(std::move(row));
    m_sel.push_back(0);
    Invalidate();
    return n;
}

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
    if (sb.GetLiteratureInfo(info, unit, user, key, -1, -1) == 0) CopyInfo(*rec, *info);
    if (sb.GetLiteratureAppendix(relate, unit, user, key, -1) == 0) CopyRelate(*rec, *relate);
    FillRow(row, *rec, m_rows[row]);
    Invalidate();
}

int CSortListCtrl::GetFileIcon(const std::wstring& path) {
    SHFILEINFOW info{};
    SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    return info.iIcon;
}

void CSortListCtrl::DeleteRow(int row) {
    const std::wstring key = m_rows[row].key;
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        if (*it && SameKey((*it)->sLiterGuid, key)) {
            m_records.erase(it);
            break;
        }
    m_rows.erase(m_rows.begin() + row);
    m_sel.erase(m_sel.begin() + row);
    if (SameKey(key, m_strFocusKey)) {
        m_nFocusRow = -1;
        m_strFocusKey.clear();
    }
    if (m_nFocusRow >= static_cast<int>(m_rows.size())) m_nFocusRow = -1;
    Invalidate();
}

void CSortListCtrl::RemoveItem(const std::wstring& key, const std::wstring&, BOOL) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    DeleteRow(row);
    if (m_nFocusRow < 0) {
        m_strFocusKey.clear();
        Notify(L"", eListNotifyFocus);
    }
}

void CSortListCtrl::RemoveItems(const GridKeyMap& keys) {
    for (const auto& [unit, set] : keys)
        for (const auto& key : set) RemoveItem(key, unit, FALSE);
}

void CSortListCtrl::ClearList() { DeleteAllRows(); }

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
        EnsureVisible(last);
    }
    Invalidate();
}

void CSortListCtrl::SelectKeys(const std::set<std::wstring>& keys, const std::wstring&, BOOL) {
    if (keys.empty()) return;
    // One pass over the rows: a few keys are compared with each row's, many are looked up
    // in lower case.
    std::set<std::wstring> lower;
    if (keys.size() > 8)
        for (const auto& k : keys) lower.insert(Lower(k));
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const std::wstring& key = m_rows[r].key;
        if (lower.empty() ? std::any_of(keys.begin(), keys.end(), [&](const std::wstring& k) { return SameKey(k, key); })
                          : lower.count(Lower(key)) > 0)
            m_sel[r] = 1;
    }
    Invalidate();
}

void CSortListCtrl::SelectRows(const std::set<int>& rows) {
    std::fill(m_sel.begin(), m_sel.end(), 0);
    int last = -1;
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(m_rows.size())) {
            m_sel[r] = 1;
            last = r;
        }
    if (last >= 0) {
        SetFocusedRow(last);
        m_nAnchorRow = last;
        EnsureVisible(last);
    }
    Invalidate();
}

void CSortListCtrl::FocusItem(const std::wstring&, BOOL, const std::wstring& key) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    m_sel[row] = 1;
    const bool same = SameKey(key, m_strFocusKey);
    m_nFocusRow = row;
    m_nAnchorRow = row;
    EnsureVisible(row);
    Invalidate();
    if (!same) {
        m_strFocusKey = m_rows[row].key;
        Notify(m_strFocusKey, eListNotifyFocus);
        Notify(m_strFocusKey, eListNotifySelect);
    }
}

void CSortListCtrl::SetItemState(const std::wstring& key, UINT state, UINT mask) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return;
    if (mask & LVIS_SELECTED) m_sel[row] = (state & LVIS_SELECTED) ? 1 : 0;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) SetFocusedRow(row);
    Invalidate();
}

void CSortListCtrl::SelectAll() {
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    std::fill(m_sel.begin(), m_sel.end(), 1);
    SetCursor(old);
    Invalidate();
}

void CSortListCtrl::InvertSelection() {
    if (std::find(m_sel.begin(), m_sel.end(), 1) == m_sel.end()) {
        SelectAll();
        return;
    }
    for (char& s : m_sel) s = s ? 0 : 1;
    Invalidate();
}

BOOL CSortListCtrl::GetSelectedKeys(GridKeyMap& keys) {
    keys.clear();
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_sel[r]) keys[m_rows[r].unitKey].insert(m_rows[r].key);
    return TRUE;
}

BOOL CSortListCtrl::GetSelectedRecords(std::vector<std::shared_ptr<SLiteratureListInfo>>& records) {
    records.clear();
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (m_sel[r])
            if (auto rec = m_rows[r].record ? m_rows[r].record : RecordOf(m_rows[r].key)) records.push_back(rec);
    return TRUE;
}

void CSortListCtrl::GetFocusedItem(std::wstring& vunGuid, std::wstring& key) {
    vunGuid = m_nFocusRow >= 0 && m_nFocusRow < static_cast<int>(m_rows.size()) ? m_rows[m_nFocusRow].unitKey
                                                                                 : std::wstring();
    key = m_strFocusKey;
}

int CSortListCtrl::FindRowByKey(const std::wstring& key, const std::wstring&, BOOL) {
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (SameKey(m_rows[r].key, key)) return static_cast<int>(r);
    return -1;
}

bool CSortListCtrl::GetCellTextByKey(std::wstring& text, int columnId, const std::wstring& key) {
    const int row = FindRowByKey(key, L"", FALSE);
    if (row < 0) return false;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == columnId) {
            text = CellText(row, static_cast<int>(p));
            return true;
        }
    text.clear();
    return true;
}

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
    for (size_t p = 1; p < m_shownColumnIds.size(); ++p) {
        const std::wstring cell = CellText(row, static_cast<int>(p));
        switch (m_shownColumnIds[p]) {
            case 2: text(info.sImportant, cell, info.nMask, 0x00100000); break;
            case 3: {
                // The cell shows the larger of the two progress values.
                const int shown = std::max(relate.nReadingProgress, relate.nMaxReadProcess);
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

// ---- Editing in place ----

RECT CSortListCtrl::CellRect(int row, int position) const {
    RECT r{};
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        if (p == position) {
            const int top = m_nHeaderHeight + (row - m_nTopRow) * m_nRowHeight;
            r = RECT{left, top, left + c->width, top + m_nRowHeight};
            break;
        }
        left += c->width;
        ++p;
    }
    return r;
}

int CSortListCtrl::HitTestCell(int x, int y, int* position) const {
    *position = -1;
    const int row = HitTestRow(y);
    if (row < 0) return -1;
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        const int kind = p < static_cast<int>(m_rows[row].values.size()) ? m_rows[row].values[p] >> 16 : 0;
        const int right = kind == eCellImportance ? left + c->width : kind == eCellReadState ? left + 32 : left;
        if (x >= left && x < right) {
            *position = p;
            break;
        }
        left += c->width;
        ++p;
    }
    return row;
}

void CSortListCtrl::SetCellTextAt(int row, int position, const std::wstring& text) {
    SRow& r = m_rows[row];
    if (position < static_cast<int>(r.texts.size())) r.texts[position] = text;
    // The held record follows, so that a refill (a sort, a notice) shows the edited value.
    if (r.record && position < static_cast<int>(m_shownColumnIds.size())) {
        switch (m_shownColumnIds[position]) {
            case 2: r.record->sImportantDegree = text; break;
            case 11: r.record->nIsRead = text == L"未读" ? 0 : 1; break;
            default: break;
        }
    }
}

void CSortListCtrl::ToggleReadState(int row, int position) {
    SetCellTextAt(row, position, CellText(row, position) == L"未读" ? L"已读" : L"未读");
    Invalidate();
    Notify(m_rows[row].key, eListNotifyEdited);
    ReportUsage(85, row);
}

void CSortListCtrl::OpenImportanceChooser(int row, int position) {
    if (m_hImportance) DestroyWindow(m_hImportance);
    m_hImportance = nullptr;
    m_nEditColumn = position;
    const RECT cell = CellRect(row, position);
    const int top = cell.top + (m_nRowHeight - 20) / 2;
    m_hImportance = m_comboImportance.Create(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL |
                                                 CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE,
                                             RECT{cell.left, top, cell.right, top + 140}, m_hWnd, kChooserId);
    if (!m_hImportance) {
        m_nEditColumn = -1;
        return;
    }
    LoadImportanceImages();
    for (int level = 0; level <= 5; ++level)
        m_comboImportance.InsertImageItem(level, level < static_cast<int>(m_importanceImages.size())
                                                     ? m_importanceImages[level].get()
                                                     : nullptr);
    const long current = Number(CellText(row, position));
    if (current >= 0 && current <= 6) SendMessageW(m_hImportance, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    SendMessageW(m_hImportance, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    PlaceImportanceChooser();
    ShowWindow(m_hImportance, SW_SHOW);
    SendMessageW(m_hImportance, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 15);
    SetFocus(m_hImportance);
}

void CSortListCtrl::LoadImportanceImages() {
    if (!m_importanceImages.empty()) return;
    if (!m_gdiplusToken) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    }
    for (int id = 2000; id <= 2005; ++id) m_importanceImages.push_back(ResourceImage(id));
}

void CSortListCtrl::PlaceImportanceChooser() {
    if (!m_hImportance || m_nEditRow < 0) return;
    RECT cell = CellRect(m_nEditRow, m_nEditColumn);
    const int top = cell.top + (m_nRowHeight - 20) / 2;
    MoveWindow(m_hImportance, cell.left, top, cell.right - cell.left, 140, TRUE);
}

void CSortListCtrl::EndImportanceEdit(bool commit) {
    if (!m_hImportance) return;
    const int row = m_nEditRow, position = m_nEditColumn;
    bool changed = false;
    if (commit && row >= 0 && row < static_cast<int>(m_rows.size())) {
        const LRESULT chosen = SendMessageW(m_hImportance, CB_GETCURSEL, 0, 0);
        if (chosen >= 0 && chosen != Number(CellText(row, position))) {
            SetCellTextAt(row, position, std::to_wstring(chosen));
            changed = true;
        }
    }
    HWND chooser = m_hImportance;
    m_hImportance = nullptr;
    m_comboImportance.Detach();
    m_nEditColumn = -1;
    const bool hadFocus = GetFocus() == chooser || IsChild(chooser, GetFocus());
    DestroyWindow(chooser);
    if (hadFocus && m_hWnd) SetFocus(m_hWnd);
    Invalidate();
    if (changed) {
        Notify(m_rows[row].key, eListNotifyEdited);
        ReportUsage(79, row);
    }
}

BOOL CSortListCtrl::PreTranslateMessage(MSG* msg) {
    // The chooser ends with Enter (commit) and Escape (cancel), as the list's editors do.
    if (!msg || !m_hImportance || msg->message != WM_KEYDOWN) return FALSE;
    if (msg->hwnd != m_hImportance && !IsChild(m_hImportance, msg->hwnd)) return FALSE;
    if (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE) return FALSE;
    if (SendMessageW(m_hImportance, CB_GETDROPPEDSTATE, 0, 0)) SendMessageW(m_hImportance, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(m_hWnd, kEndEdit, msg->wParam == VK_RETURN ? 1 : 0, 0);
    return TRUE;
}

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

void CSortListCtrl::BeginRowDrag(int x, int y) {
    m_bPressed = false;
    m_nPressedRow = -1;
    SendMessageW(GetParent(m_hWnd), kRowChanged, static_cast<WPARAM>(m_nFocusRow), 0);
    if (m_pDragImage) ImageList_Destroy(m_pDragImage);
    m_pDragImage = CreateDragImage();
    POINT at{x, y};
    ClientToScreen(m_hWnd, &at);
    if (m_pDragImage && ImageList_BeginDrag(m_pDragImage, 0, 0, 0)) ImageList_DragEnter(nullptr, at.x, at.y);
    m_bDragging = true;
    SetCapture(m_hWnd);
    DragRowsTo(x, y);
}

void CSortListCtrl::DragRowsTo(int x, int y) {
    POINT at{x, y};
    ClientToScreen(m_hWnd, &at);
    ImageList_DragMove(at.x, at.y);
    // The notify window says whether the point takes a drop; without one nothing does.
    const LRESULT takes = m_hNotifyWnd ? SendMessageW(m_hNotifyWnd, kDragOver, static_cast<WPARAM>(at.x), at.y) : 0;
    SetCursor(takes ? LoadCursorW(nullptr, IDC_ARROW) : NoDropCursor());
}

void CSortListCtrl::EndRowDrag(int x, int y, bool drop) {
    m_bDragging = false;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    if (m_pDragImage) ImageList_Destroy(m_pDragImage);
    m_pDragImage = nullptr;
    if (!drop || !m_hNotifyWnd) return;
    POINT at{x, y};
    ClientToScreen(m_hWnd, &at);
    SendMessageW(m_hNotifyWnd, kDrop, static_cast<WPARAM>(at.x), at.y);
}

HCURSOR CSortListCtrl::NoDropCursor() {
    static const HCURSOR cursor = [] {
        const HMODULE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&ResourceImage));
        HCURSOR own = LoadCursorW(module, MAKEINTRESOURCEW(0x7906));
        return own ? own : LoadCursorW(nullptr, IDC_NO);
    }();
    return cursor;
}

// ---- Tips ----

std::wstring CSortListCtrl::GetCellTip(int row, int position) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || position < 0 ||
        position >= static_cast<int>(m_shownColumnIds.size()))
        return {};
    switch (m_shownColumnIds[position]) {
        case 4: {
            const std::wstring cell = CellText(row, position);
            return cell.empty() ? std::wstring() : TypeName(static_cast<int>(Number(cell)));
        }
        case 5: return CellText(row, position);
        default: return {};
    }
}

void CSortListCtrl::UpdateToolTip(int x, int y) {
    if (!m_hToolTip) return;
    const int row = HitTestRow(y), position = row >= 0 ? ColumnPositionAt(x) : -1;
    if (row == m_nTipRow && position == m_nTipPosition) return;
    m_nTipRow = row;
    m_nTipPosition = position;
    // The tool covers the cell under the mouse: leaving it hides the tip, the next cell shows its own.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = 1;
    ti.rect = row >= 0 && position >= 0 ? CellRect(row, position) : RECT{};
    SendMessageW(m_hToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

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
    const int id = position < static_cast<int>(s.ids.size()) ? s.ids[position] : 0;
    auto cell = [position](const SRow& r) -> const std::wstring& {
        static const std::wstring empty;
        return position < static_cast<int>(r.texts.size()) ? r.texts[position] : empty;
    };
    // The order is found over row numbers, then the rows are moved once.
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const SRow &a = m_rows[x], &b = m_rows[y];
        const int c = ascending ? CompareCells(cell(a), cell(b), id) : CompareCells(cell(b), cell(a), id);
        return c < 0;
    });
    std::vector<SRow> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order) sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    Invalidate();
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
        !SameKey(m_rows[m_nFocusRow].key, m_strFocusKey)) {
        m_strFocusKey = m_rows[m_nFocusRow].key;
        Notify(m_strFocusKey, eListNotifyFocus);
        Notify(m_strFocusKey, eListNotifySelect);
    }
}

// ---- Scrolling ----

int CSortListCtrl::PageRows() const {
    RECT rc{};
    if (m_hWnd) GetClientRect(m_hWnd, &rc);
    return std::max(1, static_cast<int>((rc.bottom - rc.top - m_nHeaderHeight) / std::max(1, m_nRowHeight)));
}

int CSortListCtrl::ScrollRows(int dx, int rows) {
    const int maxTop = std::max(0, static_cast<int>(m_rows.size()) - PageRows());
    m_nTopRow = std::clamp(m_nTopRow + rows, 0, maxTop);
    m_nScrollX = std::max(0, m_nScrollX + dx);
    PlaceImportanceChooser();
    Invalidate();
    return TRUE;
}

void CSortListCtrl::EnsureVisible(int row) {
    const int page = PageRows();
    if (row < m_nTopRow) m_nTopRow = row;
    else if (row >= m_nTopRow + page) m_nTopRow = row - page + 1;
}

// ---- Focus, selection, input ----

void CSortListCtrl::SetFocusedRow(int row) {
    if (row == m_nFocusRow) return;
    m_nFocusRow = row;
    m_strFocusKey = row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row].key : std::wstring();
}

void CSortListCtrl::Notify(const std::wstring& key, EListCtrlNotify kind, unsigned a, int b) {
    if (m_notify) m_notify(key, kind, a, b);
}

void CSortListCtrl::ReportFocusAndSelection() {
    const std::wstring key = m_nFocusRow >= 0 ? m_rows[m_nFocusRow].key : std::wstring();
    Notify(key, eListNotifyFocus);
    Notify(key, eListNotifySelect);
}

void CSortListCtrl::ReportUsage(int code, int row) {
    if (!m_usage || row < 0 || row >= static_cast<int>(m_rows.size())) return;
    std::wstring title;
    for (size_t p = 0; p < m_shownColumnIds.size(); ++p)
        if (m_shownColumnIds[p] == 5) title = CellText(row, static_cast<int>(p));
    m_usage(code, title);
}

int CSortListCtrl::HitTestRow(int y) const {
    if (y < m_nHeaderHeight) return -1;
    const int row = m_nTopRow + (y - m_nHeaderHeight) / std::max(1, m_nRowHeight);
    return row < static_cast<int>(m_rows.size()) ? row : -1;
}

int CSortListCtrl::ColumnPositionAt(int x) const {
    int left = -m_nScrollX;
    int p = 0;
    for (const auto& c : m_listColumns) {
        if (c->displayState != 1) continue;
        if (x >= left && x < left + c->width) return p;
        left += c->width;
        ++p;
    }
    return -1;
}

void CSortListCtrl::OnClickRow(int row, bool ctrl, bool shift) {
    if (row < 0) {
        if (!ctrl && !shift) std::fill(m_sel.begin(), m_sel.end(), 0);
        Notify(m_strFocusKey, eListNotifySelect);
        Invalidate();
        return;
    }
    if (shift && m_nAnchorRow >= 0) {
        if (!ctrl) std::fill(m_sel.begin(), m_sel.end(), 0);
        for (int r = std::min(row, m_nAnchorRow); r <= std::max(row, m_nAnchorRow); ++r) m_sel[r] = 1;
    } else if (ctrl) {
        m_sel[row] = m_sel[row] ? 0 : 1;
        m_nAnchorRow = row;
    } else {
        std::fill(m_sel.begin(), m_sel.end(), 0);
        m_sel[row] = 1;
        m_nAnchorRow = row;
    }
    m_nFocusRow = row;
    m_strFocusKey = m_rows[row].key;
    EnsureVisible(row);
    Invalidate();
    ReportFocusAndSelection();
}

void CSortListCtrl::OnKey(UINT vk) {
    const int n = static_cast<int>(m_rows.size());
    if (n == 0) return;
    int to = m_nFocusRow < 0 ? 0 : m_nFocusRow;
    switch (vk) {
        case VK_UP: to -= 1; break;
        case VK_DOWN: to += 1; break;
        case VK_PRIOR: to -= PageRows(); break;
        case VK_NEXT: to += PageRows(); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: return;
    }
    to = std::clamp(to, 0, n - 1);
    EndImportanceEdit(true);
    m_nEditRow = to;
    OnClickRow(to, false, GetKeyState(VK_SHIFT) < 0);
}

void CSortListCtrl::Invalidate() {
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- Data notices ----

void CSortListCtrl::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter) return;
    auto rec = RecordOf(liter->sLiterGuid);
    if (!rec) return;
    CopyInfo(*rec, *liter);
    const int row = FindRowByKey(liter->sLiterGuid, L"", FALSE);
    if (row >= 0) FillRow(row, *rec, m_rows[row]);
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
    }
    Invalidate();
}

void CSortListCtrl::OnUpdateLiteraturePathNotice(Text key, Text, Text) {
    // The file-type icon of the row follows its new path; the held record keeps its old one.
    if (FindRowByKey(key, L"", FALSE) >= 0) Invalidate();
}

// ---- Drawing ----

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
        if (p == m_nSortMarkColumn && p > 0) Skin(SortState().ascending ? L"@50059" : L"@50058", dc, item, nullptr);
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
        HPEN pen = CreatePen(PS_SOLID, 1, kFocusOutline);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        RoundRect(dc, rect.left, rect.top, rect.right - 1, rect.bottom - 1, 4, 4);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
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
            if (c->columnId == 4 && !value.empty()) Skin(TypeSkinItem(static_cast<int>(Number(value))), dc, box, nullptr);
            else if (c->columnId == 21 && !value.empty()) Skin(value.c_str(), dc, box, nullptr);
        } else {
            int t = p == 0 ? 0 : 2, b = x + w - 20;
            if (p == 0 && m_nListFlag) b = x + w - 30;
            if (kind == eCellReadState && c->columnId == 11 && w - 10 >= 32) {
                Skin(value == L"未读" ? L"@50082" : L"@50081", dc, RECT{x, rect.top, x + 24, rect.bottom}, nullptr);
                t = 32;
            }
            b -= 2;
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
    int done = static_cast<int>((w - 1) * v / 100);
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
        HDC dc = CreateCompatibleDC(target);
        HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
        HGDIOBJ oldBmp = SelectObject(dc, bmp);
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
        SelectObject(dc, oldBmp);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CALLBACK CSortListCtrl::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<CSortListCtrl*>(cs->lpCreateParams)->m_hWnd = hwnd;
    }
    auto* self = reinterpret_cast<CSortListCtrl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->OnMessage(msg, wParam, lParam);
}

LRESULT CSortListCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (msg) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            // The whole list is drawn again at its new size (rows, header and scroll thumb).
            Invalidate();
            return 0;
        case WM_LBUTTONDOWN: {
            EndImportanceEdit(true);
            SetFocus(m_hWnd);
            if (y < m_nHeaderHeight) {
                ClickColumn(ColumnPositionAt(x));
                return 0;
            }
            int position = -1;
            const int row = HitTestCell(x, y, &position);
            m_nEditRow = row;
            if (row >= 0 && position >= 0) {
                const int kind = m_rows[row].values[position] >> 16;
                if (kind == eCellReadState) ToggleReadState(row, position);
                OnClickRow(row, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
                if (kind == eCellImportance) OpenImportanceChooser(row, position);
                return 0;
            }
            // A plain press on a selected row may start a drag of the selection: its click
            // takes effect at the release unless a drag began.
            m_bPressed = row >= 0;
            m_ptPress = POINT{x, y};
            m_nPressedRow = row >= 0 && IsSelected(row) && !(wParam & (MK_CONTROL | MK_SHIFT)) ? row : -1;
            if (m_nPressedRow < 0) OnClickRow(row, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_LBUTTONUP:
            if (m_bDragging) {
                EndRowDrag(x, y, true);
            } else if (m_nPressedRow >= 0 && m_nPressedRow < static_cast<int>(m_rows.size())) {
                OnClickRow(m_nPressedRow, false, false);
            }
            m_bPressed = false;
            m_nPressedRow = -1;
            return 0;
        case WM_CAPTURECHANGED:
            if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd) EndRowDrag(x, y, false);
            return 0;
        case kEndEdit:
            if (!m_hImportance) return 0;
            if (m_nEditRow < 0) EndImportanceEdit(false);
            else EndImportanceEdit(wParam == 1);
            return 0;
        case WM_COMMAND:
            // The chooser's notices: its choice takes effect when the edit ends.
            return 0;
        case WM_MEASUREITEM:
            // The chooser's items are its pictures.
            if (auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); mi && mi->CtlType == ODT_COMBOBOX &&
                                                                         mi->CtlID == static_cast<UINT>(kChooserId)) {
                m_comboImportance.MeasureItem(mi);
                return TRUE;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_DRAWITEM:
            if (auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam); di && di->CtlType == ODT_COMBOBOX &&
                                                                      di->CtlID == static_cast<UINT>(kChooserId)) {
                m_comboImportance.DrawItem(di);
                return TRUE;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_MOUSEMOVE:
            if (m_bDragging) {
                DragRowsTo(x, y);
                return 0;
            }
            if (m_bPressed && (wParam & MK_LBUTTON)) {
                const int row = HitTestRow(m_ptPress.y);
                if (row >= 0 && IsSelected(row) && (std::abs(x - m_ptPress.x) > GetSystemMetrics(SM_CXDRAG) ||
                                                     std::abs(y - m_ptPress.y) > GetSystemMetrics(SM_CYDRAG))) {
                    BeginRowDrag(x, y);
                    return 0;
                }
            } else {
                m_bPressed = false;
            }
            UpdateToolTip(x, y);
            return 0;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr && m_hToolTip && hdr->hwndFrom == m_hToolTip && hdr->code == TTN_GETDISPINFOW) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                POINT pt{};
                GetCursorPos(&pt);
                ScreenToClient(m_hWnd, &pt);
                const int row = HitTestRow(pt.y);
                m_strTip = GetCellTip(row, row >= 0 ? ColumnPositionAt(pt.x) : -1);
                di->lpszText = const_cast<LPWSTR>(m_strTip.c_str());
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            if (const int row = HitTestRow(y); row >= 0) Notify(m_rows[row].key, eListNotifyOpen);
            return 0;
        case WM_RBUTTONDOWN:
            if (m_bDragging) EndRowDrag(x, y, true);
            EndImportanceEdit(true);
            SetFocus(m_hWnd);
            if (const int row = HitTestRow(y); row >= 0) {
                SendMessageW(GetParent(m_hWnd), kRowChanged, static_cast<WPARAM>(row), 0);
                if (!IsSelected(row)) OnClickRow(row, false, false);
            }
            return 0;
        case WM_RBUTTONUP: {
            POINT pt{x, y};
            ClientToScreen(m_hWnd, &pt);
            SendMessageW(GetParent(m_hWnd), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd),
                         MAKELPARAM(pt.x, pt.y));
            return 0;
        }
        case WM_MOUSEWHEEL:
            ScrollRows(0, static_cast<short>(HIWORD(wParam)) > 0 ? -3 : 3);
            return 0;
        case WM_KEYDOWN:
            OnKey(static_cast<UINT>(wParam));
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_DESTROY:
            if (m_bDragging) EndRowDrag(0, 0, false);
            if (m_hToolTip) DestroyWindow(m_hToolTip);
            m_hToolTip = nullptr;
            m_hImportance = nullptr;  // a child, destroyed with the list
            m_comboImportance.Detach();
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace GridView

// ---- The library's factory ----

IGridView::~IGridView() = default;

std::shared_ptr<IGridView> IGridView::NewObj() { return std::make_shared<GridView::CSortListCtrl>(); }
