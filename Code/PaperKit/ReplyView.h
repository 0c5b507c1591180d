#pragma once
// CReplyView: the comment view of a record (skin window 900136): what users wrote about the
// record's knowledge item (its sKnowledgeID).
//
// Contract:
// - The pane is made with its skin window object only; Create makes no window and returns the
//   pane's own handle, which nothing creates (null). Move has no effect without windows.
// - SetLiterature with the keys held does nothing. New keys: the comments, tags, total and
//   praise rate are emptied and the keys kept; the record is read (a failed read ends there);
//   a record with a knowledge id asks the web-access process once for its first 50 comments
//   (GetCommentListAsyn of that id, page 1, count 50); one without asks nothing.
// - The content code below is the pane's own, reached only by calling it: CreateWindows makes
//   the windows as the pushed-literature pane does, OnCommentResult takes a comment result
//   (another record's is ignored) and posts WM_USER+1030 to the pane's window, ShowComments
//   fills the skin (praise rate, count, the knowledge item's tags, one row per comment) and
//   OnUserImages takes a head-image announcement for the rows still waiting for a picture.
// - Comment texts and names are web data: they go into plain skin texts, drawn as text.
// - The web requests go through Web(), the web-access process by default; every request is
//   reported to the request observer first (test hosts print them).
// - User-interface thread only; the user and department caches belong to the library and
//   take no lock.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/PaperKit/WaitWnd.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/PaperKit/PaperKit.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"

namespace paperkit {

constexpr UINT kShowCommentsMessage = WM_USER + 1030;

// The praise rate as the pane shows it: "0.0" "暂无", a whole part of "1" "100%", else the
// first two and the next two digits after the point as a percentage ("0.9512" "95.12%"). A
// shorter fraction shows the digits it has; a text without a point other than "1" is shown
// as it stands followed by "%".
std::wstring PraiseRateText(const std::wstring& rate);

// The web requests of the comment pane.
struct SReplyWeb {
    std::function<int(const std::wstring& relationId, int page, int count)> getCommentList;
    std::function<int(const std::wstring& relationId, std::wstring& rate)> getPraiseRate;
    std::function<int(const std::wstring& knowledgeId, int count, std::vector<std::shared_ptr<SKnowledgeTag>>& tags)>
        getKnowledgeTags;
    std::function<int(std::shared_ptr<SUserInfo>& user, const std::wstring& userName)> getOrgUserInfo;
    std::function<int(std::vector<std::shared_ptr<SDepartmentInfo>>& departments, const std::wstring& userName)>
        getUserDepartments;
    std::function<int(const std::wstring& userName)> downloadUserImages;
};
// The web-access process's requests.
SReplyWeb NetCourierReplyWeb();

class CReplyView : public IReplyView, public IZyDataNotice {
public:
    // Skin ids.
    enum : int {
        kSkinWindow = 900136, kRows = 9001361, kPraise = 9001367, kCount = 9001368, kTags = 9001369,
        kRowTemplate = 80035, kKnowledgeTagTemplate = 80039, kCommentTagTemplate = 80040,
        kHeadImage = 800350, kName = 800351, kDepartment = 800352, kCommentTags = 800353, kDate = 800354,
        kTitle = 800355, kContent = 800356, kReplies = 800359, kFirstStar = 8003511, kFirstLitMark = 80035110,
        kOwnEdit = 8003602, kOwnDelete = 8003603,
    };
    static constexpr int kWithComments[6] = {9001363, 9001367, 9001362, 9001364, 9001368, 9001369};

    CReplyView();
    ~CReplyView() override;
    CReplyView(const CReplyView&) = delete;
    CReplyView& operator=(const CReplyView&) = delete;

    HWND Create(HWND parent) override;
    void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) override;
    int Move(const RECT* rect) override;

    // The content code.
    HWND CreateWindows(HWND parent);
    void OnCommentResult(int total, const std::set<std::wstring>& relationIds,
                         const std::vector<std::shared_ptr<SCommentInfo>>& comments);
    void ShowComments();
    void OnUserImages(const std::wstring& user, const std::wstring& large, const std::wstring& medium,
                      const std::wstring& small);

    SReplyWeb& Web() { return m_web; }
    // Called with the request's name and arguments before each web request.
    void SetRequestObserver(std::function<void(const std::wstring&, const std::wstring&)> observer) {
        m_observer = std::move(observer);
    }
    const std::shared_ptr<Oru::IUIWindow>& SkinWindow() const { return m_window; }
    HWND Window() const { return m_hWnd; }
    int Total() const { return m_total; }
    const std::vector<std::shared_ptr<SCommentInfo>>& Comments() const { return m_comments; }
    const std::map<std::wstring, std::vector<std::shared_ptr<Oru::ICtrlUnit>>>& WaitingImages() const {
        return m_waitingImages;
    }
    // A control of the skin window (empty when missing).
    std::shared_ptr<Oru::ICtrlUnit> Control(int id) const;
    // The i-th row (from 0) of the row container.
    std::shared_ptr<Oru::ICtrlUnit> Row(int index) const;

    // The library's caches (for tests: emptied between cases).
    static void ClearCachesForTests();

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    void Request(const wchar_t* name, const std::wstring& args);
    void BuildCommentList(std::vector<std::shared_ptr<SCommentInfo>> comments);
    void FillRow(const std::shared_ptr<Oru::ICtrlUnit>& row, const SCommentInfo& comment);
    void SetStars(const std::shared_ptr<Oru::ICtrlUnit>& row, int score);
    void AddCommentTags(const std::shared_ptr<Oru::ICtrlUnit>& row, const std::wstring& tags);
    void ShowControl(int id, BOOL show);
    void Relayout();

    std::shared_ptr<Oru::IUIWindow> m_window;
    HWND m_hWnd = nullptr;
    HWND m_skinHwnd = nullptr;
    std::shared_ptr<SLiteratureInfo> m_record;
    std::wstring m_literGuid, m_vunGuid;
    int32_t m_total = 0;
    std::map<std::wstring, std::vector<std::shared_ptr<Oru::ICtrlUnit>>> m_waitingImages;
    WaitWnd m_wait;
    std::vector<std::shared_ptr<SCommentInfo>> m_comments;
    std::wstring m_praiseRate;
    std::vector<std::shared_ptr<SKnowledgeTag>> m_tags;
    SReplyWeb m_web;
    std::function<void(const std::wstring&, const std::wstring&)> m_observer;
    bool m_attached = false;
};

}  // namespace paperkit
