#include "Code/PaperKit/ReplyView.h"

#include <mutex>

#include "Code/PaperKit/UIFactoryHolder.h"
#include "Common/Paths/UserImages.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Format.h"

namespace paperkit {
namespace {

const wchar_t kClassName[] = L"CReplyView";

std::map<std::wstring, std::shared_ptr<SUserInfo>>& UserCache() {
    static std::map<std::wstring, std::shared_ptr<SUserInfo>> cache;
    return cache;
}

std::map<std::wstring, std::shared_ptr<SDepartmentInfo>>& DepartmentCache() {
    static std::map<std::wstring, std::shared_ptr<SDepartmentInfo>> cache;
    return cache;
}

std::shared_ptr<Oru::ICtrlUnit> Child(const std::shared_ptr<Oru::ICtrlUnit>& parent, int id, BOOL directOnly = FALSE) {
    std::shared_ptr<Oru::ICtrlUnit> out;
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(parent.get())) box->FindChild(out, id, directOnly);
    return out;
}

void SetText(const std::shared_ptr<Oru::ICtrlUnit>& c, const std::wstring& text) {
    if (c) c->SetText(text.c_str());
}

bool FileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring PraiseRateText(const std::wstring& rate) {
    if (rate == L"0.0") return L"暂无";
    const size_t dot = rate.find(L'.');
    const std::wstring whole = dot == std::wstring::npos ? rate : rate.substr(0, dot);
    if (whole == L"1") return L"100%";
    if (dot == std::wstring::npos) return rate + L"%";
    const std::wstring fraction = rate.substr(dot + 1);
    std::wstring text = fraction.substr(0, 2);
    if (fraction.size() > 2) text += L"." + fraction.substr(2, 2);
    return text + L"%";
}

SReplyWeb NetCourierReplyWeb() {
    SReplyWeb web;
    web.getCommentList = [](const std::wstring& relationId, int page, int count) {
        return INetCourier::Instance().GetCommentListAsyn({relationId}, page, count);
    };
    web.getPraiseRate = [](const std::wstring& relationId, std::wstring& rate) {
        return INetCourier::Instance().GetCommentPraiseRate(relationId, rate);
    };
    web.getKnowledgeTags = [](const std::wstring& id, int count, std::vector<std::shared_ptr<SKnowledgeTag>>& tags) {
        return INetCourier::Instance().GetKnowledgeTags(id, count, tags);
    };
    web.getOrgUserInfo = [](std::shared_ptr<SUserInfo>& user, const std::wstring& name) {
        return INetCourier::Instance().GetOrgUserInfo(user, name, -1);
    };
    web.getUserDepartments = [](std::vector<std::shared_ptr<SDepartmentInfo>>& departments, const std::wstring& name) {
        return INetCourier::Instance().GetDepartmentInfo(departments, name, 0, 1);
    };
    web.downloadUserImages = [](const std::wstring& name) { return INetCourier::Instance().GetUserImageInfoAsyn(name); };
    return web;
}

CReplyView::CReplyView() : m_web(NetCourierReplyWeb()) {
    if (auto factory = CUIFactoryHolder::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kSkinWindow, nullptr, TRUE);
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
}

CReplyView::~CReplyView() {
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CReplyView::Create(HWND) { return m_hWnd; }

void CReplyView::Request(const wchar_t* name, const std::wstring& args) {
    if (m_observer) m_observer(name, args);
}

void CReplyView::SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) {
    if (vunGuid == m_vunGuid && literGuid == m_literGuid) return;
    m_comments.clear();
    m_tags.clear();
    m_literGuid = literGuid;
    m_vunGuid = vunGuid;
    m_total = 0;
    m_praiseRate.clear();
    std::shared_ptr<SLiteratureInfo> record;
    if (ISwitchboard::Instance().GetLiteratureInfo(record, vunGuid, ZySysUser::Instance().GetUser(), literGuid, -1, -1) != 0 ||
        !record)
        return;
    m_record = record;
    const std::wstring kid = record->sKnowledgeID;
    if (kid.empty()) {
        m_wait.PauseAnimation(TRUE);
        if (m_wait.GetHWND()) ShowWindow(m_wait.GetHWND(), SW_HIDE);
        if (m_skinHwnd) ShowWindow(m_skinHwnd, SW_SHOW);
        if (auto rows = Control(kRows))
            if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(rows.get())) box->RemoveAllChildren();
        for (int id : {9001363, 9001367, 9001362, 9001364, 9001368, 9001369}) ShowControl(id, FALSE);
        Relayout();
        return;
    }
    m_wait.PauseAnimation(FALSE);
    if (m_wait.GetHWND()) ShowWindow(m_wait.GetHWND(), SW_SHOWNORMAL);
    if (m_skinHwnd) ShowWindow(m_skinHwnd, SW_HIDE);
    Request(L"GetCommentList", kid + L"\t1\t50");
    if (m_web.getCommentList) m_web.getCommentList(kid, 1, 50);
}

