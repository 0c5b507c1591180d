#include "Code/VemoLumio/Views/ViewGlobalSearch.h"

#include "Code/VemoLumio/Views/SearchImport.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/DownloadTask.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/CodePage.h"

namespace View {

namespace {

constexpr wchar_t kNoteFailed[] = L"获取笔记详细信息失败或笔记来源不存在";

// A GUID from the page: empty, or in the form of one.
bool Acceptable(const std::wstring& guid) { return guid.empty() || DownloadLiterature::IsGuidForm(guid); }

void ShowNoteMessage(HWND owner, const wchar_t* text) { CGlobalRes::Instance().MessageBox(owner, text, L"提示", MB_OK); }

std::string AnsiText(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring GlobalSearchPageUrl(const std::wstring& programFolder) {
    return L"file://" + programFolder + L"lumio_html/esearch/index.html";
}

CViewGlobalSearch::CViewGlobalSearch() {
    ISwitchboard::Instance().AttachDataNotice(this);
    INetCourier::Instance().AttachNotify(this);
    m_attached = true;
    webpane_dll::IWebPane::Instance()->SetCallback(this);
}

CViewGlobalSearch::~CViewGlobalSearch() {
    Detach();
    // The process's one page callback is cleared only while it is this view's.
    auto pane = webpane_dll::IWebPane::Instance();
    if (webpane_dll::ICallback* was = pane->DetachCallback(); was && was != this) pane->SetCallback(was);
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

void CViewGlobalSearch::Detach() {
    if (!m_attached) return;
    m_attached = false;
    ISwitchboard::Instance().DetachDataNotice(this);
    INetCourier::Instance().DetachNotify(this);
}

HWND CViewGlobalSearch::Create(HWND parent) {
    static const wchar_t kClassName[] = L"VemoLumioViewGlobalSearch";
    static const bool registered =
        RegisterObjectClass<CViewGlobalSearch>(kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered || m_hWnd) return nullptr;
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                    nullptr, nullptr, this);
    return m_hWnd;
}

int CViewGlobalSearch::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    (void)item, (void)flag;
    return 1;
}

LRESULT CViewGlobalSearch::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            m_createInfo.hParentWnd = m_hWnd;
            m_createInfo.rcWindow = RECT{0, 0, 1920, 910};
            m_createInfo.sUrl = AnsiText(GlobalSearchPageUrl(CGlobalRes::ProgramFolder()));
            m_createInfo.hBrowserWnd = webpane_dll::IWebPane::Instance()->CreateBrowser(
                m_createInfo.hParentWnd, m_createInfo.rcWindow, m_createInfo.sUrl);
            m_hBrowser = m_createInfo.hBrowserWnd;
            if (m_hBrowser && IsWindow(m_hBrowser))
                SetWindowLongPtrW(m_hBrowser, GWL_STYLE,
                                  GetWindowLongPtrW(m_hBrowser, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
            else
                m_hBrowser = nullptr;
            return 0;
        }
        case WM_SIZE:
            if (m_hBrowser && IsWindow(m_hBrowser)) MoveWindow(m_hBrowser, 0, 0, LOWORD(lParam), HIWORD(lParam), FALSE);
            return 0;
        case WM_DESTROY:
            Detach();
            return 0;
        case WM_NCDESTROY:
            m_hWnd = nullptr;
            m_hBrowser = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

void CViewGlobalSearch::OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int bCefDownload,
                                           int& result) {
    if (records.empty()) return;
    result = 0;
    auto bibliography = IBibliography::NewObj();
    if (!bibliography) return;
    std::wstring vun, folder;
    int download = 0;
    if (bibliography->SelectDirectory(vun, folder, download, m_hWnd, 1, L"导入题录", L"") != 1) return;
    result = download;
    if (!AddSearchRecords(m_hWnd, records, vun, folder)) {
        result = 0;
        return;
    }
    if (!download) {
        ShowImportOutcome(m_hWnd, L"成功导入题录。");
    } else if (bCefDownload) {
        ShowImportOutcome(m_hWnd, L"\t\t成功导入题录。\r\n且开始尝试从相关学术数据库网站获取全文链接并下载全文");
    } else {
        QueueSearchDownloads(records, vun);
        ShowImportOutcome(m_hWnd, L"成功导入题录，并添加到下载列表。");
    }
}

void CViewGlobalSearch::OnLiteratureJumpCategory(std::wstring sVunGuid, std::wstring sCategoryGuid,
                                                 std::wstring sLiterGuid, std::wstring sTitle) {
    (void)sTitle;
    if (sVunGuid.empty() || sCategoryGuid.empty()) return;
    if (!Acceptable(sVunGuid) || !Acceptable(sCategoryGuid) || !Acceptable(sLiterGuid)) return;
    auto item = std::make_shared<SItemData>();
    item->nType = eItemFolder;
    item->sVunGuid = sVunGuid;
    item->sObjGuid = sCategoryGuid;
    CGlobalRes& res = CGlobalRes::Instance();
    res.SendNotifyToFrame(item, 0, true);
    if (!sLiterGuid.empty()) res.PostSelectRecords({sLiterGuid});
}

void CViewGlobalSearch::OnLiteratureJumpFulltext(std::wstring sVunGuid, std::wstring sCategoryGuid,
                                                 std::wstring sLiterGuid, std::wstring sTitle) {
    (void)sCategoryGuid, (void)sTitle;
    if (!Acceptable(sVunGuid) || !Acceptable(sLiterGuid)) return;
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = sVunGuid;
    item->sObjGuid = sLiterGuid;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
}

void CViewGlobalSearch::OnNoteJumpFulltext(std::wstring sVunGuid, std::wstring sLiterGuid, std::wstring sNoteGuid,
                                           std::wstring sTitle) {
    (void)sTitle;
    if (sLiterGuid.empty() || sNoteGuid.empty()) return;
    if (!Acceptable(sVunGuid) || !Acceptable(sLiterGuid) || !Acceptable(sNoteGuid)) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SNoteInfo> note;
    if (sb.GetNoteInfo(note, sVunGuid, user, sNoteGuid, 0, -1) != 0 || !note || note->sLiterGuid != sLiterGuid) {
        ShowNoteMessage(m_hWnd, kNoteFailed);
        return;
    }
    std::vector<std::wstring> folders;
    if (sb.GetVunAllContainedCategory(folders, sVunGuid, user, note->sLiterGuid, 0) != 0) {
        ShowNoteMessage(m_hWnd, L"获取笔记来源详细信息失败或笔记来源不存在");
        return;
    }
    INetCourier& net = INetCourier::Instance();
    if (!folders.empty()) {
        net.OperationCollect(58, L"");
        CGlobalRes::Instance().SendNotifyToFrame(LiteratureAtNoteItem(sVunGuid, note->sLiterGuid, sNoteGuid), 0, true);
        return;
    }
    // A source address that is no web address is not opened: it is as good as none.
    if (!note->sNoteSource.empty() && OpenWebAddress(note->sNoteSource, L"Open", false)) {
        net.OperationCollect(58, L"");
        return;
    }
    ShowNoteMessage(m_hWnd, L"笔记来源不存在");
}

}  // namespace View
