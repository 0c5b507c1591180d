#include "Code/VemoLumio/Views/ViewCitationSearch.h"

#include <cwctype>

#include "Code/VemoLumio/Views/SearchImport.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "Common/Log/CxLog.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Window/UiScript.h"

namespace View {

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
constexpr COLORREF kKeywordColour = 255, kSummaryLabelColour = 10066329, kSummaryColour = 6974058;
constexpr wchar_t kSearching[] = L"当前正在搜索，请耐心等待！";
constexpr wchar_t kNoRecord[] = L"返回0条检索结果，请重新检索！";
constexpr wchar_t kSendFailed[] = L"检索请求发送失败，请稍后重试！";
constexpr wchar_t kTimedOut[] = L"检索超时，请稍后重试！";
constexpr wchar_t kSummaryLabel[] = L"摘要：";
constexpr wchar_t kUnknown[] = L"不详";

unsigned g_timeoutMs = 0;
// The target of the last successful import of any citation search view.
std::wstring g_lastVun, g_lastFolder;

std::wstring User() { return ZySysUser::Instance().GetUser(); }

void SetChecked(const std::shared_ptr<Oru::ICtrlUnit>& c, bool on) {
    if (auto* item = dynamic_cast<Oru::ICtrlCheckItem*>(c.get())) item->SetCheck(on ? 1 : 0);
}

bool IsChecked(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    auto* item = dynamic_cast<Oru::ICtrlCheckItem*>(c.get());
    return item && item->GetCheck() == 1;
}

void Enable(const std::shared_ptr<Oru::ICtrlUnit>& c, bool on) {
    if (c) c->Enable(on ? TRUE : FALSE);
}

void Show(const std::shared_ptr<Oru::ICtrlUnit>& c, bool on) {
    if (c) c->Show(on ? TRUE : FALSE, TRUE, FALSE);
}

// Text into a row control, the keyword (or a fixed word) shown in colour where it is a rich edit.
void SetRowText(const std::shared_ptr<Oru::ICtrlUnit>& c, const std::wstring& text,
                std::initializer_list<std::pair<std::wstring, COLORREF>> highlights) {
    if (!c) return;
    c->SetText(text.c_str());
    if (auto* edit = dynamic_cast<Oru::ICtrlRichEdit*>(c.get()))
        for (const auto& [word, colour] : highlights)
            if (!word.empty()) edit->HighlightKeyword(word.c_str(), colour, TRUE);
}

std::wstring OrUnknown(const std::wstring& s) { return s.empty() ? kUnknown : s; }

}  // namespace

const wchar_t* CitationSiteKey(int source) {
    switch (source) {
        case 0: return L"BaiduXueshu";
        case 2: return L"PubmedXueshu";
        case 3: return L"VemoLiter";
        case 4: return L"VemoSearch";
        default: return L"";
    }
}