int CReplyView::Move(const RECT* rect) {
    if (!rect || !m_hWnd) return 0;
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (m_skinHwnd) MoveWindow(m_skinHwnd, 0, 0, client.right, client.bottom, TRUE);
    return m_wait.Layout(client);
}

LRESULT CALLBACK CReplyView::WndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<CReplyView*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->m_hWnd = h;
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CReplyView*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) {
        if (msg == WM_CREATE || msg == WM_DESTROY) return 0;
        if (msg == kShowCommentsMessage) {
            self->ShowComments();
            return 0;
        }
        if (msg == WM_NCDESTROY) self->m_hWnd = nullptr;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

HWND CReplyView::CreateWindows(HWND parent) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CReplyView::WndProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    });
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    CreateWindowExW(0, kClassName, L"", style, 0, 0, 0, 0, parent, nullptr, nullptr, this);
    if (!m_hWnd) return nullptr;
    if (m_window) m_skinHwnd = m_window->Create(m_hWnd, style, 0, nullptr);
    const RECT none{0, 0, 0, 0};
    m_wait.Create(m_hWnd, none, style);
    m_wait.PauseAnimation(TRUE);
    if (m_wait.GetHWND()) ShowWindow(m_wait.GetHWND(), SW_HIDE);
    return m_hWnd;
}

void CReplyView::OnCommentResult(int total, const std::set<std::wstring>& relationIds,
                                 const std::vector<std::shared_ptr<SCommentInfo>>& comments) {
    if (!m_record || !relationIds.count(m_record->sKnowledgeID)) return;
    m_total = total;
    m_comments.insert(m_comments.begin(), comments.begin(), comments.end());
    if (m_hWnd) PostMessageW(m_hWnd, kShowCommentsMessage, 0, 0);
}

std::shared_ptr<Oru::ICtrlUnit> CReplyView::Control(int id) const {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_window) m_window->FindCtrl(c, id);
    return c;
}

std::shared_ptr<Oru::ICtrlUnit> CReplyView::Row(int index) const {
    std::shared_ptr<Oru::ICtrlUnit> row;
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(Control(kRows).get())) box->GetChildAt(row, index);
    return row;
}

void CReplyView::ShowControl(int id, BOOL show) {
    if (auto c = Control(id)) c->Show(show, TRUE, TRUE);
}

void CReplyView::Relayout() {
    if (m_window) m_window->PostRelayout(1);
}

void CReplyView::ShowComments() {
    if (!m_record) return;
    const std::wstring kid = m_record->sKnowledgeID;
    Request(L"GetCommentPraiseRate", kid);
    if (m_web.getPraiseRate) m_web.getPraiseRate(kid, m_praiseRate);
    Request(L"GetKnowledgeTags", kid + L"\t5");
    if (m_web.getKnowledgeTags) m_web.getKnowledgeTags(kid, 5, m_tags);
    for (int id : kWithComments) ShowControl(id, TRUE);
    if (!m_praiseRate.empty()) SetText(Control(kPraise), PraiseRateText(m_praiseRate));
    if (m_total >= 1) {
        ShowControl(kCount, TRUE);
        SetText(Control(kCount), vemo::text::FormatW(L"（共有%d条评论）", m_total));
    } else {
        ShowControl(kCount, FALSE);
    }
    if (auto* tags = dynamic_cast<Oru::ICtrlContainer*>(Control(kTags).get())) {
        tags->RemoveAllChildren();
        for (const auto& tag : m_tags) {
            if (!tag) continue;
            std::shared_ptr<Oru::ICtrlUnit> widget;
            tags->AddWidget(widget, 0, kKnowledgeTagTemplate);
            SetText(widget, vemo::text::FormatW(L"%s(%d)", tag->sTagName.c_str(), tag->nTotalCount));
        }
    }
    BuildCommentList(m_comments);
    Relayout();
    m_wait.PauseAnimation(TRUE);
    if (m_wait.GetHWND()) ShowWindow(m_wait.GetHWND(), SW_HIDE);
    if (m_skinHwnd) ShowWindow(m_skinHwnd, SW_SHOW);
}

void CReplyView::BuildCommentList(std::vector<std::shared_ptr<SCommentInfo>> comments) {
    auto* rows = dynamic_cast<Oru::ICtrlContainer*>(Control(kRows).get());
    if (rows) rows->RemoveAllChildren();
    Relayout();
    m_waitingImages.clear();
    if (!rows) return;
    int i = 1;
    for (const auto& comment : comments) {
        std::shared_ptr<Oru::ICtrlUnit> row;
        rows->AddWidget(row, 2 * i - 1, kRowTemplate);
        ++i;
        if (row && comment) FillRow(row, *comment);
    }
    for (const auto& [user, controls] : m_waitingImages) {
        (void)controls;
        Request(L"DownloadUserImages", user);
        if (m_web.downloadUserImages) m_web.downloadUserImages(user);
    }
}

