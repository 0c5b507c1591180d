#include "Code/VemoLumio/Login/Loginstate.h"

#include <cwchar>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Format.h"

using Oru::ICtrlUnit;

SUsedShare ComputeUsedShare(uint32_t total, uint32_t used) {
    SUsedShare s;
    s.totalText = FormatSizeKB(total);
    s.usedText = FormatSizeKB(used);
    if (used >= total) {
        used = total;
        s.usedText = s.totalText;
    }
    // A total of 0 (the web service knows no storage): an empty bar rather than a division.
    s.percent = total == 0 ? 0 : static_cast<int>(static_cast<uint64_t>(used) * 100u / total);
    s.barValue = (s.percent >= 7 && s.percent <= 13) ? 13 : s.percent;
    return s;
}

namespace {

constexpr const wchar_t* kLocalUse = L"locallumio";
constexpr const wchar_t* kSwitchFailed = L"切换用户失败";

CLoginstate* g_current = nullptr;

void Log(const wchar_t* text) {
    ::CxLog::WriteTextNoThrow(L"Loginstate", L"CLoginstate::GetUsedSize", 0, CXLOG_LEVEL_MESSAGE, text);
}

class ProgramSizes final : public CLoginstate::ISizeSource {
public:
    int GetUserLoginTime(const std::wstring& user, std::wstring& time) override {
        return ISwitchboard::Instance().GetUserLoginTime(user, time);
    }
    int GetAdjunctFileSize(int& size, const std::wstring& user) override {
        return ISwitchboard::Instance().GetAdjunctFileSize(size, user);
    }
    int GetTotalSize(int32_t& total, const std::wstring& user, const std::wstring& loginTime) override {
        auto result = std::make_shared<SWebApiResult>();
        return INetCourier::Instance().GetTotalSize(total, user, 0, loginTime, result);
    }
};

}  // namespace

CLoginstate::ISizeSource& CLoginstate::ProgramSizeSource() {
    static ProgramSizes sizes;
    return sizes;
}

CLoginstate::CLoginstate(ISizeSource& sizes) : m_sizes(sizes) {
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, nullptr, 1);
    IZyMoudle::Instance().AttachNotice(this);
}

CLoginstate* CLoginstate::Current() { return g_current; }

