/*
 * Shows a feedback form as an HTML page inside a modal dialog and sends what the user enters
 * through the courier. OnInitWindow puts the page view over a placeholder; a click on the page's
 * send element reaches FeedBackWnd::OnPageEvent, which runs SubmitForm, and that validates the
 * fields, calls the dialog's Send and shows the outcome. The e-mail and phone checks go through
 * the page's script object, with native functions that use the patterns written in the page. Send
 * waits for a worker thread while still pumping messages, and m_sending keeps the dialog open
 * until the worker has been joined.
 */
#include "Code/VemoLumio/Frame/FeedbackDlg.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

using vemo::platform::html::PageEvent;
using vemo::platform::html::PageNode;
using vemo::platform::html::PageView;
using vemo::platform::html::ScriptValue;

// These ids are compared exactly, capitals included, and the same spellings recur as literals
// below, so they have to change together.
const wchar_t* const FeedBackWnd::kFieldIds[6] = {L"TBName", L"TBEmail", L"TBUnitName", L"TBHandPHone", L"TBTitle",
                                                  L"TBContent"};

namespace {

// In milliseconds. Send reads it once at its start, so a change during a send counts from the next
// one.
std::atomic<DWORD> g_replyTimeOut{30000};
std::function<void(FeedbackDlg&)>& ShownHandler() {
    static std::function<void(FeedbackDlg&)> handler;
    return handler;
}
// Posted to the page window once it exists and caught in PreTranslateMessage, so the handler runs
// from the message loop and not inside window creation.
constexpr UINT kShownMessage = WM_APP + 0x2F1;

bool IsField(const std::wstring& id) {
    for (const wchar_t* f : FeedBackWnd::kFieldIds)
        if (id == f) return true;
    return false;
}

// The pattern of `var NAME = /.../;` in the page's script text; empty when it is not there.
std::wstring PatternOf(const std::wstring& script, const std::wstring& name) {
    // For `var emailPattern = /^a+$/;` the result is `^a+$`. Spaces must match exactly, and the
    // text ends at the first slash directly followed by a semicolon.
    const std::wstring head = L"var " + name + L" = /";
    const size_t at = script.find(head);
    if (at == std::wstring::npos) return L"";
    const size_t from = at + head.size();
    const size_t to = script.find(L"/;", from);
    return to == std::wstring::npos ? L"" : script.substr(from, to - from);
}

// The page's functions, natively over the page's own patterns.
class FeedbackScript final : public vemo::platform::html::PageScript {
public:
    explicit FeedbackScript(PageView& view) : m_view(view) {
        // The patterns as the page's script writes them, from the page's resource.
        std::string page;
        vemo::platform::html::ReadResourcePage(view.Url(), &page);
        const std::wstring script = vemo::text::Utf8ToWide(page);
        m_email = Compile(PatternOf(script, L"emailPattern"));
        m_mobile = Compile(PatternOf(script, L"mobilePattern"));
        m_phone = Compile(PatternOf(script, L"phonePattern"));
    }
    bool Has(const std::wstring& name) const override { return name == L"emailCheck" || name == L"mobileCheck"; }
    ScriptValue Call(const std::wstring& name, const std::vector<ScriptValue>& args) override {
        // An argument that is missing or not a string reads as empty instead of throwing.
        auto text = [&](size_t i) {
            return i < args.size() && std::holds_alternative<std::wstring>(args[i]) ? std::get<std::wstring>(args[i])
                                                                                     : std::wstring();
        };
        if (name == L"emailCheck") {
            PageNode* field = m_view.ById(text(0));
            // match_continuous pins the match to the first character but not to the last: a
            // pattern `a+` would accept "aab". Only a `$` in the page's pattern makes it cover the
            // whole text. A missing field or pattern fails the check.
            const bool ok = field && m_email && std::regex_search(field->InnerText(), *m_email,
                                                                  std::regex_constants::match_continuous);
            SetText(L"EmailFalse", ok ? L"" : L"请输入正确的邮箱地址");
            return ok ? 1 : 0;
        }
        if (name == L"mobileCheck") {
            const std::wstring s = text(0);
            // The number is optional, so empty text passes. Otherwise the whole text must match
            // either the mobile or the phone pattern, unlike the e-mail check above.
            const bool ok = s.empty() || (m_mobile && std::regex_match(s, *m_mobile)) ||
                            (m_phone && std::regex_match(s, *m_phone));
            SetText(L"PhoneFalse", ok ? L"" : L"请输入正确的联系方式：区号-直播号-分机号/手机");
            return ok ? 1 : 0;
        }
        return {};
    }
    // Leaving the e-mail or telephone field checks it.
    bool OnPageEvent(PageView&, PageEvent& event) override {
        if (event.type != L"blur" || !event.src) return true;
        const std::wstring id = event.src->Id();
        // Called for the hint text it sets or clears; the verdict is not used here.
        if (id == L"TBEmail") Call(L"emailCheck", {std::wstring(L"TBEmail"), std::wstring(L"TBEmail")});
        else if (id == L"TBHandPHone") Call(L"mobileCheck", {event.src->InnerText()});
        return true;
    }

private:
    // Null stands for an empty or malformed pattern. The checks then count it as no match, so a
    // broken pattern refuses input rather than throwing out of a page event.
    static std::unique_ptr<std::wregex> Compile(const std::wstring& pattern) {
        if (pattern.empty()) return nullptr;
        try {
            return std::make_unique<std::wregex>(pattern, std::regex_constants::ECMAScript);
        } catch (const std::regex_error&) {
            return nullptr;
        }
    }
    void SetText(const wchar_t* id, const wchar_t* text) {
        // The view is told of a change only when the text differs, so repeated checks with the
        // same outcome cause no update.
        if (PageNode* n = m_view.ById(id); n && n->InnerText() != text) {
            n->SetInnerText(text);
            m_view.Changed();
        }
    }
    PageView& m_view;
    std::unique_ptr<std::wregex> m_email, m_mobile, m_phone;
};

// A page function's verdict through the document's script object: true only for a true answer.
bool CallCheck(PageView* view, const wchar_t* name, const std::vector<std::wstring>& args) {
    IDispatch* script = view ? view->ScriptObject() : nullptr;
    if (!script) return false;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    // A function that cannot be found counts as a failed check, so the form refuses the field.
    if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
    std::vector<VARIANT> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {  // last first
        VariantInit(&values[i]);
        values[i].vt = VT_BSTR;
        // Invoke expects arguments in reverse: for {"a", "b"}, values[0] holds "b".
        values[i].bstrVal = SysAllocString(args[args.size() - 1 - i].c_str());
    }
    DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    // The caller owns the argument strings, so they are freed here whether or not Invoke
    // succeeded.
    for (VARIANT& v : values) VariantClear(&v);
    // The native checks answer 1 or 0, but a script may also answer with a boolean. Any other
    // result type counts as no.
    const bool yes = SUCCEEDED(hr) && ((result.vt == VT_I4 && result.lVal != 0) || (result.vt == VT_BOOL && result.boolVal));
    VariantClear(&result);
    return yes;
}

}  // namespace

