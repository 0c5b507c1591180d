// The main frame's search commands: the side window with the search box, the retrieval
// searches (the retrieval page, navigation kind 25), the link searches in the user's browser,
// their drop-down and the search inside the open document (notify bus type 5).
#include "Code/VemoLumio/Frame/CommandLog.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Controls/Menus.h"

using frame_log::CLogged;

void CSimpleFrame::CreateSideWindow() {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!factory) return;
    m_pSideWnd = factory->CreateUIWindow(kSideWindowId, nullptr, TRUE);
    if (!m_pSideWnd) return;
    const RECT r = GetLayoutRect(frame_layout::kSideWindow);
    m_hSideWnd = m_pSideWnd->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, &r);
    if (!m_hSideWnd) {
        m_pSideWnd.reset();
        return;
    }
    m_pSideWnd->SetNotifyWnd(m_hWnd);
    ShowSideSearchState();
}

void CSimpleFrame::ShowSideSearchState() {
    if (!m_pSideWnd) return;
    std::shared_ptr<Oru::ICtrlUnit> button;
    m_pSideWnd->FindCtrl(button, kCmdDocumentSearch);
    if (button) button->Enable(m_sideSearch ? TRUE : FALSE);
    if (m_hSideWnd) InvalidateRect(m_hSideWnd, nullptr, FALSE);
}

std::wstring CSimpleFrame::GetSearchText() {
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::GetSearchText", 0, L"Lumio 获取搜索内容文本(开始)");
    std::shared_ptr<Oru::ICtrlUnit> box;
    if (m_pSideWnd) m_pSideWnd->FindCtrl(box, kSearchBoxId);
    if (!box) {
        VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::GetSearchText", 0, L"Lumio 获取搜索内容文本(失败)");
        return {};
    }
    std::wstring text = box->GetText();
    VEMO_DETAIL_AT(L"SimpleFrame", L"CSimpleFrame::GetSearchText", 0, L"Lumio 获取搜索内容文本(完毕)");
    return text;
}

void CSimpleFrame::SetSearchText(const std::wstring& text) {
    std::shared_ptr<Oru::ICtrlUnit> box;
    if (m_pSideWnd) m_pSideWnd->FindCtrl(box, kSearchBoxId);
    if (box) box->SetText(text.c_str());
    if (m_hSideWnd) InvalidateRect(m_hSideWnd, nullptr, FALSE);
}

int CSimpleFrame::OnSearchCmd(UINT id) {
    static constexpr wchar_t kFunction[] = L"CSimpleFrame::OnSearchCmd";
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio 检索(开始)");
    m_strSearchText = GetSearchText();
    if (const search_links::SRetrievalSearch* search = search_links::FindRetrievalSearch(id)) {
        auto item = std::make_shared<SItemData>();
        item->nType = eItemScholarSearch;
        item->nCount = search->searchType;  // the scholar search page's source (ViewCitationSearch.h)
        item->sSearchText = m_strSearchText;
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        if (search->usageCode) CollectOperation(search->usageCode, m_strSearchText);
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, std::wstring(L"Lumio ") + search->action + L"(完毕)");
        return 0;
    }
    if (const search_links::SLinkSearch* search = search_links::FindLinkSearch(id)) {
        const std::wstring url = search_links::LinkSearchAddress(
            *search, m_strSearchText, [](const std::wstring& key) { return CGlobalRes::Instance().GetHostBookValue(key); });
        CollectOperation(search->usageCode, m_strSearchText);
        // Only an http or https address is opened (a configured file: or program path is refused).
        OpenUrlInBrowser(url);
        VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, std::wstring(L"Lumio ") + search->action + L"(完毕)");
        return 0;
    }
    VEMO_DETAIL_AT(L"SimpleFrame", kFunction, 0, L"Lumio 检索(完毕)");
    return 0;
}

LRESULT CSimpleFrame::OnCheckSearch(WORD, WORD, HWND, BOOL&) {
    CLogged log(L"CSimpleFrame::OnCheckSearch", L"文献检索下拉菜单");
    m_strSearchText = GetSearchText();
    HMENU menu = CreatePopupMenu();
    for (UINT id : search_links::kDropDownOrder) {
        if (id == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else AppendMenuW(menu, MF_STRING, id, search_links::FindLinkSearch(id)->menuText);
    }
    RECT side{};
    if (!m_hSideWnd || !::GetWindowRect(m_hSideWnd, &side)) ::GetWindowRect(m_hWnd, &side);
    const int chosen = CGlobalRes::Instance().TrackPopupMenu(menu, TPM_RETURNCMD, side.left + 197, side.bottom - 2, nullptr);
    OnSearchCmd(static_cast<UINT>(chosen));
    DestroyMenu(menu);
    return 0;
}

LRESULT CSimpleFrame::OnDocumentSearch(WORD, WORD, HWND, BOOL&) {
    auto data = std::make_shared<SNotifyWStringData>();
    data->sData = GetSearchText();
    IZyMoudle::Instance().Notify(ENotify_SearchText, data);
    return 0;
}