void CReplyView::FillRow(const std::shared_ptr<Oru::ICtrlUnit>& row, const SCommentInfo& comment) {
    const auto name = Child(row, kName), department = Child(row, kDepartment);
    auto& users = UserCache();
    auto known = users.find(comment.sUserName);
    if (known == users.end()) {
        auto user = std::make_shared<SUserInfo>();
        Request(L"GetOrgUserInfo", comment.sUserName + L"\t-1");
        if (m_web.getOrgUserInfo && m_web.getOrgUserInfo(user, comment.sUserName) == 0 && user)
            known = users.emplace(comment.sUserName, user).first;
    }
    std::wstring shownName = comment.sUserName, shownDepartment;
    if (known != users.end() && known->second) {
        const SUserInfo& user = *known->second;
        if (!user.sRealName.empty()) shownName = user.sRealName;
        if (!user.sDeptID.empty()) {
            auto& departments = DepartmentCache();
            if (!departments.count(comment.sUserName)) {
                std::vector<std::shared_ptr<SDepartmentInfo>> found;
                Request(L"GetUserDepartments", comment.sUserName + L"\t0\t1");
                if (m_web.getUserDepartments && m_web.getUserDepartments(found, comment.sUserName) == 0)
                    for (const auto& d : found)
                        if (d && d->sDeptId == user.sDeptID) {
                            departments.emplace(comment.sUserName, d);
                            break;
                        }
            }
            auto d = departments.find(comment.sUserName);
            if (d != departments.end() && d->second) shownDepartment = d->second->sDeptName;
        }
        SetStars(row, comment.nScore);
    }
    SetText(name, shownName);
    SetText(department, shownDepartment);
    const SUserImagePaths images = UserImagePaths(comment.sUserName);
    if (auto head = Child(row, kHeadImage)) {
        if (FileExists(images.medium)) head->SetImageFile(images.medium.c_str());
        else m_waitingImages[comment.sUserName].push_back(head);
    }
    SetText(Child(row, kDate), comment.sPostTime.substr(0, 10));
    SetText(Child(row, kTitle), comment.sTitle);
    SetText(Child(row, kContent), comment.sContent);
    const BOOL own = comment.sUserName == ZySysUser::Instance().GetUser();
    for (int id : {kOwnEdit, kOwnDelete})
        if (auto c = Child(row, id)) c->Show(own, TRUE, TRUE);
    SetText(Child(row, kReplies), vemo::text::FormatW(L"(%d)", comment.nReplayCount));
    AddCommentTags(row, comment.sTag);
}

void CReplyView::SetStars(const std::shared_ptr<Oru::ICtrlUnit>& row, int score) {
    for (int k = 1; k <= 5; ++k) {
        const auto star = Child(row, kFirstStar + k - 1);
        const auto lit = Child(star, kFirstLitMark + 2 * (k - 1)), dim = Child(star, kFirstLitMark + 2 * (k - 1) + 1);
        if (score >= 1 && score <= 5) {
            if (k > score) break;
            if (lit) lit->Show(TRUE, TRUE, TRUE);
            if (dim) dim->Show(FALSE, TRUE, TRUE);
        } else {
            if (lit) lit->Show(FALSE, TRUE, TRUE);
            if (dim) dim->Show(TRUE, TRUE, TRUE);
        }
    }
}

void CReplyView::AddCommentTags(const std::shared_ptr<Oru::ICtrlUnit>& row, const std::wstring& tags) {
    auto* box = dynamic_cast<Oru::ICtrlContainer*>(Child(row, kCommentTags, TRUE).get());
    if (!box || tags.empty()) return;
    int id = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = tags.find(L';', start);
        const std::wstring part = tags.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!part.empty()) {
            std::shared_ptr<Oru::ICtrlUnit> widget;
            box->AddWidget(widget, id++, kCommentTagTemplate);
            SetText(widget, part);
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
}

void CReplyView::OnUserImages(const std::wstring& user, const std::wstring&, const std::wstring& medium,
                              const std::wstring&) {
    auto waiting = m_waitingImages.find(user);
    if (waiting == m_waitingImages.end() || !FileExists(medium)) return;
    for (const auto& c : waiting->second)
        if (c) c->SetImageFile(medium.c_str());
    Relayout();
}

void CReplyView::ClearCachesForTests() {
    UserCache().clear();
    DepartmentCache().clear();
}

}  // namespace paperkit
