// The submission centre's login dialog and the centre's per-journal addresses.
#include "Code/ManuscriptPost/Dialogs/SubmitCentreLoginDlg.h"

#include <map>
#include <mutex>

#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/SubmissionActions.h"
#include "Common/Log/CxLog.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/System/Files.h"
#include "Platform/System/Process.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Xml/XmlDom.h"

using vemo::platform::html::PageNode;

namespace {

// Signs the user in at the submission centre for one journal and builds the addresses of the
// centre's own pages. InstallSubmitCentreLogin registers the dialog as the login runner of the
// journal actions; the dialog fills its page once the document is complete and then acts on clicks
// by the id of the clicked element. Login asks the web service and ends the dialog with success
// only when the answer is a usable web address. Page addresses come from a template, configured or
// built in, and pass the same address check before the shell opens them.
void Log(const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"SubmitCentreLogin", function, __LINE__, CXLOG_LEVEL_ERROR, text.c_str());
}

// The centre's pages of a journal; the host's first label is the journal's abbreviation.
const std::map<std::wstring, std::wstring>& BuiltInTemplates() {
    static const std::map<std::wstring, std::wstring> table = {
        {L"KelnWebServiceRegister", L"http://%s.tougao.vemolumio.cn/EditorAN/Validator.aspx"},
        {L"KelnWebServiceForgetPassword", L"http://%s.tougao.vemolumio.cn/EditorAN/FindPassword/FindPasswordStep1.aspx"},
    };
    return table;
}

// Key -> template, read once per process (the configuration's text, else the built-in one).
const std::map<std::wstring, std::wstring>& GetSubmitCentreUrls() {
    // Filled by the first call and kept, so a change to the configuration file shows only after a
    // restart. Looping over the built-in keys gives each of them an entry, which the at() in
    // SubmitCentreAddress relies on.
    static const std::map<std::wstring, std::wstring> table = [] {
        std::map<std::wstring, std::wstring> out;
        const std::wstring file = GetProductDocumentsPathW() + L"Vemo Lumio.ini";
        for (const auto& [key, builtIn] : BuiltInTemplates()) {
            std::wstring value = vemo::manuscript::ReadXmlConfigValue(file, key);
            out[key] = value.empty() ? builtIn : value;
        }
        return out;
    }();
    return table;
}

size_t CountOf(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    // Counts without overlap, since the search goes on behind each hit. The part must not be
    // empty: the position would then never advance.
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The UTF-8 bytes of the text, each but the unreserved ASCII ones as "%XX".
std::wstring PercentEncoded(const std::wstring& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    // Taking the bytes as unsigned keeps the table index in range: 0xE6 gives 14 and 6, hence
    // "%E6". A negative char would index before the table.
    for (unsigned char c : vemo::text::WideToUtf8(text)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += static_cast<wchar_t>(kHex[c >> 4]);
            out += static_cast<wchar_t>(kHex[c & 15]);
        }
    }
    return out;
}

// An http or https address as it stands ("" for any other).
std::wstring WebAddress(const std::wstring& address) {
    if (address.find(L"://") == std::wstring::npos) return {};
    const std::wstring open = vemo::manuscript::SubmissionAddress(vemo::text::WideToAnsi(address));
    // The check works on the ANSI form. If the conversion there and back changes a character, the
    // address is refused rather than opened in altered form.
    return open == address ? open : std::wstring();
}

void OpenInBrowser(const std::wstring& address) {
    ShellExecuteW(nullptr, L"open", address.c_str(), address.c_str(), nullptr, SW_SHOWDEFAULT);
}

}  // namespace