// ---- FeedBackWnd ---------------------------------------------------------------------------

FeedBackWnd::~FeedBackWnd() {
    // Detaches this object so that the view does not call a host that is gone.
    if (PageView* view = View()) view->SetHost(nullptr);
}

std::wstring FeedBackWnd::PageAddress() {
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH) || !path[0]) return L"";
    std::wstring file = path;
    const size_t slash = file.find_last_of(L"/\\");
    if (slash != std::wstring::npos) file = file.substr(slash + 1);
    return vemo::text::FormatW(L"res://%s/%d", file.c_str(), kPageId);
}

bool FeedBackWnd::Create(HWND parent, const RECT& rect) {
    const std::wstring url = PageAddress();
    if (url.empty()) return false;
    static std::once_flag registered;
    std::call_once(registered, [&] {
        // Registration happens once per process and has to come before the view is created for the
        // same address.
        vemo::platform::html::RegisterPageScript(url, [](PageView& view) { return std::make_unique<FeedbackScript>(view); });
    });
    m_hWnd = vemo::platform::html::CreatePageView(parent, url, rect, 1);
    if (PageView* view = View()) view->SetHost(this);
    return m_hWnd != nullptr;
}

PageView* FeedBackWnd::View() const { return m_hWnd ? PageView::Of(m_hWnd) : nullptr; }