std::wstring CitationSiteUrl(int source, const std::wstring& value, const std::wstring& keyword) {
    if (value.empty()) return L"";
    const std::wstring encoded = UrlEncodeEveryByte(keyword);
    if (source == 3 || source == 4) return value + encoded;
    if (source != 0 && source != 2) return L"";
    // The value is a template: its "%s" are replaced as text, nothing else of it is read.
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'%' && i + 1 < value.size() && value[i + 1] == L's') {
            out += encoded;
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

void CViewCitationSearch::SetSearchTimeoutForTests(unsigned ms) { g_timeoutMs = ms; }

std::pair<std::wstring, std::wstring> CViewCitationSearch::RememberedTarget() { return {g_lastVun, g_lastFolder}; }

CViewCitationSearch::CViewCitationSearch() {
    ISwitchboard::Instance().AttachDataNotice(this);
    INetCourier::Instance().AttachNotify(this);
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_spUIWindow = factory->CreateUIWindow(kWindow, nullptr, TRUE);
}

CViewCitationSearch::~CViewCitationSearch() {
    if (m_bSearching) vemo::platform::window::ReleaseUiScript();
    ISwitchboard::Instance().DetachDataNotice(this);
    INetCourier::Instance().DetachNotify(this);
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CViewCitationSearch::Create(HWND parent) {
    static const wchar_t kClassName[] = L"VemoLumioViewCitationSearch";
    static const bool registered =
        RegisterObjectClass<CViewCitationSearch>(kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered || m_hWnd) return nullptr;
    CreateWindowExW(0, kClassName, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, nullptr, this);
    return m_hWnd;
}

LRESULT CViewCitationSearch::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            if (m_spUIWindow) {
                m_spUIWindow->SetEventHandler(
                    [this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT w, LPARAM) {
                        return OnUIEvent(e, c, w);
                    });
                m_hUIWnd = m_spUIWindow->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
            }
            return 0;
        case WM_SIZE:
            if (m_hUIWnd) MoveWindow(m_hUIWnd, 0, 0, LOWORD(lParam), HIWORD(lParam), FALSE);
            return 0;
        case WM_TIMER:
            if (wParam == kTimeoutTimer) {
                KillTimer(m_hWnd, kTimeoutTimer);
                if (m_bSearching) {
                    CXLOG_WARN(L"no search result came for \"%s\" (source %d)", m_sKeyword.c_str(), m_nSource);
                    EndSearching(kTimedOut);
                }
            }
            return 0;
        case WM_DESTROY:
            ISwitchboard::Instance().DetachDataNotice(this);
            INetCourier::Instance().DetachNotify(this);
            return 0;
        case WM_NCDESTROY:
            m_hWnd = nullptr;
            m_hUIWnd = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

std::shared_ptr<Oru::ICtrlUnit> CViewCitationSearch::Ctrl(int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_spUIWindow && m_hUIWnd) m_spUIWindow->FindCtrl(c, id);
    return c;
}

std::shared_ptr<Oru::ICtrlUnit> CViewCitationSearch::Cached(std::shared_ptr<Oru::ICtrlUnit>& slot, int id) {
    if (!slot) slot = Ctrl(id);
    return slot;
}

int CViewCitationSearch::RowCount() {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(Cached(m_spResultBox, kResultBox).get());
    return box ? box->GetChildCount(0) : 0;
}

std::shared_ptr<Oru::ICtrlUnit> CViewCitationSearch::RowCtrl(int row, int id) {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(Cached(m_spResultBox, kResultBox).get());
    std::shared_ptr<Oru::ICtrlUnit> rowCtrl, c;
    if (box) box->GetChildAt(rowCtrl, row);
    if (auto* r = dynamic_cast<Oru::ICtrlContainer*>(rowCtrl.get())) r->FindChild(c, id, FALSE);
    return c;
}

const CViewCitationSearch::Records* CViewCitationSearch::Result(int source) const {
    auto it = m_mapResult.find(source);
    return it == m_mapResult.end() ? nullptr : &it->second;
}

void CViewCitationSearch::ShowStatus(const wchar_t* text) {
    if (auto status = Cached(m_spStatus, kStatus)) {
        status->SetText(text);
        Show(status, true);
    }
}

void CViewCitationSearch::UpdateCountText() {
    auto c = Ctrl(kCountText);
    if (!c) return;
    if (m_nTotal == 0) {
        c->SetText(L"");
        return;
    }
    const Records* held = Result(m_nSource);
    if (!held) return;
    const std::wstring text = L"共" + std::to_wstring(held->size()) + L"/" + std::to_wstring(m_nTotal) + L"条记录";
    c->SetText(text.c_str());
}

int CViewCitationSearch::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    (void)flag;
    if (!item) return 1;
    m_nSource = item->nCount;
    SetChecked(Cached(m_spSelectAll, kSelectAll), false);
    auto h0 = Ctrl(kHeader0), h2 = Ctrl(kHeader2), h3 = Ctrl(kHeader3);
    if (h0 && h2 && h3) {
        Show(h0, m_nSource == 0);
        Show(h2, m_nSource == 2);
        Show(h3, m_nSource == 3);
    }
    if (m_nSource == 4 || m_nSource == 3) Show(Ctrl(kHeader4), m_nSource == 4);
    UpdateCountText();
    if (!item->sSearchText.empty()) {
        if (auto edit = Ctrl(kKeywordEdit)) edit->SetText(item->sSearchText.c_str());
        SetSearching();
        m_sKeyword = item->sSearchText;
        ++m_nSearches;
        m_nTotal = 0;
        UpdateCountText();
        m_mapResult.erase(m_nSource);
        SendSearch();
    }
    if (m_spUIWindow) m_spUIWindow->PostRelayout(1);
    return 1;
}

