#pragma once
// The feedback form: FeedbackDlg, the modal skin dialog (window 90026), and FeedBackWnd, the
// view of the form's page (the program's HTML resource 208 with its pictures "bg.png" and
// "send.png") over the dialog's placeholder 900080, widened by 20 pixels and lengthened by 10.
//
// Contract:
// - The page's fields are editable elements: TBName, TBEmail, TBUnitName, TBHandPHone, TBTitle
//   (their text is the value) and TBContent (its markup is the content). The page's checks
//   emailCheck(obj, labelName) and mobileCheck(str) are the page's functions, run natively
//   over the patterns written in the page's script (ECMAScript grammar; the e-mail pattern is
//   anchored at the start only): on leaving TBEmail or TBHandPHone and when sending. Their
//   verdicts fill EmailFalse and PhoneFalse.
// - A click on the element of class "send" sends: the first missing or wrong field gives its
//   message ("邮箱不能为空。", "请输入正确的邮箱地址。", "请输入正确的联系方式。",
//   "留言主题不能为空。", "留言内容不能为空。") in a box captioned "提示", its field gets the
//   focus and the form stays. Otherwise SFeedBackInfo goes to the web-access process (command
//   12) from a worker while the form keeps serving its window; the answer 0 shows
//   "感谢您对我们提出的宝贵建议，谢谢！" and closes the form, another answer its message (or the
//   default failure text) and keeps it, as does no answer within the reply time-out. Boxes of
//   the answer are captioned "用户建议". Texts go as typed: not trimmed, not re-encoded.
// - A right click shows no menu. Ctrl+C, Ctrl+X and Ctrl+V act on the focused field only (its
//   whole text; the page has no selection), Ctrl+A is taken and does nothing else.
// User-interface thread only, but the send's worker.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Header/PaneWorks/UIFactory.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Html/PageView.h"
#include "Platform/Windows.h"

class FeedbackDlg;

class FeedBackWnd : public vemo::platform::html::PageEventHandler {
public:
    static constexpr int kPageId = 208;
    static const wchar_t* const kFieldIds[6];

    FeedBackWnd() = default;
    ~FeedBackWnd();
    FeedBackWnd(const FeedBackWnd&) = delete;
    FeedBackWnd& operator=(const FeedBackWnd&) = delete;

    // The page's view over `rect` of `parent`; false when the page cannot be shown.
    bool Create(HWND parent, const RECT& rect);
    void SetOwner(FeedbackDlg* owner) { m_owner = owner; }
    HWND Window() const { return m_hWnd; }
    vemo::platform::html::PageView* View() const;
    // "res://<program file>/208"; empty when the program's path cannot be read.
    static std::wstring PageAddress();

    // A field's value (its text; TBContent's markup) and, for hosts, a value put in.
    std::wstring Value(const std::wstring& id) const;
    void SetValue(const std::wstring& id, const std::wstring& text);

    bool CheckEmail(const std::wstring& text);
    bool CheckPhone(const std::wstring& text);
    // True when the feedback was sent and accepted.
    bool SubmitForm();
    // What a click on the send element does (for hosts pressing it).
    bool PressSend();

    void SelectAll();
    void Copy();
    void Cut();
    void Paste();

    bool OnPageEvent(vemo::platform::html::PageView& view, vemo::platform::html::PageEvent& event) override;

private:
    bool Refuse(const wchar_t* text, const wchar_t* field);
    std::wstring FocusedField() const;

    HWND m_hWnd = nullptr;
    FeedbackDlg* m_owner = nullptr;
};

class FeedbackDlg : public Oru::IUINotifyEventCallback {
public:
    static constexpr int kWindowId = 90026, kPlaceholderId = 900080;
    static constexpr DWORD kStyle = 0x06C80000;
    static constexpr const wchar_t* kThanks = L"感谢您对我们提出的宝贵建议，谢谢！";
    static constexpr const wchar_t* kFailure = L"您的建议发送失败，请确保您的网络正常后重试，谢谢！";

    FeedbackDlg();
    ~FeedbackDlg() override;
    FeedbackDlg(const FeedbackDlg&) = delete;
    FeedbackDlg& operator=(const FeedbackDlg&) = delete;

    int DoModal(HWND parent);
    void Close();
    HWND Window() const;
    FeedBackWnd& Host() { return m_host; }
    bool IsBrowserWindow(const MSG* msg);

    void OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Closing waits while a send is under way (the form closes with it or after it).
    BOOL OnClose(int* result) override;

    // Sends the record (command 12) and waits for its answer while serving the thread's
    // messages, at most the reply time-out; false when no answer came in time.
    bool Send(SFeedBackInfo& info);
    // Shows a message box and keeps its text (Messages()).
    int Show(HWND owner, const wchar_t* text, const wchar_t* caption, bool programBox);
    const std::vector<std::wstring>& Messages() const { return m_messages; }
    bool Accepted() const { return m_accepted; }
    void SetAccepted() { m_accepted = true; }

    // The reply time-out of every send (default 30 s).
    static void SetReplyTimeOut(DWORD milliseconds);
    // Called with every form once its page is shown and the form runs (for hosts and tests).
    static void SetShownHandler(std::function<void(FeedbackDlg&)> handler);

private:
    std::shared_ptr<Oru::IUIWindow> m_window;
    FeedBackWnd m_host;
    HWND m_documentWnd = nullptr;
    std::vector<std::wstring> m_messages;
    bool m_accepted = false;
    bool m_sending = false;
};