std::wstring FeedBackWnd::Value(const std::wstring& id) const {
    PageView* view = View();
    PageNode* n = view ? view->ById(id) : nullptr;
    if (!n) return L"";
    // The message body is taken as HTML, so its markup is kept; the other fields give plain text.
    return id == L"TBContent" ? n->InnerHTML() : n->InnerText();
}

void FeedBackWnd::SetValue(const std::wstring& id, const std::wstring& text) {
    PageView* view = View();
    if (PageNode* n = view ? view->ById(id) : nullptr) {
        n->SetInnerText(text);
        view->Changed();
    }
}

// The page function gets the field's id and reads the text from the page itself, so the value
// passed in is not needed.
bool FeedBackWnd::CheckEmail(const std::wstring&) { return CallCheck(View(), L"emailCheck", {L"TBEmail", L"TBEmail"}); }

bool FeedBackWnd::CheckPhone(const std::wstring& text) { return CallCheck(View(), L"mobileCheck", {text}); }

// The focus moves only after the box has been dismissed. The fixed false lets SubmitForm refuse
// and return in one statement.
bool FeedBackWnd::Refuse(const wchar_t* text, const wchar_t* field) {
    if (m_owner) m_owner->Show(m_hWnd, text, L"提示", true);
    if (PageView* view = View())
        if (PageNode* n = view->ById(field)) view->Focus(n);
    return false;
}

bool FeedBackWnd::SubmitForm() {
    if (!View()) return false;
    SFeedBackInfo info;
    info.sName = Value(L"TBName");
    info.sEmail = Value(L"TBEmail");
    // The checks run in a fixed order and stop at the first failure, so the user sees one message
    // at a time. The phone is checked only when filled in, while e-mail, title and content are
    // required.
    if (info.sEmail.empty()) return Refuse(L"邮箱不能为空。", L"TBEmail");
    if (!CheckEmail(info.sEmail)) return Refuse(L"请输入正确的邮箱地址。", L"TBEmail");
    info.sUnitName = Value(L"TBUnitName");
    const std::wstring phone = Value(L"TBHandPHone");
    if (!phone.empty()) {
        if (!CheckPhone(phone)) return Refuse(L"请输入正确的联系方式。", L"TBHandPHone");
        info.sMobilePhone = phone;
    }
    info.sTitle = Value(L"TBTitle");
    if (info.sTitle.empty()) return Refuse(L"留言主题不能为空。", L"TBTitle");
    info.sContent = Value(L"TBContent");
    if (info.sContent.empty()) return Refuse(L"留言内容不能为空。", L"TBContent");
    if (!m_owner) return false;
    m_owner->Send(info);
    // Success is judged by nResult alone. Send fills it only for an answer that came in time;
    // otherwise it keeps the value SFeedBackInfo started with.
    if (info.nResult == 0) {
        m_owner->Show(m_hWnd, FeedbackDlg::kThanks, L"用户建议", false);
        return true;
    }
    // The courier's own message is preferred, with the fixed failure text as the fallback. The
    // false answer leaves the dialog open with the entries in place.
    m_owner->Show(m_hWnd, info.sMessage.empty() ? FeedbackDlg::kFailure : info.sMessage.c_str(), L"用户建议", false);
    return false;
}

bool FeedBackWnd::PressSend() {
    PageView* view = View();
    if (!view || !view->Body()) return false;
    for (PageNode* n : view->Body()->All())
        if (n->Attr(L"class") == L"send") {
            // Raises a click event on the first matching node, so it takes the same path as a
            // user's click. True means the click was raised, not that the form was accepted.
            PageEvent click;
            click.type = L"click";
            click.src = n;
            view->Raise(click);
            return true;
        }
    return false;
}