void CViewCitationSearch::SetSearching() {
    ShowStatus(kSearching);
    Enable(Cached(m_spSearch, kSearchButton), false);
    SetChecked(Cached(m_spSelectAll, kSelectAll), false);
    Enable(m_spSelectAll, false);
    Enable(Cached(m_spImport, kImportButton), false);
    // A scripted run waits for the outcome of the search before its next step.
    if (!m_bSearching) vemo::platform::window::HoldUiScript();
    m_bSearching = true;
}

void CViewCitationSearch::EndSearching(const wchar_t* status) {
    if (m_bSearching) vemo::platform::window::ReleaseUiScript();
    m_bSearching = false;
    if (m_hWnd) KillTimer(m_hWnd, kTimeoutTimer);
    if (status) ShowStatus(status);
    else Show(Cached(m_spStatus, kStatus), false);
    Enable(Cached(m_spSearch, kSearchButton), true);
    Enable(Cached(m_spSelectAll, kSelectAll), true);
    Enable(Cached(m_spImport, kImportButton), true);
    if (m_spUIWindow) m_spUIWindow->PostRelayout(1);
}

void CViewCitationSearch::Search(const std::wstring& keyword) {
    if (keyword.empty()) {
        CGlobalRes::Instance().MessageBox(m_hWnd, L"请检查是否输入搜索关键词！", L"提示", MB_OK | MB_ICONWARNING);
        return;
    }
    auto button = Cached(m_spSearch, kSearchButton);
    if (m_bSearching || (button && !button->IsEnabled())) return;
    SetSearching();
    m_sKeyword = keyword;
    m_nTotal = 0;
    UpdateCountText();
    m_mapResult.erase(m_nSource);
    SendSearch();
}

void CViewCitationSearch::SendSearch() {
    INetCourier& net = INetCourier::Instance();
    int rc = 0;
    if (m_nSource == 4) {
        rc = net.BriefSearchAsyn(m_sKeyword, 1, kPageSize);
    } else {
        // The reply's records are read into this vector during the call; the result comes later.
        INetCourier::LiteratureList unused;
        rc = net.ScholarSearch(m_sKeyword, m_nSource, 1, kPageSize, unused);
    }
    if (rc != 0) {
        CXLOG_WARN(L"the search of \"%s\" (source %d) was not taken: 0x%X", m_sKeyword.c_str(), m_nSource,
                   static_cast<unsigned>(rc));
        EndSearching(kSendFailed);
        return;
    }
    if (m_hWnd && m_bSearching) SetTimer(m_hWnd, kTimeoutTimer, g_timeoutMs ? g_timeoutMs : kSearchTimeoutMs, nullptr);
}

void CViewCitationSearch::OnScholarSearchNotify(const std::wstring& query, int32_t count, int32_t source, Records& found) {
    if (source != m_nSource || source == 4) return;
    if (!query.empty() && query != m_sKeyword) return;
    TakeResult(source, count, found);
}

void CViewCitationSearch::OnBriefSearchNotify(const std::wstring& query, int32_t count, Records& found) {
    if (m_nSource != 4) return;
    if (!query.empty() && query != m_sKeyword) return;
    TakeResult(4, count, found);
}

void CViewCitationSearch::TakeResult(int source, int32_t total, Records& found) {
    m_nTotal = total > 0 ? total : 0;
    Records& held = m_mapResult[source];
    held.clear();
    for (const auto& r : found)
        if (r) held.push_back(r);
    UpdateCountText();
    Show(Cached(m_spStatus, kStatus), false);
    ShowSearchState();
    EndSearching(Result(m_nSource) && Result(m_nSource)->empty() ? kNoRecord : nullptr);
}

void CViewCitationSearch::ShowSearchState() {
    const Records* held = Result(m_nSource);
    if (!held) return;
    if (held->empty()) {
        if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(Cached(m_spResultBox, kResultBox).get())) box->RemoveAllChildren();
        ShowStatus(kNoRecord);
        return;
    }
    FillResultList(*held);
}

