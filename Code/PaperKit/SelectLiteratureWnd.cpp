#include "Code/PaperKit/SelectLiteratureWnd.h"

#include <cwchar>
#include <mutex>

#include "Code/PaperKit/LiteratureMerge.h"
#include "Code/PaperKit/PaneText.h"
#include "Code/PaperKit/UIFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/ListControls.h"
#include "Platform/Text/Format.h"

namespace paperkit {
namespace {

constexpr wchar_t kClassName[] = L"PaperKitSelectLiterature";
constexpr wchar_t kSelf[] = L"PaperKitSelectLiteratureOwner";
constexpr int kListId = 1000, kHost = 900080, kConfirm = 900083, kTypeColumn = 5, kRowHeight = 25;

}  // namespace

const std::map<int, SRecordType>& GetRecordTypeTable() {
    static const std::map<int, SRecordType> table = {
        {1, {L"图书", L"M", L"@50050"}},      {2, {L"论文集", L"C", L"@50046"}},  {3, {L"学位论文", L"D", L"@50047"}},
        {4, {L"会议论文", L"C", L"@50046"}},  {5, {L"期刊", L"J", L"@50049"}},    {6, {L"电子文献", L"EB", L"@50048"}},
        {7, {L"通用", L"Z", L"@50055"}},      {8, {L"标准", L"S", L"@50054"}},    {9, {L"报纸", L"N", L"@50051"}},
        {10, {L"研究报告", L"R", L"@50053"}}, {11, {L"专利", L"P", L"@50052"}},   {12, {L"年鉴", L"Z", L"@50055"}},
        {13, {L"引文库", L"RL", L"@50055"}},  {14, {L"专注", L"M", L"@50050"}},   {15, {L"图片", L"Z", L"@50055"}},
    };
    return table;
}

const SRecordType& FindRecordType(int type) {
    const auto& table = GetRecordTypeTable();
    auto it = table.find(type);
    return it != table.end() ? it->second : table.at(5);
}

const SRecordType& FindRecordType(const std::wstring& type) {
    wchar_t* end = nullptr;
    const long n = std::wcstol(type.c_str(), &end, 10);
    return FindRecordType(end && end != type.c_str() && n > 0 && n < 1000 ? static_cast<int>(n) : 0);
}

int TitleColumnWidth(int windowWidth) { return windowWidth > 750 ? windowWidth - 500 : 250; }

SelectLiteratureWnd::~SelectLiteratureWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

HWND SelectLiteratureWnd::Create(HWND parent, const RECT& rect, DWORD style) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &SelectLiteratureWnd::WndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    return CreateWindowExW(0, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           parent, nullptr, nullptr, this);
}

LRESULT CALLBACK SelectLiteratureWnd::WndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* self = static_cast<SelectLiteratureWnd*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->m_hWnd = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SelectLiteratureWnd*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, m, w, l);
    switch (m) {
        case WM_CREATE:
            self->OnCreate();
            return 0;
        case WM_SIZE:
            self->OnSize(LOWORD(l), HIWORD(l));
            return 0;
        case WM_DESTROY:
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            self->m_hWnd = self->m_list = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

// The skin window hosts the list: its notifications come back to the list's owner.
LRESULT CALLBACK SelectLiteratureWnd::SkinProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = static_cast<SelectLiteratureWnd*>(GetPropW(h, kSelf));
    if (!self) return DefWindowProcW(h, m, w, l);
    if (m == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(l);
        if (header && header->hwndFrom == self->m_list) {
            if (header->code == LVN_ITEMCHANGED) {
                self->m_chosen = reinterpret_cast<NMLISTVIEW*>(l)->iItem;
                return 0;
            }
            if (header->code == NM_CUSTOMDRAW) return self->OnCustomDraw(header);
        }
    }
    const WNDPROC next = self->m_skinProc;
    if (m == WM_NCDESTROY) {
        RemovePropW(h, kSelf);
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
    }
    return CallWindowProcW(next, h, m, w, l);
}

void SelectLiteratureWnd::OnCreate() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    m_factory = CUIFactoryHolder::Instance().GetUIFactory();
    if (m_factory) m_window = m_factory->CreateUIWindow(90025, nullptr, TRUE);
    if (!m_window) return;
    HWND skin = m_window->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, &client);
    m_window->SetEventHandler([this](Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
        return OnConfirm(event, ctrl);
    });
    if (!skin) return;
    SetPropW(skin, kSelf, this);
    m_skinProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(skin, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinProc)));
    m_list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | LVS_REPORT | LVS_SINGLESEL,
                             client.left, client.top, client.right - client.left, client.bottom - client.top, skin,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    static const struct {
        const wchar_t* text;
        int width;
        int format;
    } kColumns[] = {{L"", 20, LVCFMT_LEFT},      {L"标题", 250, LVCFMT_LEFT}, {L"作者", 140, LVCFMT_LEFT},
                    {L"出版年", 80, LVCFMT_LEFT}, {L"来源", 160, LVCFMT_LEFT}, {L"类型", 60, LVCFMT_CENTER},
                    {L"", 0, LVCFMT_LEFT}};
    int at = 0;
    for (const auto& c : kColumns) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = const_cast<LPWSTR>(c.text);
        column.cx = c.width;
        column.fmt = c.format;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at++), reinterpret_cast<LPARAM>(&column));
    }
    std::shared_ptr<Oru::ICtrlUnit> host;
    m_window->FindCtrl(host, kHost);
    if (auto* out = dynamic_cast<Oru::ICtrlOutWnd*>(host.get())) out->SetOutWnd(m_list);
}