bool FeedBackWnd::OnPageEvent(PageView&, PageEvent& event) {
    if (event.type == L"contextmenu") return false;
    if (event.type == L"click" && event.src && event.src->Attr(L"class") == L"send") {
        if (SubmitForm() && m_owner) {
            // Marked as accepted before closing is requested. Close only posts its message, so the
            // dialog goes away after this event handler has returned.
            m_owner->SetAccepted();
            m_owner->Close();
        }
        return false;
    }
    return true;
}

std::wstring FeedBackWnd::FocusedField() const {
    PageView* view = View();
    PageNode* n = view ? view->Focused() : nullptr;
    const std::wstring id = n ? n->Id() : L"";
    // A non-empty answer means the view exists and one of the six form fields has the focus; Copy
    // and Cut rely on this when they use View() without a test.
    return IsField(id) ? id : L"";
}

void FeedBackWnd::SelectAll() {}

void FeedBackWnd::Copy() {
    const std::wstring id = FocusedField();
    // Copies the field's whole text, not a selection.
    if (!id.empty()) vemo::platform::controls::SetClipboardText(View()->ById(id)->InnerText(), m_hWnd);
}

void FeedBackWnd::Cut() {
    const std::wstring id = FocusedField();
    if (id.empty()) return;
    // The text must reach the clipboard before SetValue empties the field.
    vemo::platform::controls::SetClipboardText(View()->ById(id)->InnerText(), m_hWnd);
    SetValue(id, L"");
}

void FeedBackWnd::Paste() {
    if (!FocusedField().empty()) View()->Paste();
}

// ---- FeedbackDlg ---------------------------------------------------------------------------

void FeedbackDlg::SetReplyTimeOut(DWORD milliseconds) { g_replyTimeOut = milliseconds; }
void FeedbackDlg::SetShownHandler(std::function<void(FeedbackDlg&)> handler) { ShownHandler() = std::move(handler); }

FeedbackDlg::FeedbackDlg() {
    // Set before any window exists, since the page host reports messages and results through its
    // owner.
    m_host.SetOwner(this);
    // Without a factory m_window stays null: DoModal then answers -1 and Close does nothing.
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, this, FALSE);
}

FeedbackDlg::~FeedbackDlg() {
    // The page window goes before the dialog window that contains it. IsWindow covers the case
    // that closing the dialog has already destroyed it.
    if (m_host.Window() && IsWindow(m_host.Window())) DestroyWindow(m_host.Window());
    m_window.reset();
}

HWND FeedbackDlg::Window() const { return m_window ? m_window->GetHWND() : nullptr; }

int FeedbackDlg::DoModal(HWND parent) { return m_window ? m_window->DoModal(parent, kStyle, 0, nullptr) : -1; }

void FeedbackDlg::Close() {
    if (HWND w = Window()) PostMessageW(w, WM_CLOSE, 0, 0);
}

void FeedbackDlg::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    HWND w = window ? window->GetHWND() : nullptr;
    if (!w) return;
    std::shared_ptr<Oru::ICtrlUnit> placeholder;
    window->FindCtrl(placeholder, kPlaceholderId);
    RECT rc{};
    if (placeholder) placeholder->GetRect(&rc, 0);
    else GetClientRect(w, &rc);
    // Enlarges the page beyond the placeholder on two sides: a placeholder of 10, 10, 500, 400
    // gives 10, 10, 520, 410. The client area used as the fallback grows the same way.
    rc.right += 20;
    rc.bottom += 10;
    if (!m_host.Create(w, rc)) return;
    if (ShownHandler()) PostMessageW(m_host.Window(), kShownMessage, 0, 0);
}