void CViewCitationSearch::FillResultList(const Records& records) {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(Cached(m_spResultBox, kResultBox).get());
    if (!box) return;
    box->RemoveAllChildren();
    INetCourier& net = INetCourier::Instance();
    for (size_t n = 0; n < records.size(); ++n) {
        SLiteratureInfo& r = *records[n];
        std::shared_ptr<Oru::ICtrlUnit> row;
        box->AddWidget(row, kFirstRowId + static_cast<int>(n), kRowWidget);
        auto* rowBox = dynamic_cast<Oru::ICtrlContainer*>(row.get());
        if (!rowBox) continue;
        auto find = [&](int id) {
            std::shared_ptr<Oru::ICtrlUnit> c;
            rowBox->FindChild(c, id, FALSE);
            return c;
        };
        auto plain = find(kRowTitle), link = find(kRowTitleLink);
        SetRowText(plain, r.sTitle.empty() ? r.sETitle : r.sTitle, {{m_sKeyword, kKeywordColour}});
        SetRowText(link, r.sTitle, {{m_sKeyword, kKeywordColour}});
        Show(link, !r.sLink.empty());
        Show(plain, r.sLink.empty());
        std::wstring authors = r.sAuthors.empty() ? r.sEAuthor : r.sAuthors;
        authors = OrUnknown(authors) + L".   ";
        for (wchar_t& c : authors)
            if (c == L';') c = L',';
        SetRowText(find(kRowAuthors), authors, {});
        SetRowText(find(kRowSource), OrUnknown(r.sSource) + L".   ", {});
        SetRowText(find(kRowYear), OrUnknown(r.sYear) + L".   ", {});
        SetRowText(find(kRowKeywords), OrUnknown(r.sKeyWord) + L".   ", {});
        std::wstring summary = r.sSummary;
        if (summary.rfind(kSummaryLabel, 0) != 0) summary = kSummaryLabel + summary;
        SetRowText(find(kRowSummary), summary, {{kSummaryLabel, kSummaryLabelColour}, {r.sSummary, kSummaryColour}});
        std::wstring keywords = L"关键词：" + OrUnknown(r.sKeyWord);
        if (keywords.size() > static_cast<size_t>(kKeywordLineMax)) keywords = keywords.substr(0, kKeywordLineMax) + L"...";
        SetRowText(find(kRowKeywordLine), keywords, {});
        if (vemo::text::EqualsNoCaseInLocale(r.sType, L"13")) {
            net.OperationCollect(130, r.sFileName);
        } else if (vemo::text::EqualsNoCaseInLocale(r.sType, L"14")) {
            net.OperationCollect(131, r.sFileName);
            r.sType = L"1";
        }
    }
    CheckAllRows(false);
    if (m_spUIWindow) m_spUIWindow->PostRelayout(1);
}

void CViewCitationSearch::CheckAllRows(bool check) {
    for (int n = 0, count = RowCount(); n < count; ++n) SetChecked(RowCtrl(n, kRowCheck), check);
}

void CViewCitationSearch::SyncSelectAll() {
    bool all = RowCount() > 0;
    for (int n = 0, count = RowCount(); n < count && all; ++n) all = IsChecked(RowCtrl(n, kRowCheck));
    SetChecked(Cached(m_spSelectAll, kSelectAll), all);
}

std::wstring CViewCitationSearch::CheckKeyword() {
    auto edit = Ctrl(kKeywordEdit);
    if (!edit) return L"";
    std::wstring text = edit->GetText();
    if (m_nSource == 4 && text.size() > static_cast<size_t>(kMaxLibraryKeyword)) {
        CGlobalRes::Instance().MessageBox(m_hWnd, L"Vemo检索的检索词不能超过100个字符。", L"提示", MB_OK | MB_ICONINFORMATION);
        text.resize(kMaxLibraryKeyword);
        edit->SetText(L"");
        edit->SetText(text.c_str());
    }
    return text;
}

void CViewCitationSearch::OpenSite() {
    const std::wstring value = CGlobalRes::Instance().GetHostBookValue(CitationSiteKey(m_nSource));
    const std::wstring url = CitationSiteUrl(m_nSource, value, CheckKeyword());
    if (!url.empty()) OpenWebAddress(url, nullptr, true);
}