namespace vemo::manuscript {

std::wstring ReadXmlConfigValue(const std::wstring& file, const std::wstring& key) {
    if (key.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    // The key becomes part of the XPath below, so only letters, digits and underscores get
    // through.
    for (wchar_t c : key)
        if (!iswalnum(c) && c != L'_') return {};  // a name, never an expression
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (!doc || doc->load(file) != VARIANT_TRUE) return {};
    IXMLDOMNodePtr node = doc->selectSingleNode(L".//" + key);
    return node ? node->text() : std::wstring();
}

std::wstring SubmitCentreAddress(const std::wstring& key, const std::wstring& abbreviation) {
    const auto builtIn = BuiltInTemplates().find(key);
    // An unknown key must leave here, because at() on the next line throws for a key that is not
    // in the table.
    if (builtIn == BuiltInTemplates().end()) return {};
    std::wstring pattern = GetSubmitCentreUrls().at(key);
    if (CountOf(pattern, L"%s") != 1) {
        Log(L"SubmitCentreAddress", L"template of " + key + L" without exactly one %s: the built-in one is used");
        pattern = builtIn->second;
    }
    const size_t at = pattern.find(L"%s");
    // The text is spliced by hand, not formatted, so other percent signs in a template stay as
    // they are. With "a%sb" and the abbreviation "x y", at is 1 and the result is "ax%20yb".
    const std::wstring address = pattern.substr(0, at) + PercentEncoded(abbreviation) + pattern.substr(at + 2);
    const std::wstring open = WebAddress(address);
    if (open.empty()) Log(L"SubmitCentreAddress", L"refused address " + address);
    return open;
}

void InstallSubmitCentreLogin() {
    SetSubmitLoginRunner([](const std::wstring& picture, const std::wstring& name, const std::wstring& abbreviation,
                            HWND owner) {
        CSubmitCentreLoginDlg dialog;
        dialog.m_picture = picture;
        dialog.m_name = name;
        dialog.m_abbreviation = abbreviation;
        // The dialog's end code is passed on unchanged; the caller takes only 1, the value of
        // IDOK, as signed in.
        return static_cast<int>(dialog.DoModal(owner));
    });
}

}  // namespace vemo::manuscript

CSubmitCentreLoginDlg::CSubmitCentreLoginDlg()
    : CDlgHtmlOper(GetProductDocumentsPathW() + L"投稿\\登录.html", std::string(), std::string(), 600, 430) {
    // Return on the page is no OK: only a sign-in ends the dialog with 1.
    m_nMode = 1;
    // Answers 0, a refusal, only for IDOK before a sign-in; cancelling and closing pass with their
    // own codes.
    m_checkOperation = [this](CDlgHtmlOper*, unsigned code) { return code != IDOK || m_signedIn ? 1 : 0; };
}

void CSubmitCentreLoginDlg::OnDocumentComplete() {
    CDlgHtmlOper::OnDocumentComplete();
    if (!m_picture.empty()) {
        PageNode* picture = ById(L"JPic");
        if (!picture || picture->Tag() != L"img") return;
        picture->SetAttr(L"src", m_picture);
    }
    SetText(ById(L"Title"), L"《" + m_name + L"》");
    PageChanged();
}

void CSubmitCentreLoginDlg::OnHtmlEvent(PageNode* source) {
    // A click on a caption can arrive with the text node, which is not the element that carries
    // the id; its parent is used instead. Only one level is climbed.
    if (source && source->IsText()) source = source->Parent();
    if (!source) return;
    const std::wstring id = source->Id();
    if (id == L"ForgetPassword" || id == L"Register") {
        const std::wstring address = vemo::manuscript::SubmitCentreAddress(
            id == L"Register" ? L"KelnWebServiceRegister" : L"KelnWebServiceForgetPassword", m_abbreviation);
        if (!address.empty()) OpenInBrowser(address);
    } else if (id == L"login") {
        Login();
    }
}

void CSubmitCentreLoginDlg::Login() {
    PageNode* user = ById(L"UserName");
    PageNode* password = ById(L"Password");
    if (!user || !password || user->Tag() != L"input" || password->Tag() != L"input") return;
    // The name is looked at before the password, and the first empty field ends the attempt, so
    // one click shows at most one message.
    for (PageNode* field : {user, password}) {
        if (!field->Attr(L"value").empty()) continue;
        MessageBoxW(m_hWnd, field == user ? L"姓名不能为空。" : L"密码不能为空。", L"提示", MB_ICONINFORMATION);
        if (Page()) Page()->Focus(field);
        PageChanged();
        return;
    }
    std::wstring answer;
    INetCourier* courier = vemo::manuscript::WebCourier();
    // A missing client yields -1 and takes the same way as a refused login, with the hint on the
    // page.
    const int code = courier ? courier->JournalLogin(answer, m_abbreviation, user->Attr(L"value"), password->Attr(L"value"))
                             : -1;
    const std::wstring address = code == 0 ? WebAddress(answer) : std::wstring();
    if (!address.empty()) {
        OpenInBrowser(address);
        // Set before EndWith, because the check installed in the constructor refuses IDOK while
        // this is false.
        m_signedIn = true;
        EndWith(IDOK);
        return;
    }
    if (code == 0) Log(L"CSubmitCentreLoginDlg::Login", L"the centre's answer is no web address: " + answer);
    SetText(ById(L"Tip"), L"E-mail、姓名或密码错误，请重新输入！");
    PageChanged();
}