bool FeedbackDlg::IsBrowserWindow(const MSG* msg) {
    if (!m_documentWnd) m_documentWnd = m_host.Window();
    // The message may be aimed at a child of the page window, so children count as well.
    return msg && m_documentWnd && (msg->hwnd == m_documentWnd || IsChild(m_documentWnd, msg->hwnd));
}

BOOL FeedbackDlg::PreTranslateMessage(MSG* msg) {
    if (!msg) return FALSE;
    // Tested before the keyboard filter, which would let this message through unhandled.
    if (msg->message == kShownMessage && msg->hwnd == m_host.Window()) {
        if (ShownHandler()) ShownHandler()(*this);
        return TRUE;
    }
    // The high bit of GetKeyState says that Ctrl is down. Keys outside the page window are left to
    // normal handling.
    if (msg->message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000) || !IsBrowserWindow(msg)) return FALSE;
    switch (msg->wParam) {
        case 'A':
            m_host.SelectAll();
            return TRUE;
        case 'C':
            m_host.Copy();
            return TRUE;
        case 'V':
            m_host.Paste();
            return TRUE;
        case 'X':
            m_host.Cut();
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL FeedbackDlg::OnClose(int* result) {
    (void)result;
    // While Send pumps messages a close request can arrive. It is refused, because Send is still
    // running on this object and has a worker to join.
    return m_sending ? FALSE : TRUE;
}

int FeedbackDlg::Show(HWND owner, const wchar_t* text, const wchar_t* caption, bool programBox) {
    // Recorded before the box opens, since the box blocks until it is dismissed.
    m_messages.push_back(text);
    if (programBox) return CGlobalRes::Instance().MessageBox(owner, text, caption, MB_ICONINFORMATION);
    return MessageBoxW(owner, text, caption, MB_ICONINFORMATION);
}

bool FeedbackDlg::Send(SFeedBackInfo& info) {
    INetCourier* courier = INetCourier::Running();
    if (!courier) return false;
    struct SState {
        std::mutex lock;
        bool done = false;
        SFeedBackInfo info;
    };
    // Shared by the form and the worker, which holds its own reference through the capture.
    auto state = std::make_shared<SState>();
    state->info = info;
    const DWORD timeOut = g_replyTimeOut.load();
    // The client's wait ends with the form's, so the worker is done soon after the deadline.
    courier->SetTimeOut(timeOut);
    HWND wake = m_host.Window();
    std::thread worker([state, courier, wake] {
        // The worker sends a private copy, so the lock is not held during the network call and
        // finished() can poll without blocking.
        SFeedBackInfo sent = state->info;
        courier->FeedBack(sent);
        {
            std::lock_guard<std::mutex> g(state->lock);
            state->info = sent;
            state->done = true;
        }
        // WM_NULL does nothing except make GetMessageW return, so the loop notices the result at
        // once.
        if (wake) PostMessageW(wake, WM_NULL, 0, 0);
    });
    auto finished = [&] {
        std::lock_guard<std::mutex> g(state->lock);
        return state->done;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeOut);
    // GetMessageW can block indefinitely; a tick every 50 ms makes the loop look at the deadline
    // even when no other message arrives.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
    m_sending = true;
    MSG msg;
    bool quit = false;
    while (!finished() && std::chrono::steady_clock::now() < deadline) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Must be read before the join: once the worker has ended, done is set and a late answer would
    // look punctual.
    const bool inTime = finished();
    KillTimer(nullptr, timer);
    // Messages are not pumped here, so the window stands still until the courier's call returns;
    // the time-out set above keeps that short.
    worker.join();
    m_sending = false;
    // Changed only after the join, so the worker's whole call ran under the form's limit.
    courier->SetTimeOut(0xFFFFFFFFu);
    // The loop took WM_QUIT out of the queue, so it is posted again with its exit code for the
    // outer message loops.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    // An answer after the deadline is not taken: the form has already said it failed.
    if (!inTime) return false;
    std::lock_guard<std::mutex> g(state->lock);
    // Only the result and the message are handed back; the caller's form fields stay as they were.
    info.nResult = state->info.nResult;
    info.sMessage = state->info.sMessage;
    return true;
}