int CViewCitationSearch::OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam) {
    if (!ctrl) return 0;
    const int id = ctrl->GetID();
    if (event == Oru::UIEVENT_MOUSEMOVE || event == Oru::UIEVENT_MOUSEENTER || event == Oru::UIEVENT_MOUSELEAVE ||
        event == Oru::UIEVENT_MOUSEHOVER)
        return 0;
    const std::wstring keyword = CheckKeyword();
    if (event == Oru::UIEVENT_COMMAND && id == kSearchButton) {
        if (ctrl->IsEnabled()) Search(keyword);
        return 1;
    }
    if (event == Oru::UIEVENT_KEYDOWN && id == kKeywordEdit && wParam == 13) {
        Search(keyword);
        return 1;
    }
    if (event == Oru::UIEVENT_COMMAND && id == kSiteButton) {
        OpenSite();
        return 1;
    }
    if (event == Oru::UIEVENT_COMMAND && id == kImportButton) {
        ImportRecords(-1);
        return 1;
    }
    const bool click = event == Oru::UIEVENT_LBUTTONUP || event == Oru::UIEVENT_DBLCLICK;
    if (click && id == kSelectAll) {
        CheckAllRows(IsChecked(ctrl));
        return 0;
    }
    if (click && id == kRowCheck) {
        SyncSelectAll();
        return 0;
    }
    if (event == Oru::UIEVENT_LBUTTONUP && (id == kRowImport || id == kRowTitleLink)) {
        std::shared_ptr<Oru::ICtrlUnit> row;
        ctrl->GetParent(row);
        const int index = row ? row->GetIndex() : -1;
        if (id == kRowImport) {
            ImportRecords(index);
        } else if (const Records* held = Result(m_nSource); held && index >= 0 && index < static_cast<int>(held->size())) {
            OpenWebAddress((*held)[static_cast<size_t>(index)]->sLink, nullptr, true);
        }
        return 1;
    }
    return 0;
}

void CViewCitationSearch::ImportRecords(int row) {
    const Records* held = Result(m_nSource);
    std::vector<size_t> chosen;
    if (held && row >= 0 && row < static_cast<int>(held->size())) {
        chosen.push_back(static_cast<size_t>(row));
    } else if (held && row < 0) {
        for (int n = 0, count = RowCount(); n < count && n < static_cast<int>(held->size()); ++n)
            if (IsChecked(RowCtrl(n, kRowCheck))) chosen.push_back(static_cast<size_t>(n));
    }
    CGlobalRes& res = CGlobalRes::Instance();
    if (chosen.empty()) {
        res.MessageBox(m_hWnd, L"当前未选中题录。", L"提示", MB_OK | MB_ICONWARNING);
        return;
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    if (!g_lastVun.empty()) {
        m_sVunGuid = g_lastVun;
        m_sFolderGuid = g_lastFolder;
    } else {
        m_sVunGuid.clear();
        m_sFolderGuid.clear();
        RecordList<SVunInfo> units;
        if (sb.GetAllVun(units, user, -1) == 0 && !units.empty() && units.front()) {
            m_sVunGuid = units.front()->sVunGuid;
            RecordList<SLiteratureFolder> folders;
            if (sb.GetLiteratureFolder(folders, m_sVunGuid, user, m_sVunGuid, -1) == 0 && !folders.empty() && folders.front())
                m_sFolderGuid = folders.front()->sCategoryGuid;
        } else {
            res.MessageBox(m_hWnd, L"当前没有学习单元,请您先添加或打开一个学习单元。", L"提示", MB_OK | MB_ICONINFORMATION);
        }
    }
    auto bibliography = IBibliography::NewObj();
    if (!bibliography) return;
    int download = 0;
    if (bibliography->SelectDirectory(m_sVunGuid, m_sFolderGuid, download, m_hWnd, 1, L"导入题录", L"") != 1) return;

    RecordList<SLiteratureInfo> records;
    for (size_t n : chosen)
        if ((*held)[n]) records.push_back(std::make_shared<SLiteratureInfo>(*(*held)[n]));
    if (AddSearchRecords(m_hWnd, records, m_sVunGuid, m_sFolderGuid)) {
        g_lastVun = m_sVunGuid;
        g_lastFolder = m_sFolderGuid;
        if (download) QueueSearchDownloads(records, m_sVunGuid);
        ShowImportOutcome(m_hWnd, download ? L"成功导入题录，并添加到下载列表。" : L"成功导入题录。");
    }
    CheckAllRows(false);
    SetChecked(Cached(m_spSelectAll, kSelectAll), false);
    if (m_spUIWindow) m_spUIWindow->PostRelayout(1);
}

}  // namespace View
