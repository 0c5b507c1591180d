#include "Code/VemoLumio/Views/ViewVunPages.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace View {

namespace {

std::wstring User() { return ZySysUser::Instance().GetUser(); }

std::wstring VunName(const std::wstring& vunGuid) {
    std::shared_ptr<SVunInfo> vun;
    if (ISwitchboard::Instance().GetVun(vun, vunGuid, User(), -1, 0) != 0 || !vun) return L"";
    return vun->sVunName;
}

std::shared_ptr<Oru::ICtrlUnit> FindIn(const std::shared_ptr<Oru::IUIWindow>& window, int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (window && window->GetHWND()) window->FindCtrl(c, id);
    return c;
}

// The container behind a control, emptied; null when the control is missing or no container.
Oru::ICtrlContainer* EmptiedBox(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(ctrl.get());
    if (box) box->RemoveAllChildren();
    return box;
}

}  // namespace

std::wstring VunClosedText(const std::wstring& vunName) {
    return L"当前《" + vunName + L"》已经关闭，点击打开该学习单元    ";
}

// --- the units' root ---

CViewVunRoot::CViewVunRoot() {
    m_spUIFactory = CGlobalRes::Instance().GetUIFactory();
    if (m_spUIFactory) m_spUIWindow = m_spUIFactory->CreateUIWindow(kWindow, nullptr, TRUE);
}

HWND CViewVunRoot::Create(HWND parent) {
    if (!m_spUIWindow || m_hWnd) return nullptr;
    m_spUIWindow->SetEventHandler(
        [this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT, LPARAM) { return OnUIEvent(e, c); });
    m_hWnd = m_spUIWindow->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
    return nullptr;
}

std::shared_ptr<Oru::ICtrlUnit> CViewVunRoot::Ctrl(int id) { return FindIn(m_spUIWindow, id); }

std::wstring CViewVunRoot::ToolTip(int id) const {
    auto t = m_mapTip.find(id);
    return t == m_mapTip.end() ? std::wstring() : t->second;
}

int CViewVunRoot::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    (void)item, (void)flag;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    // The user's units, once per show: the unit entries and the records' tooltips both use them.
    RecordList<SVunInfo> list;
    const bool haveUnits = sb.GetAllVun(list, user, -1) == 0;
    std::map<std::wstring, std::wstring> names;
    if (haveUnits)
        for (const auto& vun : list)
            if (vun) names[vun->sVunGuid] = vun->sVunName;
    if (auto units = Ctrl(kUnitBox)) {
        m_mapVun.clear();
        Oru::ICtrlContainer* box = EmptiedBox(units);
        if (box && haveUnits) {
            sb.SortVun(list, 0x10010);
            int id = 1;
            for (const auto& vun : list) {
                if (id > kMaxUnits) break;
                if (!vun) continue;
                std::shared_ptr<Oru::ICtrlUnit> w;
                box->AddWidget(w, id, kUnitWidget);
                if (w) {
                    w->SetText(vun->sVunName.c_str());
                    m_mapVun[id] = vun;
                }
                ++id;
            }
        }
    }
    if (auto records = Ctrl(kLiterBox)) {
        m_mapLiter.clear();
        m_mapTip.clear();
        Oru::ICtrlContainer* box = EmptiedBox(records);
        RecordList<SLiteratureInfo> list;
        if (box && sb.GetLastReadInfo(list, user) == 0) {
            int id = kFirstLiterId;
            for (const auto& record : list) {
                if (!record) continue;
                std::shared_ptr<Oru::ICtrlUnit> w;
                box->AddWidget(w, id, kLiterWidget);
                if (w) {
                    w->SetText(record->sTitle.c_str());
                    const auto known = names.find(record->sVunGuid);
                    const std::wstring tip =
                        L"所属学习单元：" + (known != names.end() ? known->second : VunName(record->sVunGuid));
                    w->SetToolTip(tip.c_str());
                    m_mapTip[id] = tip;
                    m_mapLiter[id] = record;
                }
                ++id;
            }
        }
    }
    if (m_spUIWindow) m_spUIWindow->PostRelayout(1);
    return 1;
}

int CViewVunRoot::OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (event != Oru::UIEVENT_LBUTTONUP || !ctrl) return 0;
    const int id = ctrl->GetID();
    CGlobalRes& res = CGlobalRes::Instance();
    if (id == kNewUnitLink) {
        res.SendNewProject();
    } else if (id == kImportLink) {
        res.StartUnitImport(L"");
    } else if (auto l = m_mapLiter.find(id); id >= kFirstLiterId && l != m_mapLiter.end()) {
        auto item = std::make_shared<SItemData>();
        item->nType = eItemLiterature;
        item->sVunGuid = l->second->sVunGuid;
        item->sObjGuid = l->second->sLiterGuid;
        res.SendNotifyToFrame(item, 0, true);
    } else if (auto v = m_mapVun.find(id); id >= 1 && id <= kMaxUnits && v != m_mapVun.end()) {
        auto item = std::make_shared<SItemData>();
        item->nType = v->second->nIsClosed == 1 ? eItemVunClosed : eItemVunOpened;
        item->sVunGuid = v->second->sVunGuid;
        item->nTag = 0;
        res.SendNotifyToFrame(item, 0, true);
    }
    return 0;
}

// --- a closed unit ---

HWND CViewVunClosed::Create(HWND parent) {
    static const wchar_t kClassName[] = L"VemoLumioViewVunClosed";
    static const bool registered =
        RegisterObjectClass<CViewVunClosed>(kClassName, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (!registered) return nullptr;
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr, nullptr, this);
    return m_hWnd;
}

LRESULT CViewVunClosed::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            if (auto factory = CGlobalRes::Instance().GetUIFactory())
                m_spUIWindow = factory->CreateUIWindow(kWindow, nullptr, TRUE);
            if (m_spUIWindow) {
                m_spUIWindow->SetEventHandler(
                    [this](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT, LPARAM) {
                        return OnUIEvent(e, c);
                    });
                RECT r{0, 0, 800, 700};
                m_hUIWnd = m_spUIWindow->Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, &r);
            }
            return 0;
        case WM_SIZE:
            if (m_hWnd && m_hUIWnd) ShowWindow(m_hWnd, SW_SHOWNA);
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

std::shared_ptr<Oru::ICtrlUnit> CViewVunClosed::Ctrl(int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_spUIWindow && m_hUIWnd) m_spUIWindow->FindCtrl(c, id);
    return c;
}

std::wstring CViewVunClosed::Text() {
    auto c = Ctrl(kText);
    return c ? c->GetText() : L"";
}

int CViewVunClosed::ShowItem(std::shared_ptr<SItemData> item, int flag) {
    (void)flag;
    if (!item) return 1;
    m_sVunGuid = item->sVunGuid;
    const std::wstring name = VunName(m_sVunGuid);
    if (auto box = Ctrl(kTextBox)) {
        std::shared_ptr<Oru::ICtrlUnit> text;
        if (auto* c = dynamic_cast<Oru::ICtrlContainer*>(box.get())) c->FindChild(text, kText, TRUE);
        if (text) text->SetText(VunClosedText(name).c_str());
    }
    if (m_spUIWindow) m_spUIWindow->PostRelayout(1);
    return 1;
}

int CViewVunClosed::OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (event == Oru::UIEVENT_LBUTTONUP && ctrl && ctrl->GetID() == kText) CGlobalRes::Instance().SendTextToFrame(L"", 1);
    return 0;
}

}  // namespace View