void SelectLiteratureWnd::PlaceList(bool filling) {
    if (!m_window || !m_list) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int h = client.bottom - client.top;
    const int needed = (m_rows + 1) * kRowHeight;
    std::shared_ptr<Oru::ICtrlUnit> host;
    m_window->FindCtrl(host, kHost);
    if (!host) return;
    // After filling, up to four rows the list always fits its rows.
    const bool toBottom = needed > h - 52 && (!filling || m_rows >= 5);
    const std::wstring position =
        toBottom ? L"l=pl,t=bb+2,w=pw,b=pb-35" : vemo::text::FormatW(L"l=pl,t=bb+2,w=pw,b=bb+4+%d", needed);
    host->SetPos(position.c_str());
    if (filling) m_window->PostRelayout(1);
    // Laid out at once, so that the list can be moved onto the control's new place now.
    std::shared_ptr<Oru::ICtrlUnit> parent;
    host->GetParent(parent);
    if (auto* container = dynamic_cast<Oru::ICtrlContainer*>(parent.get())) container->LayoutChildren();
    RECT r{};
    host->GetRect(&r, 0);
    MoveWindow(m_list, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void SelectLiteratureWnd::OnSize(int width, int height) {
    if (m_list) SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 1, TitleColumnWidth(width));
    if (HWND skin = m_window ? m_window->GetHWND() : nullptr)
        SetWindowPos(skin, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceList(false);
}

int SelectLiteratureWnd::SetCandidates(const std::wstring& vunGuid, const std::wstring& literGuid,
                                       std::vector<std::shared_ptr<SLiteratureInfo>> candidates) {
    m_vunGuid = vunGuid;
    m_literGuid = literGuid;
    m_candidates = std::move(candidates);
    if (!m_list) return 1;
    SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const auto& c : m_candidates) {
        if (!c) continue;
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(L"");
        const int at = static_cast<int>(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::wstring* cells[] = {&c->sTitle, &c->sAuthors, &c->sPubTime, &c->sSource, &c->sStyle};
        for (int sub = 1; sub <= 5; ++sub) {
            LVITEMW text{};
            text.iSubItem = sub;
            text.pszText = const_cast<LPWSTR>(cells[sub - 1]->c_str());
            SendMessageW(m_list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&text));
        }
        ++row;
    }
    m_rows = row;
    if (m_rows > 0) {
        LVITEMW state{};
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(m_list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        SendMessageW(m_list, LVM_SETSELECTIONMARK, 0, 0);
    }
    PlaceList(true);
    return 1;
}

int SelectLiteratureWnd::OnConfirm(Oru::EVENTTYPE, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (!ctrl || ctrl->GetID() != kConfirm) return 1;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = CurrentUser();
    std::shared_ptr<SLiteratureInfo> local;
    if (sb.GetLiteratureInfo(local, m_vunGuid, user, m_literGuid, -1, -1) != 0 || !local) return 0;
    const int mark = m_list ? static_cast<int>(SendMessageW(m_list, LVM_GETSELECTIONMARK, 0, 0)) : -1;
    if (mark < 0 || mark >= static_cast<int>(m_candidates.size()) || !m_candidates[static_cast<size_t>(mark)]) return 0;
    auto chosen = std::make_shared<SLiteratureInfo>(*m_candidates[static_cast<size_t>(mark)]);
    // The local record keeps its own GUID and DOI.
    chosen->sLiterGuid = local->sLiterGuid;
    chosen->sDOI = local->sDOI;
    MergeLiteratureRecord(chosen, local);
    sb.UpdateLiteratureInfo(local, m_vunGuid, user, L"");
    return 1;
}

LRESULT SelectLiteratureWnd::OnCustomDraw(NMHDR* header) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    const DWORD stage = cd->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    const int row = static_cast<int>(cd->nmcd.dwItemSpec);
    if ((stage & 0x10004) && m_factory) {
        wchar_t type[64] = {};
        LVITEMW item{};
        item.iSubItem = kTypeColumn;
        item.pszText = type;
        item.cchTextMax = 64;
        SendMessageW(m_list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        RECT cell{};
        cell.top = kTypeColumn;
        cell.left = LVIR_BOUNDS;
        SendMessageW(m_list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        m_factory->DrawSkinItem(FindRecordType(std::wstring(type)).drawItem.c_str(), cd->nmcd.hdc, cell, -1, nullptr, 0, 0);
        if (row == m_chosen) {
            RECT bounds{};
            bounds.left = LVIR_BOUNDS;
            SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
            bounds.right = bounds.left + 30;
            m_factory->DrawSkinItem(L"@50083", cd->nmcd.hdc, bounds, -1, nullptr, 0, 0);
        }
    }
    if (stage == CDDS_ITEMPREPAINT) {
        if (cd->nmcd.uItemState & CDIS_SELECTED) {
            cd->clrTextBk = 0xC9F0FF;
            cd->nmcd.uItemState ^= 0x11;
        } else if (row % 2 == 0) {
            cd->clrTextBk = 0xEFEFEF;
        }
        return CDRF_NOTIFYSUBITEMDRAW;
    }
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        return cd->iSubItem == 0 || cd->iSubItem == kTypeColumn ? CDRF_DOERASE : CDRF_DODEFAULT;
    return CDRF_DODEFAULT;
}

}  // namespace paperkit