void CLoginstate::ShowSwitchFailed() {
    if (auto name = Ctrl(kNameLink)) name->SetToolTip(kSwitchFailed);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

CLoginstate::~CLoginstate() {
    if (g_current == this) g_current = nullptr;
    IZyMoudle::Instance().DetachNotice(this);
    if (m_window && m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_window.reset();
}

std::shared_ptr<ICtrlUnit> CLoginstate::Ctrl(int id) {
    std::shared_ptr<ICtrlUnit> c;
    if (m_window) m_window->FindCtrl(c, id);
    return c;
}

void CLoginstate::Relayout() {
    if (m_window) m_window->PostRelayout(1);
}

void CLoginstate::ShowUsedControls(bool show) {
    for (int id : {kUserMenu, kBar, kStorageMark, kPercent})
        if (auto c = Ctrl(id)) c->Show(show ? TRUE : FALSE, TRUE, TRUE);
}

void CLoginstate::CheckDetail(int value) {
    auto below = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(Ctrl(kDetailBelow));
    auto right = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(Ctrl(kDetailRight));
    if (below) below->SetCheck(value == 0 ? 1 : 0);
    if (right) right->SetCheck(value == 0 ? 0 : 1);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

HWND CLoginstate::Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle) {
    if (m_window && !m_hWnd) {
        m_hWnd = m_window->Create(parent, style, exStyle, &rect);
        if (m_hWnd) g_current = this;
        m_window->SetNotifyWnd(parent);
        m_window->SetEventHandler([this](Oru::EVENTTYPE e, const std::shared_ptr<ICtrlUnit>& c, UINT w, LPARAM l) {
            return OnEvent(e, c, w, l);
        });
    }
    if (auto name = Ctrl(kNameLink)) {
        const std::wstring saved = vemo::lumio::ReadSavedLoginName();
        if (!saved.empty() && saved != kLocalUse) {
            name->ClearDraws();
            name->AddDraw(51107);
            name->SetText(saved.c_str());
            RefreshUsedSize();
        } else if (saved == kLocalUse) {
            name->SetPos(L"t=pt,h=20,l=br+90,w=60");
            Relayout();
            name->ClearDraws();
            for (int d : {51104, 51105, 51106}) name->AddDraw(d);
            ShowUsedControls(false);
            name->SetText(L"点击登录");
        } else {
            name->SetText(L"");
        }
    }
    m_nDetailShow = static_cast<int>(std::wcstol(RegReadAppString(L"MainSetting", L"UIDetailShowSet", L"0").c_str(), nullptr, 10));
    CheckDetail(m_nDetailShow);
    return m_hWnd;
}

void CLoginstate::ShowState(const std::wstring& user, int online) {
    auto name = Ctrl(kNameLink);
    if (!name) return;
    std::wstring text;
    if (user.empty()) {
        text.clear();
    } else if (user != kLocalUse) {
        name->SetToolTip(L"");
        name->SetPos(L"t=pt,h=20,l=br+2,w=110");
        Relayout();
        text = online ? user : vemo::text::FormatW(L"离线 %s", user.c_str());
        name->ClearDraws();
        name->AddDraw(51107);
    } else {
        name->SetToolTip(L"");
        name->SetPos(L"t=pt,h=20,l=pl+90,w=60");
        name->ClearDraws();
        for (int d : {51104, 51105, 51106}) name->AddDraw(d);
        Relayout();
        ShowUsedControls(false);
        text = L"点击登录";
    }
    name->SetText(text.c_str());
    Relayout();
}

void CLoginstate::SetUser(const std::wstring& user) {
    auto name = Ctrl(kNameLink);
    if (!name) return;
    if (user.empty() || user == kLocalUse) {
        ShowState(user, 1);
        return;
    }
    name->SetToolTip(L"");
    name->SetPos(L"t=pt,h=20,l=br+2,w=110");
    Relayout();
    name->ClearDraws();
    name->AddDraw(51107);
    ShowUsedControls(true);
    RefreshUsedSize();
    name->SetText(user.c_str());
    Relayout();
}

bool CLoginstate::IsShowingCurrentUser() {
    auto name = Ctrl(kNameLink);
    if (!name) return false;
    const wchar_t* text = name->GetText();
    return ZySysUser::Instance().GetUser() == std::wstring(text ? text : L"");
}

bool CLoginstate::MoveStrip(int left, int top, int right, int bottom, BOOL repaint) {
    if (!m_hWnd || !IsWindow(m_hWnd)) return false;
    return MoveWindow(m_hWnd, left, top, right - left, bottom - top, repaint) != FALSE;
}

void CLoginstate::RefreshUsedSize() {
    auto bar = Ctrl(kBar);
    if (!bar) return;
    int used = 0, total = 0;
    if (GetUsedSize(used, total) == 0)
        ShowUsedSize(static_cast<uint32_t>(total), static_cast<uint32_t>(used), bar, Ctrl(kPercent));
}

int CLoginstate::GetUsedSize(int& used, int& total) {
    used = 0;
    total = 0;
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::wstring loginTime;
    if (int rc = m_sizes.GetUserLoginTime(user, loginTime)) {
        Log(L"ISwitchboard::Instance().GetUserLoginTime()\r\n");
        return rc;
    }
    if (int rc = m_sizes.GetAdjunctFileSize(used, user)) {
        Log(L"ISwitchboard::Instance().GetAdjunctFileSize()\r\n");
        return rc;
    }
    int32_t t = 0;
    if (int rc = m_sizes.GetTotalSize(t, user, loginTime)) {
        Log(L"INetCourier::Instance().GetTotalSize()\r\n");
        return rc;
    }
    total = t;
    return 0;
}

void CLoginstate::ShowUsedSize(uint32_t total, uint32_t used, const std::shared_ptr<ICtrlUnit>& bar,
                               const std::shared_ptr<ICtrlUnit>& percent) {
    if (!bar || !percent) return;
    const SUsedShare share = ComputeUsedShare(total, used);
    percent->SetText(vemo::text::FormatW(L"%d%%", share.percent).c_str());
    if (auto progress = std::dynamic_pointer_cast<Oru::ICtrlProcessBar>(bar)) progress->SetPercent(share.barValue);
    const std::wstring tip = vemo::text::FormatW(L"您当前使用了 %s / %s", share.usedText.c_str(), share.totalText.c_str());
    bar->SetToolTip(tip.c_str());
    percent->SetToolTip(tip.c_str());
    Relayout();
}

void CLoginstate::ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) {
    if (type == ENotify_SysOptionChanged) {
        auto option = std::dynamic_pointer_cast<SNotifyIntData>(data);
        if (!option || option->nData != 11) return;
        const int value =
            static_cast<int>(std::wcstol(RegReadAppString(L"MainSetting", L"UIDetailShowSet", L"0").c_str(), nullptr, 10));
        if (value == m_nDetailShow) return;
        m_nDetailShow = value;
        CheckDetail(value);
        return;
    }
    if (type == ENotify_TotalSize) {
        auto sizes = std::dynamic_pointer_cast<SNotifyTotalSizeData>(data);
        const std::wstring user = ZySysUser::Instance().GetUser();
        if (!sizes || user.empty() || user == kLocalUse) return;
        if (auto bar = Ctrl(kBar))
            ShowUsedSize(static_cast<uint32_t>(sizes->nTotalSize), static_cast<uint32_t>(sizes->nUsedSize), bar,
                         Ctrl(kPercent));
    }
}

int CLoginstate::OnEvent(Oru::EVENTTYPE event, const std::shared_ptr<ICtrlUnit>& ctrl, UINT, LPARAM) {
    if (!ctrl) return 0;
    const int id = ctrl->GetID();
    if (event == Oru::UIEVENT_LBUTTONUP) {
        if (id == kUserMenu) CGlobalRes::Instance().SendUserInformation();
        else if (id == kNameLink) CGlobalRes::Instance().SendAccountCheck();
        else if (id == kStorageMark || id == kPercent) CGlobalRes::Instance().SendUserProgress();
        return 0;
    }
    if (event == Oru::UIEVENT_COMMAND && (id == kDetailBelow || id == kDetailRight)) {
        const int value = id == kDetailBelow ? 0 : 1;
        if (m_nDetailShow == value) return 0;
        RegWriteAppString(L"MainSetting", L"UIDetailShowSet", value == 0 ? L"0" : L"1");
        m_nDetailShow = value;
        CheckDetail(value);
        auto option = std::make_shared<SNotifyIntData>();
        option->nData = 11;
        IZyMoudle::Instance().Notify(ENotify_SysOptionChanged, option);
    }
    return 0;
}
